#!/usr/bin/env bash
# scripts/web.sh [PORT]: builds Glowpond for the web and leaves the page's
# folder in the build directory's site/: static files that any static host
# serves as they are (index.html, glowpond.js, glowpond.wasm, the icon and
# LICENSE.txt). Then serves that folder on this machine only (127.0.0.1), on
# PORT (default 8600; 0 takes a free one), with the headers that give the page
# the browser's fine timer; prints the address to open. Ctrl-C stops the
# server; the folder stays. Installs what it needs first, SDL 2 for Emscripten
# included (scripts/web-deps.sh).
# GLOWPOND_BUILD names the build directory (default build/web-release).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

build=${GLOWPOND_BUILD:-build/web-release}
install_packages web
scripts/web-deps.sh
configure_web "$build" -DGLOWPOND_TESTS=OFF
build_targets "$build" glowpond >/dev/null
web_folder "$build" "$build/site"
echo "The page's folder, ready for any static host: $build/site"
echo "Serving it; open the address below in a browser (Ctrl-C stops it)."
exec node web/serve.mjs "$build/site" "${1:-8600}"
