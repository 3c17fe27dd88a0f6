# Warning flags for our own targets only; third-party code never sees -Werror.
set(QUILLORA_WARNING_FLAGS
  -Wall -Wextra -Wpedantic
  -Wconversion -Wsign-conversion -Wold-style-cast -Wshadow -Wundef -Wnon-virtual-dtor)

# Also the platform's options for our targets, QUILLORA_PLATFORM_OPTIONS, which a toolchain
# file may set.
function(quillora_set_warnings target)
  target_compile_options(${target} PRIVATE ${QUILLORA_WARNING_FLAGS} ${QUILLORA_PLATFORM_OPTIONS})
  if(QUILLORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
