#!/usr/bin/env bash
# Makes the seed corpora from the game itself: saved records and settings files written by real
# play, the driver scripts that played them, and the game's own templates.
# usage: fuzz/make-corpus.sh [BUILD_DIR]   (default build; writes fuzz/corpus/)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build}/cubefall
out=fuzz/corpus
mkdir -p "$out/save" "$out/settings" "$out/template" "$out/driver"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

board='board ........../........../........../........../........../........../..B......./YYB......./RRGB....../RRGGP.....'
# Each script is a short session a player could have; the seed varies the boards.
scripts=(
  $'press MainMenuPanel NewGame\nadvance 3\ntap 0 0\nadvance 2\npress MainGamePanel Pause\nadvance 1\npress PausePopup BackToMenu\nadvance 1\nsave\nquit'
  $'press MainMenuPanel NewGame\nadvance 3\npress MainGamePanel UseItem1\ntap 5 5\ntap 5 5\nadvance 3\npress MainGamePanel UseItem3\nadvance 3\nquit'
  $'press MainMenuPanel NewGame\nadvance 3\npress MainGamePanel UseItem2\ntap 2 2\npress MainGamePanel SelectColor\nadvance 3\nkey back\nadvance 1\nquit'
  "press MainMenuPanel NewGame"$'\n'"advance 3"$'\n'"$board"$'\n'"tap 1 1"$'\n'"advance 3"$'\n'"tap 0 0"$'\n'"advance 20"$'\n'"state"$'\n'"press GameOverPopup Reborn"$'\n'"report OnRewardVideoPlayed"$'\n'"advance 4"$'\n'"quit"
  $'press MainMenuPanel LoadGame\nadvance 2\npress GiftPopup Purchase\nreport OnRewardVideoPlayed\nadvance 1\npress MainMenuPanel LoadGame\nadvance 3\nquit'
  $'advance 31\npress MainMenuPanel PlayAD\npress AdPopup PlayAD\nreport OnRewardVideoPlayed\nreport GetChannel 3\nadvance 2\nstate\nquit'
)
n=0
for script in "${scripts[@]}"; do
  n=$((n + 1))
  rm -rf "$work/data"
  printf '%s\n' "$script" > "$out/driver/session-$n.txt"
  printf '%s\n' "$script" | "$game" --headless --seed "$n" --data "$work/data" > /dev/null 2>&1
  # Once more, continuing from what the first run stored.
  printf 'press MainMenuPanel LoadGame\nadvance 3\ntap 1 1\nadvance 2\nquit\n' |
    "$game" --headless --seed "$n" --data "$work/data" > /dev/null 2>&1
  cp "$work/data/settings.json" "$out/settings/session-$n.json"
  sed -n 's/^ *"savedata": "\(.*\)",\{0,1\}$/\1/p' "$work/data/settings.json" | head -1 > "$work/text"
  # The fuzzer reads the record's bytes, and the stored text as it is.
  base64 -d "$work/text" > "$out/save/session-$n.bin"
  cp "$work/text" "$out/save/session-$n.txt"
done
# The game's own templates, the small ones (the large screens are reached through play).
for t in Scene/Backdrop Pools/Effect_Lightning Pools/Effect_AddScore Pools/Effect_CubeLight Pools/Effect_Star Pools/Cube Pools/BonusPopUp Host/RewardVideo; do
  src=assets/$t.json
  [ -f "$src" ] || src=assets/UIPrefabs/$t.json
  cp "$src" "$out/template/$(basename "$t").json"
done
echo "corpus: $(find "$out" -type f | wc -l) files, $(du -sk "$out" | cut -f1) KiB in $out"
