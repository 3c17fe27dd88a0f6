find_package(GTest REQUIRED)
include(GoogleTest)

# quillora_add_gtest(NAME SOURCES src... LIBS lib... [PROPERTIES prop value...])
# One GoogleTest executable; each of its cases becomes a ctest test.
function(quillora_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  quillora_set_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${ARG_PROPERTIES})
endfunction()
