# Builds for WebAssembly in a web page with Debian's emscripten, against SDL 2
# and GoogleTest built for it by scripts/web-deps.sh. The web and web-release
# presets (CMakePresets.json) take this file, with SDL2_DIR and GTest_DIR under
# the prefixes that GLOWPOND_WEB_SDL2 and GLOWPOND_WEB_GTEST name;
# scripts/test-web.sh and scripts/web.sh set those (lib/deps.sh's
# web_environment) and configure the presets.

# Emscripten's own toolchain file: emcc, the sysroot, .js executables.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE GLOWPOND_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include("${GLOWPOND_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# 128-bit WebAssembly SIMD in the whole module: a browser validates a module as
# a whole, so one without SIMD could not load it anyway, and there is nothing
# to ask at run time. Every browser of this decade has it.
# (CMake reads this file more than once.)
if(NOT CMAKE_CXX_FLAGS_INIT MATCHES "-msimd128")
    string(APPEND CMAKE_C_FLAGS_INIT " -msimd128")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -msimd128")
endif()

# Test discovery and ctest run the test programs under Node.js. Node 18 and
# newer have a fetch() of their own, which this emscripten's loader then uses
# to read the .wasm file by its path, and fails: without it, the loader reads
# the file from disk.
find_program(GLOWPOND_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${GLOWPOND_NODE};--no-experimental-fetch")
