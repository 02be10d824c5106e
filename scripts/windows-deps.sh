#!/usr/bin/env bash
# scripts/windows-deps.sh: cross-builds what the Windows build links, from
# Debian's own source packages, with the MinGW-w64 toolchain of
# cmake/x86_64-w64-mingw32.cmake: SDL2 (its DLL, import library and SDL2main),
# GoogleTest and Google Benchmark (static), all into one prefix under
# ~/.cache/glowpond/ (or GLOWPOND_DEPS if set), which it prints last. The
# prefix is named after the versions of the source packages and of the
# compiler, so a second run finds it and builds
# nothing. apt fetches the source packages through lib/deps.sh's own apt
# configuration, kept in the same cache (apt-sources/); /etc/apt is not
# changed, and no root is needed. install-deps.sh runs this for its `windows`
# group, after installing the toolchain.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
show_help_if_asked "$@"

# The prefix, named after the versions of the MinGW-w64 compiler and runtime
# and of the source packages.
name=windows-x86_64
name+=-gcc-$(package_version g++-mingw-w64-x86-64-posix)
name+=-mingw-$(package_version mingw-w64-x86-64-dev)
name+=-sdl2-$(source_version libsdl2)
name+=-googletest-$(source_version googletest)
name+=-benchmark-$(source_version benchmark)
prefix=$(deps_prefix "${name//[:~]/_}")

if [ -f "$prefix/complete" ]; then
    echo "$prefix"
    exit 0
fi

started=$SECONDS
echo "Building SDL2, GoogleTest and Google Benchmark for Windows into $prefix" >&2
# A run that stopped half-way leaves no prefix that looks whole.
rm -rf "$prefix" "$prefix.work"
work=$prefix.work
mkdir -p "$work"
toolchain=$PWD/cmake/x86_64-w64-mingw32.cmake

# cross_build NAME SOURCE [CMAKE_ARGS...]: configures, builds and installs one
# package into the prefix.
cross_build() {
    local name=$1 source=$2
    shift 2
    echo "  $name from $source" >&2
    { cmake -S "$source" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$work/$name.log" 2>&1 &&
        build_targets "$work/build-$name" >>"$work/$name.log" 2>&1 &&
        cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1; } ||
        { tail -n 40 "$work/$name.log" >&2; echo "windows-deps.sh: building $name failed" >&2; exit 1; }
}

# The shared library only: the program ships SDL2.dll beside it.
cross_build SDL2 "$(debian_source libsdl2 "$work")" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
cross_build googletest "$(debian_source googletest "$work")" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
# The source package has no git history to read the version from.
version=$(source_version benchmark)
version=${version#*:}
cross_build benchmark "$(debian_source benchmark "$work")" \
    -DGIT_VERSION="${version%-*}" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF

rm -rf "$work"
touch "$prefix/complete"
echo "Built the Windows dependencies in $((SECONDS - started)) s" >&2
echo "$prefix"
