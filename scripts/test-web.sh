#!/usr/bin/env bash
# scripts/test-web.sh [CMAKE_ARGS...]: builds the web preset (build/web: the
# whole tree for WebAssembly with Debian's emscripten, warnings as errors), runs the in-process suite
# under Node.js (every test that needs no window, no X server and no child
# process; tests/CMakeLists.txt names those left out and why), then makes the
# page's folder as web.sh does and opens the page from it in Chromium, Firefox
# ESR and WebKitGTK on a virtual display, served with and without the
# isolation headers and with WebGL off, and in Chromium on a phone too, and
# checks what it shows and prints, that its button pauses and plays it and
# that it starts paused for reduced motion (web/browser_test.mjs); last, Lighthouse's
# audit of the page as on a phone and on a desktop (web/lighthouse.mjs).
# CMAKE_ARGS go to the build's configuration. Installs
# what it needs first, SDL 2 and GoogleTest for Emscripten and the npm
# packages that drive the browsers included (scripts/web-deps.sh, kept between
# runs). Exits non-zero on any failure, naming what failed.
# GLOWPOND_WEB_SECONDS=N keeps the page N s longer in each engine and reports
# the median it shows; GLOWPOND_PAGE_SCREENSHOTS=DIR saves the page in each
# engine as DIR/ENGINE.png, paused for reduced motion as
# DIR/ENGINE-reduced-motion.png and, with WebGL off, DIR/ENGINE-no-webgl.png.
# NODE_PATH is kept, after the browser test's npm folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
show_help_if_asked "$@"

build=build/web
started=$SECONDS

install_packages web || fail "installing the web packages"
scripts/web-deps.sh || fail "building SDL 2 and GoogleTest for Emscripten"

web_environment
configure_preset web "$@" || fail "configuring the WebAssembly build in $build"
cmake --build --preset web || fail "building for WebAssembly in $build"

# Under Node.js, with no display: nothing on screen to share, so as many at a
# time as there are cores.
ctest --preset web -j"$(nproc)" ||
    fail "the suite under Node.js (see the ctest output above)"

# The page's folder as web.sh leaves it for a static host: its five files
# alone, the licence and the icon that the page names among them; the
# browsers open the page from there.
site=$build/site
web_folder "$build" "$site" || fail "making the page's folder $site"
check_web_folder "$site"
# The browsers' drivers from web-deps.sh's folder; Firefox and WebKit draw on
# the virtual display, WebGL through Mesa.
modules=$(browser_test_modules)
NODE_PATH=$modules/node_modules${NODE_PATH:+:$NODE_PATH} on_virtual_display 1280x1024x24 \
    node web/browser_test.mjs "$build" "$site" chromium firefox webkit ||
    fail "the page in the browsers (see browser_test's lines above)"
# Lighthouse's audit of the same folder, as on a phone and on a desktop, in
# headless Chromium: accessibility, best practices and SEO at 100, the
# performance reported (web/lighthouse.mjs). Its whole reports stay in $build.
NODE_PATH=$modules/node_modules${NODE_PATH:+:$NODE_PATH} node web/lighthouse.mjs "$site" "$build" ||
    fail "Lighthouse's audit of the page (see its lines above; its reports are in $build)"

echo "test-web.sh: WebAssembly build, suite under Node.js, the page in Chromium, Firefox" \
    "and WebKit and Lighthouse's audit passed in $((SECONDS - started)) s"
