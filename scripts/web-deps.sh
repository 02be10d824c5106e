#!/usr/bin/env bash
# scripts/web-deps.sh: builds what the WebAssembly build links and Debian has
# no Emscripten package of, each into a prefix kept between runs (lib/deps.sh's
# deps_prefix: under ~/.cache/glowpond/, or GLOWPOND_DEPS if set) under a name
# that carries its version and emscripten's, and does nothing for a prefix
# that is already complete:
#   SDL 2 from Debian's source package libsdl2, compiled the way Emscripten's
#   own SDL 2 port is: its sources, with emcc, against the fixed configuration
#   header include/SDL_config_emscripten.h that SDL ships, no configure step,
#   but only the subsystems that the page uses (build_sdl2 names them); plus
#   a short SDL2Config.cmake.
#   GoogleTest from the sources that libgtest-dev installs in /usr/src.
#   The npm packages that drive the browsers in the web tests (puppeteer-core,
#   selenium-webdriver) and audit the page (lighthouse), exactly as
#   web/package-lock.json pins them, by `npm ci` of the npm that
#   scripts/npm/package-lock.json pins (lib/deps.sh's project_npm, which the
#   system's npm installs: Debian's 9.2 cannot install this lockfile itself):
#   no install script runs, no browser is downloaded, since the tests drive
#   Debian's own, and every package must declare the Node.js that runs it
#   (each pinned version runs on Debian 12's Node.js 18 and Debian 13's 20:
#   docs/platforms.md, "Node.js").
# apt fetches the source package through lib/deps.sh's own apt configuration, kept
# in the same cache (apt-sources/); /etc/apt is not changed, and no root is
# needed.
# install-deps.sh runs it for the web group, after the packages. Prints
# nothing but what it builds; `web_prefixes` and `browser_test_modules` in
# lib/deps.sh name the prefixes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/lib/deps.sh
show_help_if_asked "$@"

read -r sdl_prefix gtest_prefix < <(web_prefixes)
jobs=$(nproc)
use_debian_node_modules

# The scratch folders' parent goes too at the end, unless another run still
# builds in it.
trap 'rmdir "$(deps_prefix building)" 2>/dev/null || true' EXIT

# --- SDL 2 -----------------------------------------------------------------------

build_sdl2() {
    local prefix=$1 work source started=$SECONDS
    work=$(deps_scratch)
    trap 'rm -rf "$work"' RETURN
    source=$(debian_source libsdl2 "$work")
    echo "web-deps: building SDL $(source_version libsdl2) for Emscripten into $prefix"
    # The page's SDL: the platform-neutral core, video with the emscripten
    # driver (WebGL through EGL), events, timers and the OpenGL ES 2 renderer,
    # against the Emscripten configuration header. Every driver file is guarded
    # by its own #if, so one that the header leaves off compiles to nothing.
    # Left out: audio, joysticks, haptics, sensors, power, the file system's
    # paths, locales and URLs, whose folders are not compiled and whose calls
    # in SDL_Init and the event loop the *_DISABLED macros take out; and, by
    # SDL_LEAN_AND_MEAN, the software renderer, the optimised blitters, RLE
    # and YUV, which a renderer on WebGL never reaches. Optimised for size:
    # none of it is in the frame time that the page prints.
    local dirs=(. atomic cpuinfo events file libm loadso/dlopen render render/opengles2 stdlib
                thread thread/generic timer timer/unix video video/emscripten)
    local objects=$work/objects
    mkdir -p "$objects"
    # No GL function looked up by name: the renderer calls the ones it uses
    # directly (__SDL_NOGETPROCADDR__, as SDL builds it for iOS and Android),
    # and this eglGetProcAddress, the one way SDL's emscripten driver looks a
    # function up, finds none. Emscripten's own finds every WebGL function by
    # its name, and so puts every one of them in the page, about 50 KB of
    # JavaScript that nothing calls (newer emscripten says the same with
    # -sGL_ENABLE_GET_PROC_ADDRESS=0). It comes before emscripten's libGL on
    # the link line, so the linker takes it.
    printf '%s\n' 'void *eglGetProcAddress(const char *name);' \
        'void *eglGetProcAddress(const char *name) { (void)name; return 0; }' >"$work/no_proc_address.c"
    emcc -Oz -c "$work/no_proc_address.c" -o "$objects/no_proc_address.o"
    local dir file
    # shellcheck disable=SC2016 # the inner sh expands its own arguments
    for dir in "${dirs[@]}"; do
        for file in "$source/src/$dir"/*.c; do
            echo "${file#"$source/src/"}"
        done
    done | sed 's|^\./||' | xargs -P "$jobs" -I{} sh -c \
        'emcc -Oz -DSDL_AUDIO_DISABLED=1 -DSDL_JOYSTICK_DISABLED=1 -DSDL_SENSOR_DISABLED=1 \
             -DSDL_LEAN_AND_MEAN=1 -D__SDL_NOGETPROCADDR__ -I"$1/include" -c "$1/src/{}" \
             -o "$2/$(echo {} | tr / _).o"' _ "$source" "$objects"
    local staging=$work/prefix
    mkdir -p "$staging/lib/cmake/SDL2" "$staging/include"
    emar rcs "$staging/lib/libSDL2.a" "$objects"/*.o
    cp -r "$source/include" "$staging/include/SDL2"
    cat >"$staging/lib/cmake/SDL2/SDL2Config.cmake" <<'EOF'
# SDL 2 for Emscripten, built by Glowpond's scripts/web-deps.sh: the static
# library and its headers, as the target SDL2::SDL2.
get_filename_component(_sdl2_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 STATIC IMPORTED)
    set_target_properties(SDL2::SDL2 PROPERTIES
        IMPORTED_LOCATION "${_sdl2_prefix}/lib/libSDL2.a"
        INTERFACE_INCLUDE_DIRECTORIES "${_sdl2_prefix}/include/SDL2"
        # The renderer draws with WebGL 2 (OpenGL ES 3) where the browser has it.
        INTERFACE_LINK_OPTIONS "-sMAX_WEBGL_VERSION=2")
endif()
set(SDL2_FOUND TRUE)
EOF
    publish "$staging" "$prefix"
    echo "web-deps: SDL built in $((SECONDS - started)) s"
}

# --- GoogleTest --------------------------------------------------------------------

build_gtest() {
    local started=$SECONDS
    echo "web-deps: building GoogleTest $(package_version googletest) for Emscripten into $1"
    build_googletest "$1" emcmake cmake -Dgtest_disable_pthreads=ON || return 1
    echo "web-deps: GoogleTest built in $((SECONDS - started)) s"
}

# --- The browser tests' npm packages ------------------------------------------------

install_browser_test_modules() {
    local prefix=$1 started=$SECONDS
    echo "web-deps: installing web/package-lock.json's npm packages into $prefix"
    # --engine-strict: a package that does not declare this Node.js among those
    # it runs on stops the install, where npm would only warn.
    PUPPETEER_SKIP_DOWNLOAD=1 install_npm_modules web "$prefix" --engine-strict
    echo "web-deps: npm packages installed in $((SECONDS - started)) s"
}

[ -f "$sdl_prefix/lib/cmake/SDL2/SDL2Config.cmake" ] || build_sdl2 "$sdl_prefix"
[ -d "$gtest_prefix/lib/cmake/GTest" ] || build_gtest "$gtest_prefix"
modules=$(browser_test_modules)
[ -d "$modules/node_modules" ] || install_browser_test_modules "$modules"
