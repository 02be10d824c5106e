#!/usr/bin/env bash
# scripts/test-compilers.sh COMPILER...: for each C++ COMPILER (g++-11,
# clang++-19, ...: a command of that name, installed from the Debian package
# of its name, g++-N or clang-N, where it is missing), builds the whole tree,
# tests and benchmarks included, with warnings as errors in build/COMPILER,
# and runs the field tests there (tests/field_test and tests/field_fast_test:
# every path this CPU runs, exact against the reference). The rest of the
# suite does not depend on the compiler's code generation as the field's does;
# scripts/test.sh runs it with the default one.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

[ $# -gt 0 ] || fail "name at least one compiler, such as g++-11 or clang++-19"
install_packages test "$@"
for compiler in "$@"; do
    started=$SECONDS
    build=build/$compiler
    CXX=$compiler build_for_tests "$build" >/dev/null || fail "$compiler: building $build"
    for test in field_test field_fast_test; do
        "$build/tests/$test" --gtest_brief=1 || fail "$compiler: $test (above)"
    done
    echo "test-compilers.sh: $compiler ($("$compiler" --version | head -n 1)) built everything and passed" \
        "the field tests in $((SECONDS - started)) s"
done
