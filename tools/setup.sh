# Shared by ./play and ./check: installs the missing Debian packages and configures the build.
# Sourced, not run.

CUBEFALL_BUILD_PACKAGES=(cmake make g++ pkg-config nlohmann-json3-dev libstb-dev libcereal-dev
  libglfw3-dev libx11-dev libgles-dev libopenal-dev fonts-wqy-microhei)
# The music is encoded to Ogg Vorbis at build time, the atlas compressed with zlib (and read
# back with libdeflate, faster, where it is there).
CUBEFALL_BUILD_PACKAGES+=(libvorbis-dev zlib1g-dev libdeflate-dev)
# bench/measure.sh clicks through the game like a player.
CUBEFALL_BENCH_PACKAGES=(xdotool)
# The page: emscripten, the WebP and Ogg encoders of its packaging, and the browser of its tests.
CUBEFALL_WEB_PACKAGES=(emscripten webp vorbis-tools nodejs)
CUBEFALL_BROWSER_PACKAGES=(chromium)
# Only for fuzz/run.sh: clang with libFuzzer and the sanitizer runtimes.
CUBEFALL_FUZZ_PACKAGES=(clang libfuzzer-14-dev)
CUBEFALL_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0)
# The window's sizes are changed under a real window manager, as a player would change them.
CUBEFALL_TEST_PACKAGES+=(openbox xdotool wmctrl)

cubefall_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "cubefall: need root (or sudo) to install: $*" >&2; return 1
  fi
}

# Installs only what dpkg does not already report installed, so a ready machine pays nothing.
cubefall_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "cubefall: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  cubefall_as_root apt-get update -qq
  cubefall_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

cubefall_configure() {
  local dir=$1; shift
  local werror=OFF
  [ -n "${CI:-}" ] && werror=ON
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUBEFALL_WERROR=$werror "$@" >/dev/null
}

cubefall_jobs() { nproc 2>/dev/null || echo 2; }
