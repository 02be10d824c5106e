#!/usr/bin/env bash
# scripts/install-deps.sh [GROUP...]: installs the Debian/Ubuntu packages that
# the named groups need, with apt-get, as root or through sudo where sudo asks
# for no password (sudo -n); otherwise it prints the apt-get command that would
# install them and stops. Does nothing when all of them are present.
#   demo   build and run the demo, also on a virtual display with a screenshot
#          (the default; what scripts/demo.sh installs)
#   test   the demo's, plus GoogleTest, Google Benchmark and valgrind
#          (scripts/test.sh, bench.sh, memcheck.sh)
#   plot   the demo's, plus gnuplot (scripts/plot.sh)
#   clang  the Clang compiler, which CI builds with too
#   g++-N, clang++-N  that version of GCC or Clang (scripts/test-compilers.sh)
#   simde  SIMDe, the header-only library that emulates the AVX-512 kernel's
#          instructions (scripts/test-avx512-emulated.sh)
#   aarch64  the aarch64 cross compiler, qemu's user-mode emulation and the
#          arm64 libraries the build links (scripts/test-aarch64.sh); adds
#          dpkg's arm64 architecture first
#   windows  the MinGW-w64 cross compiler, Wine and a virtual display; then
#          SDL2, GoogleTest and Google Benchmark cross-built from Debian's
#          source packages into a prefix kept between runs
#          (scripts/windows-deps.sh; scripts/test-windows.sh, package.sh)
#   package  what makes the packages and checks them as their platforms do:
#          dpkg-buildflags, rpmbuild, lintian, rpmlint, appstreamcli,
#          desktop-file-validate, man, wrestool and icotool (Windows
#          resources), and diffoscope, which shows where two builds differ
#          (scripts/package.sh, test-packages.sh, test-reproducible.sh)
#   web    emscripten, Node.js and npm, and the browsers the page is tested in
#          (Chromium, Firefox ESR, WebKitGTK's WebDriver and MiniBrowser) with
#          a virtual display (scripts/test-web.sh, web.sh); then SDL 2 and
#          GoogleTest built for Emscripten from Debian's sources, and the npm
#          packages that drive the browsers, into prefixes kept between runs
#          (scripts/web-deps.sh)
#   lint   clang-format 14, Node.js, npm, git and shellcheck (scripts/lint.sh)
#   wayland  headless Wayland compositors (sway; weston, whose headless
#          backend has no seat; cage) and grim, which reads sway's picture
#          back (scripts/test-wayland.sh)
#   roots  mmdebstrap and ImageMagick, which make and check roots of other
#          Debian releases (scripts/test-debian.sh, test-sdl2-compat.sh)
#   analyze  the demo's and the test group's libraries, clang-tidy 14 and
#          cppcheck (scripts/analyze.sh)
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
show_help_if_asked "$@"

demo=(
    g++ cmake ninja-build make          # toolchain: the presets build with Ninja, the
                                        # libraries built from source with make
    libsdl2-dev libx11-dev              # libraries the program and its tools link
    xvfb xauth libgl1-mesa-dri          # a virtual display with software OpenGL
    imagemagick                         # screenshots
)
packages=()
windows=
web=
for group in "${@:-demo}"; do
    case $group in
        demo) packages+=("${demo[@]}") ;;
        test) packages+=("${demo[@]}" libgtest-dev libbenchmark-dev valgrind) ;;
        plot) packages+=("${demo[@]}" gnuplot-nox) ;;
        clang) packages+=(clang) ;;
        g++-[0-9]*) packages+=("$group") ;;
        clang++-[0-9]*) packages+=("clang-${group#clang++-}") ;;
        simde) packages+=(libsimde-dev) ;;
        # libgl1-mesa-dri:arm64 lets the emulated SDL render.
        aarch64) packages+=(cmake ninja-build make xvfb xauth g++-aarch64-linux-gnu qemu-user qemu-user-binfmt
                            libsdl2-dev:arm64 libgtest-dev:arm64 libx11-dev:arm64
                            libbenchmark-dev:arm64 libgl1-mesa-dri:arm64) ;;
        # dpkg-dev: apt-get source unpacks the source packages with it.
        windows) packages+=(cmake ninja-build make xvfb xauth libgl1-mesa-dri g++-mingw-w64-x86-64-posix
                            wine wine64 dpkg-dev)
                 windows=1 ;;
        # unzip and python3-rpm let diffoscope look inside the zips and RPMs.
        package) packages+=(lintian desktop-file-utils man-db icoutils dpkg-dev rpm rpmlint appstream
                            diffoscope-minimal unzip python3-rpm) ;;
        # libgtest-dev has GoogleTest's sources; webkit2gtk-driver brings
        # WebKitGTK with its MiniBrowser. Some Node.js packages hold npm,
        # Debian's does not.
        web) packages+=(cmake ninja-build make emscripten nodejs chromium firefox-esr webkit2gtk-driver
                        xvfb xauth libgl1-mesa-dri dpkg-dev libgtest-dev)
             command -v npm >/dev/null || packages+=(npm)
             web=1 ;;
        # Debian 12's clang-format, which the tree's format is checked with.
        lint) packages+=(clang-format-14 nodejs git shellcheck)
              command -v npm >/dev/null || packages+=(npm) ;;
        wayland) packages+=(sway weston cage grim) ;;
        roots) packages+=(mmdebstrap imagemagick) ;;
        # clang-tidy-14 brings run-clang-tidy-14, and python3 with it.
        analyze) packages+=("${demo[@]}" libgtest-dev libbenchmark-dev clang-tidy-14 cppcheck) ;;
        *) echo "install-deps: unknown group '$group' (demo, test, plot, clang, g++-N, clang++-N, simde, aarch64, windows, package, web, lint, wayland, roots, analyze)" >&2; exit 2 ;;
    esac
done

# build_dependencies: after the packages, the libraries that the Windows and
# the web builds link, built from source where those groups are asked for.
build_dependencies() {
    [ -z "$windows" ] || "$(dirname "$0")/windows-deps.sh" >/dev/null
    [ -z "$web" ] || "$(dirname "$0")/web-deps.sh"
}

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    build_dependencies
    exit 0
fi

if ! can_run_as_root; then
    echo "Glowpond needs these packages, and installing them needs root or sudo:" >&2
    echo "    apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' &&
    ! dpkg --print-foreign-architectures | grep -qx arm64; then
    run_as_root dpkg --add-architecture arm64
fi
# Waits for another apt or dpkg run to finish rather than failing at once.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
run_as_root "${apt[@]}" update -qq
run_as_root "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
build_dependencies
