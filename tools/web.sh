#!/usr/bin/env bash
# Builds the page: the native generators (atlas, font, clips), then the WebAssembly game with
# Debian's emscripten, then the site in build-web/site. Used by `./play web` and `./check`.
#   tools/web.sh [--native BUILD_DIR]   BUILD_DIR: a native build whose generators to use
#                                        (default build-web/native, configured here)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
cubefall_install "${CUBEFALL_BUILD_PACKAGES[@]}" "${CUBEFALL_WEB_PACKAGES[@]}"

jobs=${CUBEFALL_JOBS:-$(cubefall_jobs)}
native=build-web/native
if [ "${1:-}" = "--native" ]; then native=$2; shift 2; fi
if [ ! -f "$native/CMakeCache.txt" ]; then cubefall_configure "$native" -DCUBEFALL_TESTS=OFF; fi
cmake --build "$native" -j "$jobs" --target cubefall_art cubefall_font cubefall_sounds >/dev/null

# Debian's emcc finds its acorn there; without it -O2 fails.
export NODE_PATH=/usr/share/nodejs
werror=OFF
[ -n "${CI:-}" ] && werror=ON
# The toolchain file directly: emcmake would add Node flags that Node 20 refuses.
cmake -S . -B build-web/wasm -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCUBEFALL_WERROR=$werror \
  -DCUBEFALL_NATIVE_ASSETS="$PWD/$native/assets" -DCUBEFALL_SITE_DIR="$PWD/build-web/site" >/dev/null
cmake --build build-web/wasm -j "$jobs"
echo "cubefall: the page is in build-web/site"
