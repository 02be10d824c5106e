#!/usr/bin/env bash
# Builds Glowpond for the web and serves its page on this machine only
# (127.0.0.1), with the headers that give the page the browser's fine timer;
# prints the address to open. Ctrl-C stops the server. Installs what it needs
# first, SDL 2 for Emscripten included (scripts/web-deps.sh).
#   scripts/web.sh [PORT]   (default 8600; 0 takes a free port)
#   GLOWPOND_BUILD names the build directory (default build/web-release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

build=${GLOWPOND_BUILD:-build/web-release}
install_packages web
scripts/web-deps.sh
configure_web "$build" -DGLOWPOND_TESTS=OFF
build_targets "$build" glowpond >/dev/null
echo "Serving $build's page; open the address below in a browser (Ctrl-C stops it)."
exec node web/serve.mjs "$build" "${1:-8600}"
