#!/usr/bin/env bash
# CPU of the engine playing an MP3 in real time through its sound output under Wine, beside
# mpv playing the same file natively with --ao=null.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
win="$root/build/win64"
dll="$win/program/PLAYER.DLL"
probe="$win/tests/engine_cpu_probe.exe"
if [[ ! -f "$dll" || ! -f "$probe" ]]; then
  echo "skipped: needs build/win64 with PLAYER.DLL (the decoders) and engine_cpu_probe.exe"
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=30" -ac 2 -ar 44100 "$tmp/t.wav" || exit 1
lame --quiet -b 128 "$tmp/t.wav" "$tmp/t.mp3" || exit 1
"$root/tools/wine-run" "$win" "$probe" "Z:$(cd "$win" && pwd)/program/PLAYER.DLL" "Z:$tmp/t.mp3" 20
if command -v mpv >/dev/null; then
  /usr/bin/time -f "%U %S %e" -o "$tmp/time" mpv --really-quiet --no-video --ao=null --length=20 "$tmp/t.mp3" >/dev/null 2>&1
  read -r u s e < "$tmp/time"
  awk -v u="$u" -v s="$s" -v e="$e" 'BEGIN { printf "mpv --ao=null natively: %.4f of one core (%.2f s CPU over %.2f s)\n", (u+s)/e, u+s, e }'
else
  echo "mpv not installed: no reference figure"
fi
