# shellcheck shell=bash
# The changelog's rule, which scripts/lint.sh checks: CHANGELOG.md's sections
# are "## Unreleased" (what is not released yet, optional and first) and then
# the releases, newest first, of which the newest is headed with the version
# and the day of the release date that the packages carry. Source it after
# scripts/lib.sh.

# check_changelog FILE VERSION RELEASE_DATE: prints the verdict on FILE, where
# VERSION is project(VERSION) and RELEASE_DATE is GLOWPOND_RELEASE_DATE as
# cmake/Packaging.cmake writes it ("Thu, 17 Dec 2026 12:00:00 +0000"); a fault
# goes to standard error as FILE:LINE: WHAT, and returns 1.
check_changelog() {
    local file=$1 version=$2 release=$3 sections first unreleased misplaced newest day
    # The sections as LINE:HEADING; the newest release's is the first, or the
    # one after "## Unreleased".
    sections=$(grep -n '^## ' "$file" || true)
    first=$(head -n 1 <<<"$sections")
    unreleased=$(grep -c ':## Unreleased' <<<"$sections" || true)
    misplaced=$(grep '^[0-9]*:## Unreleased' <<<"$sections" | tail -n 1)
    newest=$first
    [ "${first#*:}" != "## Unreleased" ] || newest=$(sed -n 2p <<<"$sections")
    if [ -z "$version" ] || [ -z "$release" ]; then
        echo "lint.sh: changelog: no project(Glowpond VERSION ...) in CMakeLists.txt or no" \
            "set(GLOWPOND_RELEASE_DATE \"...\") in CMakeLists.txt or cmake/*.cmake" >&2
        return 1
    fi
    if [ -z "$newest" ]; then
        echo "$file:1: no release's section (a line starting \"## \" after \"## Unreleased\")" >&2
        return 1
    fi
    if [ "$unreleased" -gt 1 ] || { [ "$unreleased" -eq 1 ] && [ "${first#*:}" != "## Unreleased" ]; }; then
        echo "$file:${misplaced%%:*}: \"## Unreleased\" must be the first section, once, headed so alone" >&2
        return 1
    fi
    # The day as the date itself writes it (as cmake/Packaging.cmake reads
    # it), in whatever time zone it is given.
    if ! day=$(date -d "$(sed -E 's/^[A-Za-z]+, ([0-9]+ [A-Za-z]+ [0-9]+) .*$/\1/' <<<"$release")" +%F 2>/dev/null); then
        echo "lint.sh: changelog: GLOWPOND_RELEASE_DATE \"$release\" is not a date" >&2
        return 1
    fi
    if [ "${newest#*:}" != "## $version ($day)" ]; then
        echo "$file:${newest%%:*}: the newest release's section is \"${newest#*:}\", not" \
            "\"## $version ($day)\": project(VERSION) and the day of GLOWPOND_RELEASE_DATE (cutting a" \
            "release: CONTRIBUTING.md)" >&2
        return 1
    fi
    echo "lint.sh: changelog: the newest release is $version of $day, as the packages say" \
        "$([ "${first#*:}" != "## Unreleased" ] || echo "(after Unreleased)")"
}
