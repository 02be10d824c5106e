#!/usr/bin/env bash
# scripts/analyze.sh: static analysis of every C++ source of the tree: the
# native build's (framework/, demo/, tests/, bench/, tools/), with
# web/expected_frame.cpp and examples/ beside them. Configures the test preset
# (build/test) for its compilation database, compile_commands.json, without
# building it; then runs
#   clang-tidy 14 (Debian 12's) with the checks that .clang-tidy names
#              (bugprone, performance, portability and the Clang static
#              analyzer; bench/.clang-tidy leaves one out there)
#   cppcheck   (the Debian release's, which it names) with its warning,
#              performance and portability checks, which know SDL, GoogleTest
#              and POSIX from their own libraries and Google Benchmark's macros
#              from scripts/analyze/benchmark.cfg
# Prints each finding as FILE:LINE:..., and fails if there is any. A finding
# that is wrong for one line is suppressed there with its reason:
# NOLINT(check) for clang-tidy, // cppcheck-suppress ID for cppcheck.
# cppcheck's own internal errors (cppcheckError, internalAstError,
# internalError, instantiationError, cppcheckLimit) and its syntaxError, where
# it stopped analysing code that GCC and Clang compile with warnings as errors
# in CI ("Cyclic reverse analysis", "AST broken", a syntax error in a correct
# templated lambda), are no finding about the code: it prints them apart, as
# places cppcheck did not analyse, and does not fail on them.
# Left out, and compiled with warnings as errors by the builds that have them:
# web/page_info.cpp, unless emscripten's headers are installed (the web group),
# and tests/support's Windows files, which need <windows.h>. Installs what it
# needs first (install-deps.sh's analyze group).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
show_help_if_asked "$@"

install_packages analyze
build=build/test
started=$SECONDS
configure_preset test

# The sources outside the native build, compiled as demo/main.cpp is (its
# include paths, definitions and C++ standard); web/page_info.cpp with
# emscripten's own headers, where they are, alone: the rest of emscripten's
# sysroot is its C library, which the host's C++ library cannot take.
database=$build/analysis
mkdir -p "$database"
# Absolute: the compiler runs in the build directory.
emscripten_include=$(cd "$database" && pwd)/emscripten-include
emscripten_sysroot=/usr/share/emscripten/cache/sysroot/include
extra=(web/expected_frame.cpp examples/drifting_shapes.cpp)
rm -rf "$emscripten_include"
mkdir -p "$emscripten_include"
if [ -f "$emscripten_sysroot/emscripten.h" ]; then
    ln -s "$emscripten_sysroot/emscripten.h" "$emscripten_sysroot/emscripten" "$emscripten_include/"
    extra+=(web/page_info.cpp)
else
    echo "analyze.sh: web/page_info.cpp left out: it needs emscripten's headers (install-deps.sh web)"
fi
python3 - "$build/compile_commands.json" "$database/compile_commands.json" "$PWD" \
    "$emscripten_include" "${extra[@]}" <<'EOF'
import json, sys
source, target, root, emscripten, *extra = sys.argv[1:]
with open(source) as file:
    entries = json.load(file)
model = next(entry for entry in entries if entry["file"] == f"{root}/demo/main.cpp")
for name in extra:
    command = model["command"].replace(f"{root}/demo/main.cpp", f"{root}/{name}")
    if name == "web/page_info.cpp":
        command += f" -isystem {emscripten}"
    entries.append({"directory": model["directory"], "command": command, "file": f"{root}/{name}"})
with open(target, "w") as file:
    json.dump(entries, file, indent=1)
EOF
mapfile -t sources < <(python3 -c '
import json, sys
print("\n".join(entry["file"] for entry in json.load(open(sys.argv[1]))))' "$database/compile_commands.json")

# Findings as FILE:LINE:COLUMN: warning: MESSAGE [CHECK], relative to the
# tree, each once (a header's findings come from every file that includes it).
findings=$(mktemp)
trap 'rm -f "$findings" "$findings.tidy" "$findings.kept"' EXIT

tidy_started=$SECONDS
# It fails where a file does not compile, which shows as an error finding (in
# whatever file the compiler stopped); a failure without one is the tool's own.
tidy_status=0
run-clang-tidy-14 -p "$database" -j "$(nproc)" -quiet "${sources[@]}" >"$findings.tidy" 2>&1 ||
    tidy_status=$?
# run-clang-tidy-14 colours its output whatever it goes to.
sed -e 's/\x1b\[[0-9;]*m//g' -e "s|^$PWD/||" "$findings.tidy" |
    grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' >>"$findings" || true
if [ "$tidy_status" -ne 0 ] && ! grep -q ': error: ' "$findings"; then
    cat "$findings.tidy" >&2
    echo "analyze.sh: run-clang-tidy-14 failed (above)" >&2
    exit 1
fi
tidy_seconds=$((SECONDS - tidy_started))

cppcheck_started=$SECONDS
cppcheck --project="$database/compile_commands.json" --enable=warning,performance,portability \
    --inline-suppr --quiet -j "$(nproc)" --library=googletest --library=sdl --library=posix \
    --library=scripts/analyze/benchmark.cfg \
    --template='{file}:{line}:{column}: {severity}: {message} [cppcheck-{id}]' 2>&1 |
    sed "s|^$PWD/||" >>"$findings" || true
cppcheck_seconds=$((SECONDS - cppcheck_started))

# cppcheck's internal errors, set apart from the findings.
internal='\[cppcheck-(cppcheckError|internalAstError|internalError|instantiationError|cppcheckLimit|syntaxError)\]$'
gave_up=$(sort -u "$findings" | grep -E "$internal" || true)
if [ -n "$gave_up" ]; then
    echo "$gave_up"
    echo "analyze.sh: cppcheck stopped at the places above with an error of its own, not a finding" \
        "about the code, which the compilers take with warnings as errors: cppcheck did not analyse" \
        "them (clang-tidy did); not a failure"
    grep -vE "$internal" "$findings" >"$findings.kept" || true
    mv "$findings.kept" "$findings"
fi

count=$(sort -u "$findings" | grep -c . || true)
if [ "$count" -gt 0 ]; then
    sort -u "$findings" >&2
    echo "analyze.sh: FAILED: $count findings above; mend each as the code's style would, or" \
        "suppress it on its line with the reason (NOLINT(check): why; // cppcheck-suppress ID)" >&2
    exit 1
fi
echo "analyze.sh: no finding in ${#sources[@]} sources (clang-tidy ${tidy_seconds} s, $(cppcheck --version)" \
    "${cppcheck_seconds} s; $((SECONDS - started)) s in all)"
