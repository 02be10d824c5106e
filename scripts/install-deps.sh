#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that Glowpond needs to build, run on a
# virtual display and test. Does nothing when all of them are present.
set -euo pipefail

packages=(
    g++ cmake make                      # toolchain
    libsdl2-dev libx11-dev libhwy-dev   # libraries the program links
    libgtest-dev libbenchmark-dev       # tests and benchmarks
    xvfb xauth libgl1-mesa-dri          # a virtual display with software OpenGL
    imagemagick                         # screenshots
    valgrind                            # memory check of a whole run
    gnuplot-nox                         # frame-time plots
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo=(sudo)
else
    echo "Glowpond needs these packages, and installing them needs root or sudo:" >&2
    echo "    apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
