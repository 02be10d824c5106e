# Cross-builds for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu) against Debian's arm64 multiarch libraries
# (dpkg --add-architecture arm64, then libsdl2-dev:arm64 and the like), which
# live beside the host's under /usr/lib/aarch64-linux-gnu.
#
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# scripts/test-aarch64.sh installs all of it, builds and runs the tests.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The multiarch directory: find_package and find_library look in
# /usr/lib/aarch64-linux-gnu (and its cmake/ for package configurations) and
# never in the host's /usr/lib/x86_64-linux-gnu. The host's libraries share
# /usr with the target's, so there is no separate root to confine searches to.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Anything that asks pkg-config sees the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# Test discovery and ctest run the test programs through the emulator. Plain
# qemu-aarch64 loads the arm64 multiarch libc through /lib/ld-linux-aarch64.so.1;
# pointing it at the cross toolchain's libc with -L would pair two glibc
# builds, and SDL's start-up then hangs in a forked child.
find_program(GLOWPOND_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${GLOWPOND_QEMU_AARCH64}")
