# Cross build for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers: the -win32 ones have no std::thread or std::mutex), the C and
# C++ runtimes linked in statically so a program needs no DLL of the
# compiler's beside it, and the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TIVRA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TIVRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIVRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TIVRA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TIVRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs every program through Wine; the test command gives each run a
# fresh prefix of its own (scripts/windows-test.sh).
find_program(TIVRA_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TIVRA_WINE})
