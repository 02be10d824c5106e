# python3 scripts/lib/report.py WORK OUT ROUNDS SECONDS COMPILER SDL LOAD_START LOAD_END
#     REPORT_SECONDS CHECKS COMMIT CHANGED: writes the performance report OUT from
# what scripts/lib/report.sh measured into WORK. Run by scripts/bench.sh --report.
import glob
import json
import os
import platform
import re
import statistics
import subprocess
import sys
from datetime import datetime, timezone

(work, out, rounds, seconds, compiler, sdl, load_start, load_end, report_seconds, checks, commit,
 changed) = sys.argv[1:]
rounds, seconds, checks, changed = int(rounds), int(seconds), int(checks), int(changed)

NAMES = {"avx512vbmi": "AVX-512 VBMI", "avx2": "AVX2", "sse2": "SSE2", "neon": "NEON",
         "wasm-simd128": "`wasm-simd128`", "portable": "plain C++"}


def medians(pattern):
    """Each benchmark's median per round: {run name: [time in µs, ...]}, labels, counters."""
    times, labels, counters = {}, {}, {}
    for file in sorted(glob.glob(os.path.join(work, pattern))):
        for bench in json.load(open(file))["benchmarks"]:
            if bench.get("aggregate_name") != "median":
                continue
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[bench["time_unit"]]
            name = bench["run_name"].removesuffix("/manual_time")
            times.setdefault(name, []).append(bench["real_time"] * scale)
            labels[name] = bench.get("label", "")
            if "bytes" in bench:
                counters[name] = bench["bytes"]
    return times, labels, counters


def duration(us):
    """A time in µs, written as a reader compares it: three figures, µs or ms."""
    if us >= 1000:
        return f"{us / 1000:.2f} ms"
    return f"{us:.0f} µs" if us >= 100 else f"{us:.1f} µs"


def span(values, show=duration):
    low, high = min(values), max(values)
    if show(low) == show(high):
        return show(low)
    a, b = show(low).split(" "), show(high).split(" ")
    return f"{a[0]}–{b[0]} {a[1]}" if a[1] == b[1] else f"{show(low)}–{show(high)}"


def ratio(values, base):
    parts = [v / c for v, c in zip(values, base)]
    low, high = min(parts), max(parts)
    show = (lambda r: f"{r:.0f}") if low >= 10 else (lambda r: f"{r:.1f}")
    return f"{show(low)}×" if show(low) == show(high) else f"{show(low)}–{show(high)}×"


field, _, field_counters = medians("field-*.json")
present, present_labels, _ = medians("present-*.json")

# The machine.
cpuinfo = open("/proc/cpuinfo").read()


def cpu_field(name):
    match = re.search(rf"^{name}\s*: (.*)$", cpuinfo, re.M)
    return match.group(1).strip() if match else ""


model = cpu_field("model name") or platform.machine()
family = cpu_field("cpu family")
if family:
    model += f" (family {family}, model {cpu_field('model')})"
flags = set(cpu_field("flags").split())
features = [f for f in ("sse2", "avx2", "avx512f", "avx512bw", "avx512vbmi", "asimd")
            if f in flags] or ["none of the paths' own"]
context = json.load(open(sorted(glob.glob(os.path.join(work, "field-*.json")))[0]))["context"]
l2 = [c for c in context.get("caches", []) if c["level"] == 2]
l2_text = f"{l2[0]['size'] // 1024} KiB per core" if l2 else "not reported"
lscpu = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
match = re.search(r"Hypervisor vendor:\s*(\S+)", lscpu)
virtual = f"a virtual machine ({match.group(1)})" if match else (
    "a virtual machine" if "hypervisor" in flags else "none")
cores = len(os.sched_getaffinity(0))
online = os.cpu_count()
now = datetime.now(timezone.utc)
emscripten = open(os.path.join(work, "emscripten.txt")).read().strip()
emscripten = "emscripten " + (re.search(r"\d+\.\d+\.\d+", emscripten) or [emscripten])[0]
web_sdl = os.path.basename(open(os.path.join(work, "web-sdl2.txt")).read().strip())

# The field paths: the demo's first, in the order of the demo's table.
paths = []
for name, label in present_labels.items():
    match = re.match(r"PresentBench/LoopCompute/\d+$", name)
    if match:
        path = re.search(r"path=(\S+)", label).group(1)
        paths.append((path, name, label.endswith(" demo")))
demo_path = next(path for path, _, demo in paths if demo)
frame_copy = field["BM_FrameCopy"]
loop_copy = present["PresentBench/LoopCopy"]

