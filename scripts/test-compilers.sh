#!/usr/bin/env bash
# scripts/test-compilers.sh COMPILER...: for each C++ COMPILER (g++-11,
# clang++-19, ...: a command of that name, installed from the Debian package
# of its name, g++-N or clang-N, where it is missing), builds the whole tree,
# tests and benchmarks included, with warnings as errors in build/COMPILER,
# and runs the field tests there (tests/field_test and tests/field_fast_test:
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
show_help_if_asked "$@"

# googletest_for COMPILER: prints the prefix of GoogleTest built with COMPILER,
# named after both versions; builds it there first where it is missing.
googletest_for() {
    local compiler=$1 prefix work
    prefix=$(deps_prefix "googletest-$(package_version googletest)-$compiler-$("$compiler" -dumpversion)")
    if [ ! -d "$prefix/lib/cmake/GTest" ]; then
        work=$(mktemp -d)
        CXX=$compiler cmake -S /usr/src/googletest -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$work/prefix" >/dev/null &&
            build_targets "$work/build" >/dev/null && cmake --install "$work/build" >/dev/null ||
            { rm -rf "$work"; return 1; }
        mkdir -p "$(dirname "$prefix")"
        rm -rf "$prefix"
        mv -T "$work/prefix" "$prefix"
        rm -rf "$work"
    fi
    echo "$prefix"
}

[ $# -gt 0 ] || fail "name at least one compiler, such as g++-11 or clang++-19"
install_packages test "$@"
for compiler in "$@"; do
    started=$SECONDS
    build=build/$compiler
    gtest=$(googletest_for "$compiler") || fail "$compiler: building GoogleTest with it"
    CXX=$compiler build_for_tests "$build" -DGTest_DIR="$gtest/lib/cmake/GTest" >/dev/null ||
        fail "$compiler: building $build"
    for test in field_test field_fast_test; do
        "$build/tests/$test" --gtest_brief=1 || fail "$compiler: $test (above)"
    done
    echo "test-compilers.sh: $compiler ($("$compiler" --version | head -n 1)) built everything and passed" \
        "the field tests in $((SECONDS - started)) s"
done
