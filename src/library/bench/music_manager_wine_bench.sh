#!/usr/bin/env bash
# The Music Manager's lists under Wine (Update, sort, scroll, rows asked for),
# beside the native explorer figures of song_folder_bench.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
win="$root/build/win64"
probe="$win/tests/music_manager_wine_bench.exe"
if [[ ! -f "$probe" ]]; then
  echo "skipped: needs build/win64 with music_manager_wine_bench.exe"
  exit 0
fi
"$root/tools/wine-run" "$win" "$probe" 2> >(grep -v -e fixme -e 'Read access denied' >&2)
