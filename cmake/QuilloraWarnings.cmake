# Warning flags for our own targets only; third-party code never sees -Werror.
set(QUILLORA_WARNING_FLAGS
  -Wall -Wextra -Wpedantic
  -Wconversion -Wsign-conversion -Wold-style-cast -Wshadow -Wundef -Wnon-virtual-dtor)

function(quillora_set_warnings target)
  target_compile_options(${target} PRIVATE ${QUILLORA_WARNING_FLAGS})
  if(QUILLORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
