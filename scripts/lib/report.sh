# shellcheck shell=bash
# The performance report that scripts/bench.sh --report writes: the one
# document the measured figures live in, docs/performance.md by default.
# Source it after scripts/lib.sh and scripts/lib/run.sh.

# write_report [--checks] [OUT.md]: measures and writes the report (what it
# holds: scripts/bench.sh's header). GLOWPOND_REPORT_ROUNDS (default 3) rounds
# of field_bench and present_bench, alternated; GLOWPOND_REPORT_SECONDS (default
# 10) of the running demo; with --checks, the commands of GLOWPOND_REPORT_CHECKS
# (comma-separated; default report_checks's) timed in fresh clones. The page's
# SDL is the prefix that web_environment exports as GLOWPOND_WEB_SDL2.
write_report() {
    local checks=0 out=docs/performance.md
    if [ "${1:-}" = --checks ]; then
        checks=1
        shift
    fi
    [ $# -eq 0 ] || out=$1
    mkdir -p "$(dirname "$out")"
    local rounds=${GLOWPOND_REPORT_ROUNDS:-3} seconds=${GLOWPOND_REPORT_SECONDS:-10}
    local measured=build/report started=$SECONDS load_start round
    load_start=$(cut -d ' ' -f 1-3 /proc/loadavg)
    mkdir -p "$measured"
    rm -f "$measured"/*.json "$measured"/*.txt

    install_packages test plot web
    configure_preset bench
    build_targets build/bench field_bench present_bench >/dev/null

    # The field paths, warm and in the loop, alternated round by round.
    for ((round = 1; round <= rounds; ++round)); do
        echo "report: round $round of $rounds: field_bench, then present_bench"
        build/bench/bench/field_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
            --benchmark_format=json >"$measured/field-$round.json"
        on_virtual_display 1280x1024x24 build/bench/bench/present_bench --benchmark_repetitions=5 \
            --benchmark_report_aggregates_only=true --benchmark_format=json >"$measured/present-$round.json" ||
            fail "present_bench failed in round $round"
    done

    # The running demo, as a user sees its lines; the picture beside the report.
    local picture=build/pictures/frame-times.png
    [ "$(dirname "$out")" != docs ] || picture=docs/frame-times.png
    echo "report: the running demo for $seconds s (scripts/plot.sh)"
    scripts/plot.sh "$seconds" "$picture" | tee "$measured/plot.txt"

    # The page, as scripts/web.sh builds it.
    echo "report: the page (the web-release preset)"
    (
        source scripts/lib/deps.sh
        scripts/web-deps.sh >/dev/null
        web_environment
        configure_preset web-release
        build_targets build/web-release glowpond >/dev/null
        web_folder build/web-release "$measured/site"
        emcc --version | head -n 1 >"$measured/emscripten.txt"
        echo "$GLOWPOND_WEB_SDL2" >"$measured/web-sdl2.txt"
    )

    [ "$checks" -eq 0 ] || time_checks "$measured"

    # The compiler as its own name and version, with the distribution's build.
    local cxx compiler
    cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/bench/CMakeCache.txt)
    compiler="$(basename "$(readlink -f "$(command -v "$cxx")")") $("$cxx" -dumpfullversion)"
    compiler+=" ($("$cxx" --version | head -n 1 | sed -n 's/^[^(]*(\([^)]*\)).*/\1/p'))"
    python3 scripts/lib/report.py "$measured" "$out" "$rounds" "$seconds" \
        "$compiler" "$(pkg-config --modversion sdl2)" \
        "$load_start" "$(cut -d ' ' -f 1-3 /proc/loadavg)" "$((SECONDS - started))" "$checks" \
        "$(git rev-parse --short HEAD)" "$(git status --porcelain -- . ":!$out" ":!docs/frame-times.png" | wc -l)"
    echo "report: $out written in $((SECONDS - started)) s"
}

# report_checks: the checks a contributor runs, one a line, in the order they
# are timed (each finds what those before it built: test-packages.sh the
# packages of package.sh); GLOWPOND_REPORT_CHECKS, comma-separated, instead
# where it is set.
report_checks() {
    if [ -n "${GLOWPOND_REPORT_CHECKS:-}" ]; then
        tr ',' '\n' <<<"$GLOWPOND_REPORT_CHECKS"
        return
    fi
    printf '%s\n' scripts/lint.sh scripts/analyze.sh scripts/test.sh scripts/test-wayland.sh \
        scripts/path-report.sh "scripts/test-compilers.sh g++-11" scripts/test-constants.sh \
        scripts/test-avx512-emulated.sh scripts/test-aarch64.sh \
        scripts/test-windows.sh scripts/test-web.sh scripts/example.sh scripts/package.sh \
        scripts/test-packages.sh scripts/soak.sh scripts/memcheck.sh
}

# time_checks WORK: times each of report_checks's commands in a fresh clone of
# HEAD, on every core and then on two (GLOWPOND_REPORT_TWO_CORES, default 0,1),
# into WORK/checks.txt: CORES, seconds (or
# "failed"), the command; each one's output in WORK/checks-CORES-N.log.
time_checks() {
    local work=$1 cores clone command status began n
    : >"$work/checks.txt"
    for cores in all 2; do
        clone=$work/clone-$cores
        rm -rf "$clone"
        clone_head "$clone"
        n=0
        while read -r command; do
            n=$((n + 1))
            echo "report: timing $command on $cores cores"
            began=$SECONDS
            status=0
            # shellcheck disable=SC2086 # the command and its arguments, split as listed
            if [ "$cores" = all ]; then
                (cd "$clone" && GLOWPOND_PACKAGES_READY=1 $command) >"$work/checks-$cores-$n.log" 2>&1 || status=$?
            else
                (cd "$clone" && GLOWPOND_PACKAGES_READY=1 taskset -c "${GLOWPOND_REPORT_TWO_CORES:-0,1}" $command) \
                    >"$work/checks-$cores-$n.log" 2>&1 || status=$?
            fi
            if [ "$status" -eq 0 ]; then
                echo "$cores $((SECONDS - began)) $command" >>"$work/checks.txt"
            else
                echo "$cores failed $command" >>"$work/checks.txt"
            fi
        done < <(report_checks)
        rm -rf "$clone"
    done
}
