#!/usr/bin/env bash
# scripts/test-compilers.sh COMPILER...: for each C++ COMPILER (g++-11,
# clang++-19, ...: a command of that name, installed from the Debian package
# of its name, g++-N or clang-N, where it is missing), builds the test preset
# (the whole tree, tests and benchmarks included, warnings as errors) with it
# in build/COMPILER, and runs the field tests there (ctest's label field:
# every path this CPU runs, exact against the reference). The rest of the
# suite does not depend on the compiler's code generation as the field's does;
# scripts/test.sh runs it with the default one. GoogleTest is built with each
# compiler from the sources that libgtest-dev installs, into a prefix kept
# under ~/.cache/glowpond/: Debian's libgtest.a is compiled by the release's
# default GCC, whose code may need that GCC's runtime (Debian 13's GCC 14 calls
# __cxa_call_terminate, which GCC 13's libstdc++ does not have).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
show_help_if_asked "$@"

# googletest_for COMPILER: prints the prefix of GoogleTest built with COMPILER,
# named after both versions; builds it there first where it is missing.
googletest_for() {
    local compiler=$1 prefix
    prefix=$(deps_prefix "googletest-$(package_version googletest)-$compiler-$("$compiler" -dumpversion)")
    [ -d "$prefix/lib/cmake/GTest" ] || build_googletest "$prefix" env CXX="$compiler" cmake || return 1
    echo "$prefix"
}

[ $# -gt 0 ] || fail "name at least one compiler, such as g++-11 or clang++-19"
install_packages test "$@"
for compiler in "$@"; do
    started=$SECONDS
    build=build/$compiler
    gtest=$(googletest_for "$compiler") || fail "$compiler: building GoogleTest with it"
    CXX=$compiler configure_preset test -B "$build" -DGTest_DIR="$gtest/lib/cmake/GTest" ||
        fail "$compiler: configuring $build"
    build_targets "$build" >/dev/null || fail "$compiler: building $build"
    ctest --test-dir "$build" -L field --output-on-failure -j"$(nproc)" >"$build/field-tests.log" ||
        fail "$compiler: the field tests:"$'\n'"$(tail -n 60 "$build/field-tests.log")"
    echo "test-compilers.sh: $compiler ($("$compiler" --version | head -n 1)) built everything and passed" \
        "the field tests in $((SECONDS - started)) s"
done
