# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model, which
# GoogleTest's std::mutex needs). Programs link the runtime statically so the .exe needs
# no DLL beyond the system's; test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLORA_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${QUILLORA_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QUILLORA_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QUILLORA_MINGW_TRIPLET}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Unicode Win32 API everywhere: a stray narrow call would go through the ANSI code page.
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE")
set(CMAKE_C_FLAGS_INIT "-DUNICODE -D_UNICODE")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Options for our own targets (quillora_set_warnings gives them): GCC keeps the Win64 stack only
# 16-byte aligned, so the assembler writes every aligned vector move as an unaligned one, and
# the define tells cpu/cpu.h that 32-byte vectors are then safe. A normal variable, not a
# cached flag, so that a build folder configured before picks it up on its next configure.
set(QUILLORA_PLATFORM_OPTIONS -Wa,-muse-unaligned-vector-move -DQUILLORA_UNALIGNED_VECTOR_MOVES=1)

# ctest and gtest_discover_tests start the test programs through this wrapper, which keeps
# a Wine prefix inside the build tree (overridden by WINEPREFIX when that is set).
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-emulator.sh;${CMAKE_BINARY_DIR}/wineprefix")
