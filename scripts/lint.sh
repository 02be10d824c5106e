#!/usr/bin/env bash
# scripts/lint.sh: the checks that need no build and take seconds, which CI
# runs first. Each looks at the files git tracks or would add, not those it
# ignores:
#   format     every C++ source (*.cpp, *.h) is as clang-format 14, Debian 12's,
#              makes it with the tree's .clang-format (--dry-run -Werror);
#              clang-format-14 -i FILE formats one
#   links      every relative link and image in the Markdown files leads to a
#              file or folder that git tracks, and an #anchor to a heading there
#              (scripts/check-links.mjs, through the npm packages that
#              scripts/links/package-lock.json pins, which it installs into the
#              dependency cache once; nothing else goes to the network)
#   changelog  CHANGELOG.md's sections are "## Unreleased" (what is not
#              released yet, optional and first) and then the releases, newest
#              first, of which the newest is headed with project(VERSION) and
#              the day of GLOWPOND_RELEASE_DATE, the version and release date
#              that the packages carry
#   shell      shellcheck (-x, following what each script sources) finds
#              nothing in the scripts and .ci/run; a finding that is meant is
#              disabled on its line, with the reason
#   presets    every build of this tree is a preset's (CMakePresets.json): no
#              script or .ci/run configures the tree by hand (cmake -S .) or
#              sets one of its options (-DGLOWPOND_...); configure_preset in
#              scripts/lib.sh is the one way in
#   drift      each script's header names the environment it reads,
#              docs/development.md's scripts and checks tables match the
#              scripts, and measured figures stand only in the report that
#              scripts/bench.sh --report writes and in the history, naming
#              their CPU and date there (scripts/check-drift.mjs, whose header
#              says how)
# Installs what it needs first (install-deps.sh's lint group). Runs them all,
# prints each fault with its file and line, and exits 1 if there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
source scripts/lib/changelog.sh
show_help_if_asked "$@"

install_packages lint
failed=()

# files PATTERN...: the files git tracks or would add that match a PATTERN.
files() {
    git ls-files --cached --others --exclude-standard -- "$@" |
        while read -r file; do [ ! -e "$file" ] || echo "$file"; done
}

# --- format ---------------------------------------------------------------------
mapfile -t sources < <(files '*.cpp' '*.h')
if clang-format-14 --style=file --dry-run -Werror "${sources[@]}"; then
    echo "lint.sh: format: ${#sources[@]} C++ files as .clang-format makes them"
else
    echo "lint.sh: format: the files above differ from what clang-format 14 makes of them" \
        "with .clang-format; clang-format-14 -i FILE formats one" >&2
    failed+=(format)
fi

# --- links ----------------------------------------------------------------------
mapfile -t documents < <(files '*.md')
links=$(npm_modules scripts/links link-check)
install_npm_modules scripts/links "$links" && node scripts/check-links.mjs "$links" "${documents[@]}" ||
    failed+=(links)

# --- changelog --------------------------------------------------------------------
release=$(sed -n 's/^ *set(GLOWPOND_RELEASE_DATE "\(.*\)")/\1/p' CMakeLists.txt cmake/*.cmake | head -n 1)
check_changelog CHANGELOG.md "$(project_version)" "$release" || failed+=(changelog)

# --- drift ------------------------------------------------------------------------
node scripts/check-drift.mjs || failed+=(drift)

# --- shell ------------------------------------------------------------------------
mapfile -t shell_scripts < <(files '*.sh' .ci/run)
if shellcheck -x -f gcc "${shell_scripts[@]}"; then
    echo "lint.sh: shell: shellcheck finds nothing in ${#shell_scripts[@]} scripts"
else
    echo "lint.sh: shell: shellcheck's findings above: mend each, or disable it on its line" \
        "with the reason (# shellcheck disable=SCnnnn # why)" >&2
    failed+=(shell)
fi

# --- presets ------------------------------------------------------------------------
if by_hand=$(grep -nE 'cmake( [^|;&]*)? -S \.( |$)|-DGLOWPOND_[A-Z_0-9]+=' "${shell_scripts[@]}"); then
    echo "$by_hand" >&2
    echo "lint.sh: presets: the lines above configure this tree or set its options outside" \
        "CMakePresets.json: add or change a preset there, and configure it with configure_preset" >&2
    failed+=(presets)
else
    echo "lint.sh: presets: every build of this tree is a preset's"
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "lint.sh: FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "lint.sh: format, links, changelog, drift, shell and presets passed"
