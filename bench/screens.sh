#!/usr/bin/env bash
# Screenshots of the screens and effects whose looks must not change, for before/after
# comparisons of renderer and art work:
#   bench/screens.sh BUILD_DIR OUT_DIR      then   bench/pngdiff.py OLD_DIR NEW_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# A 30-red group under pairs of the other colours (lightning, the biggest tip), then a
# board whose last move ends the level.
full="YYGGBBPPYY/GGBBPPYYGG/BBPPYYGGBB/PPYYGGBBPP/YYGGBBPPYY/GGBBPPYYGG/BBPPYYGGBB/RRRRRRRRRR/RRRRRRRRRR/RRRRRRRRRR"
last="........../........../........../........../........../........../........../........../........../RRGB......"
cat > "$data/script.txt" <<SCRIPT
advance 1
screenshot $out/menu.png
press MainMenuPanel NewGame
advance 2
board $full
screenshot $out/board.png
advance 4.3
screenshot $out/hint.png
tap 0 0
frames 12
screenshot $out/lightning.png
advance 0.5
screenshot $out/clear.png
advance 3
press MainGamePanel Pause
advance 1
screenshot $out/pause.png
key back
advance 1
board $last
tap 0 0
advance 3
screenshot $out/gameover.png
quit
SCRIPT
xvfb-run -a -s "-screen 0 1024x1024x24" "$build/cubefall" --hidden --seed 3 --data "$data" --script "$data/script.txt" > "$out/driver.log" 2>&1 \
    || { cat "$out/driver.log" >&2; exit 1; }
ls "$out"/*.png
