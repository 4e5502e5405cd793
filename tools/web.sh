#!/usr/bin/env bash
# Builds the page: the native generators (atlas, font, clips), then the WebAssembly game with
# Debian's emscripten, then the site in build-web/site. Used by `./play web` and `./check`.
#   tools/web.sh [--native BUILD_DIR]   BUILD_DIR: a native build whose generators to use
#                                        (default build-web/native, configured here)
#   tools/web.sh [--native BUILD_DIR] --test
#                                        `./check`: builds, then runs the browser tests
#   tools/web.sh --play [--build-only] [--host ADDR] [--port N]
#                                        `./play web`: builds, then serves the page
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
cubefall_install "${CUBEFALL_BUILD_PACKAGES[@]}" "${CUBEFALL_WEB_PACKAGES[@]}"

jobs=${CUBEFALL_JOBS:-$(cubefall_jobs)}
native=build-web/native
play=0 serve=1 test=0 host=127.0.0.1 port=8080
while [ $# -gt 0 ]; do
  case $1 in
    --native) native=$2; shift 2 ;;
    --play) play=1; shift ;;
    --test) test=1; shift ;;
    --build-only) serve=0; shift ;;
    --host) host=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    *) echo "usage: ./play web [--build-only] [--host ADDR] [--port N]" >&2; exit 2 ;;
  esac
done
if [ ! -f "$native/CMakeCache.txt" ]; then cubefall_configure "$native" -DCUBEFALL_TESTS=OFF; fi
targets=(cubefall_art cubefall_font cubefall_sounds)
[ $test = 1 ] && targets+=(cubefall)  # the tests compare clears with the native driver
cmake --build "$native" -j "$jobs" --target "${targets[@]}" >/dev/null

# Debian's emcc finds its acorn there; without it -O2 fails.
export NODE_PATH=/usr/share/nodejs
werror=OFF
[ -n "${CI:-}" ] && werror=ON
# The toolchain file directly: emcmake would add Node flags that Node 20 refuses. Built for
# size: the download is what a phone waits for, and the game's own work per frame is tiny.
cmake -S . -B build-web/wasm -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DCUBEFALL_WERROR=$werror \
  -DCUBEFALL_NATIVE_ASSETS="$PWD/$native/assets" -DCUBEFALL_SITE_DIR="$PWD/build-web/site" >/dev/null
cmake --build build-web/wasm -j "$jobs"
echo "cubefall: the page is in build-web/site (open index.html through a web server, not as a file)"
if [ $test = 1 ]; then
  # Both browsers: Debian's chromium headless, Debian's firefox-esr with a window under Xvfb
  # (headless Firefox here has no WebGL).
  cubefall_install "${CUBEFALL_BROWSER_PACKAGES[@]}" firefox-esr xvfb xauth
  command -v npm >/dev/null 2>&1 || cubefall_install npm
  # playwright-core and puppeteer-core only, pinned by the lock file; they drive Debian's browsers,
  # nothing is downloaded for them.
  if [ ! -f tests/web/node_modules/playwright-core/package.json ] || [ ! -f tests/web/node_modules/puppeteer-core/package.json ]; then
    (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
  echo "cubefall: the page in chromium"
  CUBEFALL_BINARY="$PWD/$native/cubefall" node --test tests/web/page.test.mjs
  echo "cubefall: the page in firefox-esr"
  CUBEFALL_BINARY="$PWD/$native/cubefall" CUBEFALL_BROWSER=firefox \
    xvfb-run -a -s "-screen 0 1600x1200x24" node --test --test-concurrency=1 tests/web/page.test.mjs
fi
if [ $play = 1 ] && [ $serve = 1 ]; then
  exec node web/serve.mjs build-web/site --host "$host" --port "$port"
fi
