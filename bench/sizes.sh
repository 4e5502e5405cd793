#!/usr/bin/env bash
# What a player downloads and installs: the data beside the program, the program as built and
# as `cmake --install` puts it (stripped), and the whole install.
#   bench/sizes.sh [BUILD_DIR]    (default build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
bytes() { du -sb "$@" | awk '{ s += $1 } END { print s }'; }
assets=$build/assets
printf "%-36s %s\n" "data (assets/), all of it" "$(mb "$(bytes "$assets")")"
for f in atlas.png font.png Audios; do
    [[ -e $assets/$f ]] && printf "%-36s %s\n" "  $f" "$(mb "$(bytes "$assets/$f")")"
done
printf "%-36s %s\n" "program as built" "$(mb "$(stat -c %s "$build/cubefall")")"
printf "%-36s %s\n" "program installed" "$(mb "$(stat -c %s "$prefix/bin/cubefall")")"
printf "%-36s %s\n" "the whole install" "$(mb "$(bytes "$prefix")")"