lines = []
emit = lines.append
emit("# Performance")
emit("")
# The command as it ran, and the settings it ran with, so that running it
# again writes the same kind of report.
command = "scripts/bench.sh --report" + (" --checks" if checks else "")
settings = [f"`{variable}={os.environ[variable]}`" for variable, default in
            (("GLOWPOND_REPORT_ROUNDS", "3"), ("GLOWPOND_REPORT_SECONDS", "10"), ("GLOWPOND_REPORT_CHECKS", ""))
            if os.environ.get(variable, default) != default and (checks or variable != "GLOWPOND_REPORT_CHECKS")]
with_settings = f" (with {', '.join(settings)})" if settings else ""
emit(f"Written by `{command}`{with_settings} on {now:%-d %B %Y} ({now:%Y-%m-%d %H:%M} UTC), from commit "
     f"{commit}" + (f" with {changed} files changed beside it" if changed else "") +
     f", in {int(report_seconds) // 60} min. Do not edit it: run that command again. What the figures "
     "measure and how to read them: [how a frame is made](frame.md#performance). Figures of earlier builds "
     "are history, in the [changelog](../CHANGELOG.md).")
emit("")
emit("## The machine")
emit("")
emit("| | |")
emit("|---|---|")
emit(f"| CPU | {model} |")
emit(f"| Its features that the paths use | {', '.join(features)} |")
emit(f"| Cores | {cores} that the report may use, of {online} |")
emit(f"| Second-level cache | {l2_text} |")
emit(f"| Virtualisation | {virtual} |")
emit(f"| Load average (1, 5, 15 min) | {load_start} at the start, {load_end} at the end |")
emit(f"| Compiler | {compiler}, the `bench` and `release` presets (`Release`) |")
emit(f"| SDL | {sdl}, on a virtual display (Xvfb, Mesa's software OpenGL) |")
emit(f"| The page | {emscripten}; SDL from `{web_sdl}` |")
emit("")
emit("On a shared or virtual machine absolute times move from run to run, more in the loop than warm; the "
     "ratios to the copy, measured in the same run, hold better.")
emit("")
emit("## The field paths")
emit("")
emit(f"Medians of five repetitions, in each of {rounds} rounds that alternate `field_bench` (warm) and "
     "`present_bench` (in the demo's loop); where the rounds differ, the range over them. Each beside the "
     "frame copy of its benchmark: `FrameCopy` warm, `LoopCopy` in the loop.")
emit("")
emit("| Path | Warm | ÷ `FrameCopy` | In the loop | ÷ `LoopCopy` |")
emit("|---|---|---|---|---|")
for path, name, demo in paths:
    warm = field.get(f"BM_Field/{path}")
    loop = present[name]
    title = NAMES.get(path, path) + (" (the demo's path here)" if demo else "")
    emit(f"| {title} | {span(warm) if warm else ''} | {ratio(warm, frame_copy) if warm else ''} | "
         f"{span(loop)} | {ratio(loop, loop_copy)} |")
reference = field["BM_Field/reference"]
emit(f"| Plain per-pixel evaluation (the reference pass) | {span(reference)} | "
     f"{ratio(reference, frame_copy)} | | |")
emit(f"| The copy | {span(frame_copy)} | 1× | {span(loop_copy)} | 1× |")
emit("")
loop_median = {path: statistics.median(present[name]) for path, name, _ in paths}
best = min(loop_median, key=loop_median.get)
if loop_median[demo_path] <= 1.05 * loop_median[best]:
    verdict = f"is the fastest in the loop here, within 5 %"
else:
    verdict = (f"is {100 * (loop_median[demo_path] / loop_median[best] - 1):.0f} % slower in the loop here "
               f"than {NAMES.get(best, best)}")
fast, slow = field["BM_Frame/fast"], field["BM_Frame/reference"]
emit(f"The demo's path, {NAMES.get(demo_path, demo_path)}, {verdict} (over the rounds' medians, as "
     "`scripts/path-report.sh` judges it). The whole timed part of a frame, the field pass and the balls' "
     f"move, warm: {span(fast)} on it against {span(slow)} for the plain evaluation, "
     f"{ratio(slow, fast)} faster.")
emit("")
emit("## The stamps")
emit("")
stamps = field["BM_StampBuild"]
size = field_counters["BM_StampBuild"]
emit(f"Built at start-up for the benchmarks' balls in {span(stamps)} (`StampBuild`), holding "
     f"{size:,.0f} bytes ({size / 1024:.0f} KiB).")
