#!/usr/bin/env bash
# Records the transcripts of every golden session (or of the NAMEs given) with that build's
# program, for a deliberate change of what the driver prints. Review the diff before committing.
#   usage: tests/golden/record.sh BUILD_DIR [NAME...]
set -euo pipefail
build=${1:?usage: tests/golden/record.sh BUILD_DIR [NAME...]}
shift
cmake --build "$build" -j "${JOBS:-6}" --target test_golden >/dev/null
filter='Sessions/GoldenTest.*'
if [ $# -gt 0 ]; then
  filter=''
  for n in "$@"; do filter+="${filter:+:}Sessions/GoldenTest.ReplaysByteForByte/${n//[^A-Za-z0-9]/_}"; done
fi
CUBEFALL_GOLDEN_RECORD=1 "$build/test_golden" --gtest_filter="$filter" --gtest_brief=1
git -C "$(dirname "$0")" status --short -- expected
