# Cross-builds for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64-posix: the flavour with POSIX threads, which
# std::thread needs), against SDL2, GoogleTest and Google Benchmark cross-built
# into one prefix (scripts/windows-deps.sh), given as CMAKE_PREFIX_PATH.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
#         -DCMAKE_PREFIX_PATH="$(scripts/windows-deps.sh)"
#
# scripts/test-windows.sh installs all of it, builds and runs the tests under Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries, headers and packages come from the MinGW-w64 runtime and the
# dependencies' prefix, never from the host's /usr; programs (pkg-config,
# wine) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and ctest run the test programs under Wine, with the address
# space laid out without randomisation (setarch -R, util-linux). Wine maps a
# page at the fixed address 0x7ffe0000 as it starts; Debian's Wine has no
# preloader to reserve it first, and the kernel starts the loader's heap at a
# random place up to 1 GiB past the loader (0x7d000000), so about one start in
# several thousand found the heap there and ended at once, silent under
# WINEDEBUG=-all ("failed to map the shared user data"). Without randomisation
# the heap starts right after the loader, every time.
find_program(GLOWPOND_WINE NAMES wine wine64)
find_program(GLOWPOND_SETARCH NAMES setarch)
if(GLOWPOND_WINE AND GLOWPOND_SETARCH)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${GLOWPOND_SETARCH}" -R "${GLOWPOND_WINE}")
elseif(GLOWPOND_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${GLOWPOND_WINE}")
endif()