emit("")
emit("## A turn of the loop")
emit("")
emit("What carrying a frame to the window costs beside the timed part (`present_bench`, the same rounds):")
emit("")
emit("| Part | Time |")
emit("|---|---|")
for name, text in (("Upload", "`SDL_UpdateTexture` of the frame (`Upload`)"),
                   ("CopyAndPresent", "`SDL_RenderCopy` and `SDL_RenderPresent` (`CopyAndPresent`)"),
                   ("Present", "`SDL_RenderPresent` alone (`Present`)"),
                   ("DemoFrame", "A whole turn of the demo's loop (`DemoFrame`)")):
    emit(f"| {text} | {span(present[f'PresentBench/{name}'])} |")
emit("")
emit("## The running demo")
emit("")
plot = open(os.path.join(work, "plot.txt")).read()
match = re.search(r"(\d+) frames in (\d+) s on the [^:]*: median ([\d.]+) ms, 99th percentile ([\d.]+) ms, "
                  r"min ([\d.]+) ms, max ([\d.]+) ms", plot)
frames, _, median, p99, least, most = match.groups()
floor = statistics.median(loop_copy) / 1000
emit(f"The release build on a virtual display for {seconds} s (`scripts/plot.sh {seconds}`), the lines it "
     f"printed: {int(frames):,} frames, median {float(median):.3f} ms, 99th percentile {float(p99):.3f} ms, "
     f"least {float(least):.3f} ms, most {float(most):.3f} ms. Its floor, the loop's copy of a ready frame "
     f"(`LoopCopy`, the median of the rounds above), is {floor:.3f} ms: the median printed line is "
     f"{float(median) / floor:.1f}× that.")
emit("")
if out.startswith("docs/"):
    emit("![Frame times of the run](frame-times.png)")
    emit("")
emit("## The page's bytes")
emit("")
emit("The page's folder as `scripts/web.sh` leaves it (the `web-release` preset), each file as it is and as "
     "`gzip -9` compresses it:")
emit("")
emit("| File | Bytes | By `gzip -9` |")
emit("|---|---|---|")
site = os.path.join(work, "site")
total = total_gzip = 0
for name in sorted(os.listdir(site)):
    data = open(os.path.join(site, name), "rb").read()
    # As a reader checks it: gzip -9 FILE, whose header names the file.
    packed = len(subprocess.run(["gzip", "-9", "-c", os.path.join(site, name)], capture_output=True,
                                check=True).stdout)
    total, total_gzip = total + len(data), total_gzip + packed
    emit(f"| `{name}` | {len(data):,} | {packed:,} |")
emit(f"| All | {total:,} ({total / 1024:.0f} KiB) | {total_gzip:,} ({total_gzip / 1024:.0f} KiB) |")
emit("")
emit("## How long the checks take")
emit("")
if checks:
    timed = {}
    order = []
    for line in open(os.path.join(work, "checks.txt")):
        cores_used, result, command = line.rstrip("\n").split(" ", 2)
        if command not in order:
            order.append(command)
        timed[(cores_used, command)] = "failed" if result == "failed" else (
            f"{int(result) // 60} min {int(result) % 60} s" if int(result) >= 60 else f"{result} s")
    emit(f"Each check from a fresh clone of the commit, in this order (so each finds what those above it "
         f"built), with the Debian packages installed already (`GLOWPOND_PACKAGES_READY=1`) and the "
         f"dependency cache's libraries built; on the {cores} cores above, then on two of them "
         f"(`taskset -c {os.environ.get('GLOWPOND_REPORT_TWO_CORES', '0,1')}`):")
    emit("")
    emit(f"| Check | {cores} cores | 2 cores |")
    emit("|---|---|---|")
    for command in order:
        emit(f"| `{command}` | {timed.get(('all', command), '')} | {timed.get(('2', command), '')} |")
else:
    emit("Not timed in this run: `scripts/bench.sh --report --checks` times them.")
emit("")
emit("## Not in this report")
emit("")
emit("- The page's own frame times in Chromium, Firefox and WebKit: `GLOWPOND_WEB_SECONDS=20 "
     "scripts/test-web.sh` prints the median each engine's page shows, after the whole web suite. Not run "
     "here: on a shared machine those medians follow the load more than the page, and an engine's timer "
     "steps are a sizeable part of a frame's time.")
emit("- Lighthouse's performance score, which `scripts/test-web.sh` prints and does not judge: without a GPU "
     "the page's WebGL runs in software.")
emit("- Any path this CPU cannot run, and any speed on ARM or on Windows: emulated runs (qemu, Wine, the "
     "emulated AVX-512 build) prove exactness, never speed.")
emit("- The checks that need roots of other Debian releases (`scripts/test-debian.sh`, "
     "`scripts/test-sdl2-compat.sh`), and `.ci/run` as a whole, which prints where its time went.")
open(out, "w").write("\n".join(lines) + "\n")
