#!/usr/bin/env bash
# scripts/web.sh [PORT]: builds the web-release preset (the page alone) and
# leaves the page's folder in build/web-release/site/: static files that any static host
# serves as they are (index.html, glowpond.js, glowpond.wasm, the icon and
# LICENSE.txt). Then serves that folder on this machine only (127.0.0.1), on
# PORT (default 8600; 0 takes a free one), with the headers that give the page
# the browser's fine timer; prints the address to open. Ctrl-C stops the
# server; the folder stays. Installs what it needs first, SDL 2 for Emscripten
# included (scripts/web-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
show_help_if_asked "$@"

build=build/web-release
install_packages web
scripts/web-deps.sh
web_environment
configure_preset web-release
build_targets "$build" glowpond >/dev/null
web_folder "$build" "$build/site"
echo "The page's folder, ready for any static host: $build/site"
echo "Serving it; open the address below in a browser (Ctrl-C stops it)."
exec node web/serve.mjs "$build/site" "${1:-8600}"
