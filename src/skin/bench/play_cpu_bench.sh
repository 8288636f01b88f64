#!/usr/bin/env bash
# CPU of the player while it plays the lyric demo songs in real time (repeat
# all) on the DEFAULT and CONSOLE skins under Wine and Xvfb, with the spectrum
# drawing and the lyric view lighting up; then audacious plays the same files
# natively with its classic skinned interface on the same display and sound
# sink. Reports CPU seconds per audio second for MELODECK.EXE, its wineserver
# and Xvfb beside it, the busiest threads of the player, and its own meters of
# a pump tick and of a round of spectrum drawing against the play time of its
# block. Then the floor: a bare program that plays a tone through the engine's
# output and ticks the 50 ms timer the pump must have, nothing else. Under
# Wine every wake-up is a trip to wineserver and the sound stack has threads
# of its own, so that floor is most of the figure; the player's own work is
# what it adds above it.
#   MELODECK_BENCH_PLAY_SECONDS   how long each player is measured (default 60)
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
win="$root/build/win64"
seconds=${MELODECK_BENCH_PLAY_SECONDS:-60}
if [[ ! -f "$win/program/MELODECK.EXE" ]]; then
  echo "skipped: needs the player built in build/win64"
  exit 0
fi
"$root/tools/wine-session" start "$win" >/dev/null || exit 1
eval "$("$root/tools/wine-session" env "$win")"
state="$win/wine"
tmp=$(mktemp -d)
player=
audacious_pid=
cleanup() {
  [[ -n "$audacious_pid" ]] && kill "$audacious_pid" 2>/dev/null
  [[ -n "$player" ]] && kill "$player" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# CPU seconds (user + system) a process has used so far.
cpu_seconds() {
  local fields
  read -r -a fields < <(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  # After the command name: field 12 is utime, 13 stime (in clock ticks).
  awk -v u="${fields[11]}" -v s="${fields[12]}" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", (u + s) / hz }'
}
# The process of this Wine prefix named $1.
prefix_process() {
  local pid
  for pid in $(pgrep -x -- "$1"); do
    if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return
    fi
  done
}
xvfb_pid=$(cat "$state/xvfb.pid" 2>/dev/null || true)
# Every desktop loads an X resource database; without one Xlib reads its
# resource files anew each time Wine selects a font into a device context,
# which a bare Xvfb session would charge to the player.
[[ -f "$HOME/.Xdefaults" ]] || printf '! The Wine session: an X resource database, as a desktop has.\nXft.antialias: 1\n' \
  > "$HOME/.Xdefaults"
# "tid name cpu_seconds" for every thread of a process.
thread_cpu() {
  local task
  for task in /proc/"$1"/task/*; do
    echo "${task##*/} $(tr ' ' '_' < "$task/comm" 2>/dev/null) $(cpu_seconds "$1/task/${task##*/}")"
  done
}
share() {  # name cpu_before cpu_after seconds
  awk -v n="$1" -v a="$2" -v b="$3" -v t="$4" \
    'BEGIN { printf "  %-22s %6.2f s CPU / %5.1f s audio = %5.2f %% of one core\n", n, b - a, t, 100 * (b - a) / t }'
}

# ---- the player ----
cp -r "$win/program" "$tmp/program"
rm -f "$tmp/program/HISTORY.PLA"
printf 'VERSION 10\r\nADD    01-first-light.mp3\r\nADD    02-night-drive.mp2\r\nADD    03-paper-boats.mp3\r\n' \
  > "$tmp/program/DEMO/LYRICS.PLA"
"$MELODECK_WINE" reg delete 'HKCU\Software\QVT\MELODECK' /f >/dev/null 2>&1
"$MELODECK_WINE" reg add 'HKCU\Software\QVT\MELODECK' /v Version /t REG_SZ /d 1.0BETA /f >/dev/null 2>&1
"$MELODECK_WINE" reg add 'HKCU\Software\QVT\MELODECK\PL' /v RepeatState /t REG_DWORD /d 2 /f >/dev/null 2>&1
report="$tmp/work.txt"
rm -f "$MELODECK_CAPTURE_FILE"
(cd "$tmp/program" && MELODECK_AUDIO_DEVICE=paced MELODECK_WORK_REPORT="Z:${report//\//\\}" \
  MELODECK_WINE_TIMEOUT=$((seconds + 90)) exec "$root/tools/wine-run" "$win" MELODECK.EXE 'DEMO\LYRICS.PLA' \
  </dev/null >/dev/null 2>&1) &
player_runner=$!
for ((i = 0; i < 300; i++)); do
  [[ -s "$MELODECK_CAPTURE_FILE" ]] && break
  sleep 0.1
done
player=$(prefix_process 'MELODECK.EXE')
server=$(prefix_process 'wineserver64')
if [[ -z "$player" || ! -s "$MELODECK_CAPTURE_FILE" ]]; then
  echo "the player did not start playing"
  exit 1
fi
sleep 1
# The spectrum starts switched off: one click on it (the skin puts the main
# window at 240,160, its screen at 12,30 and the wave display at 92,6 there,
# 200 x 28) turns on its first style.
xdotool mousemove 444 210 click 1 mousemove 1200 1000
sleep 1
threads0=$(thread_cpu "$player")
p0=$(cpu_seconds "$player"); s0=$(cpu_seconds "$server"); x0=$(cpu_seconds "$xvfb_pid"); t0=$(date +%s.%N)
sleep "$seconds"
p1=$(cpu_seconds "$player"); s1=$(cpu_seconds "$server"); x1=$(cpu_seconds "$xvfb_pid"); t1=$(date +%s.%N)
threads1=$(thread_cpu "$player")
mkdir -p "$win/bench"
import -display "$DISPLAY" -window root "$win/bench/player.png" 2>/dev/null
"$MELODECK_WINE" taskkill /im MELODECK.EXE >/dev/null 2>&1
wait "$player_runner"
player=
played=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')

echo "Playing the three lyric demo songs for $played s (repeat all), paced sound, display $DISPLAY:"
echo " Melodeck under Wine (DEFAULT and CONSOLE skins, spectrum on, lyric view lighting up):"
share "MELODECK.EXE" "$p0" "$p1" "$played"
share "its wineserver" "$s0" "$s1" "$played"
share "Xvfb (beside)" "$x0" "$x1" "$played"
awk -v a="$p0" -v b="$p1" -v c="$s0" -v d="$s1" -v t="$played" \
  'BEGIN { printf "  %-22s %6.2f s CPU / %5.1f s audio = %5.2f %% of one core (target: about 1.1 %%)\n", "player + wineserver", b - a + d - c, t, 100 * (b - a + d - c) / t }'
player_share=$(awk -v a="$p0" -v b="$p1" -v c="$s0" -v d="$s1" -v t="$played" 'BEGIN { printf "%.2f", 100 * (b - a + d - c) / t }')
# The threads that worked, busiest first. A song's engine thread ends with the
# song, so only the threads alive at the end are listed.
awk -v t="$played" '
  NR == FNR { before[$1] = $3; next }
  { used = $3 - before[$1]; if (used > 0.005) printf "    thread %-8s %-18s %5.2f %%\n", $1, $2, 100 * used / t }' \
  <(echo "$threads0") <(echo "$threads1") | sort -k4 -n -r
if [[ -s "$report" ]]; then
  awk '
    { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[$1 "." kv[1]] = kv[2] } }
    END {
      tick = v["lyric_update.mean_ms"] + v["position_update.mean_ms"] / 19
      printf "  pump tick while playing: %.3f ms (lyric update %.3f ms every tick, max %.2f; time and position %.3f ms every 19th tick, max %.2f)\n",
        tick, v["lyric_update.mean_ms"], v["lyric_update.max_ms"], v["position_update.mean_ms"], v["position_update.max_ms"]
      printf "  FeedWaveDisplays round: %.3f ms (max %.2f) for a block of %.1f ms play time = %.2f %%; %d blocks fed, %d skipped\n",
        v["wave_round.mean_ms"], v["wave_round.max_ms"], v["wave_blocks.mean_block_ms"],
        (v["wave_blocks.mean_block_ms"] > 0 ? 100 * v["wave_round.mean_ms"] / v["wave_blocks.mean_block_ms"] : 0),
        v["wave_blocks.fed"], v["wave_blocks.skipped"]
    }' "$report"
else
  echo "  (the player wrote no work meters)"
fi

# ---- the floor: what Wine charges any program that plays sound and ticks a 50 ms timer ----
probe="$win/tests/floor_probe.exe"
if [[ -f "$probe" ]]; then
  (MELODECK_AUDIO_DEVICE=paced MELODECK_WINE_TIMEOUT=$((seconds + 60)) exec "$root/tools/wine-run" "$win" "$probe" \
    $((seconds + 4)) </dev/null >/dev/null 2>&1) &
  probe_runner=$!
  sleep 3
  floor=$(prefix_process 'floor_probe.exe')
  server=$(prefix_process 'wineserver64')
  if [[ -n "$floor" ]]; then
    f0=$(cpu_seconds "$floor"); s0=$(cpu_seconds "$server"); t0=$(date +%s.%N)
    sleep "$seconds"
    f1=$(cpu_seconds "$floor"); s1=$(cpu_seconds "$server"); t1=$(date +%s.%N)
    played=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')
    echo " The floor under Wine: a bare program playing a tone through the same output and ticking a 50 ms timer:"
    share "floor probe" "$f0" "$f1" "$played"
    share "its wineserver" "$s0" "$s1" "$played"
    awk -v p="$player_share" -v a="$f0" -v b="$f1" -v c="$s0" -v d="$s1" -v t="$played" \
      'BEGIN { f = 100 * (b - a + d - c) / t; printf "  %-22s %5.2f %% of one core; the player above it: %5.2f %%\n", "floor + wineserver", f, p - f }'
  else
    echo " the floor probe did not start"
  fi
  wait "$probe_runner"
fi

# ---- audacious, natively ----
if ! command -v audacious >/dev/null; then
  echo " audacious not installed: no reference figure"
  exit 0
fi
home="$tmp/audacious"
config="$home/.config/audacious"
mkdir -p "$config"
aud_env=(env HOME="$home" XDG_CONFIG_HOME="$home/.config" PULSE_SERVER="unix:$state/pulse/native")
# A first start writes the plug-in list; then the classic skinned interface and
# the sound server's output are chosen in it, with repeat on.
timeout 8 "${aud_env[@]}" audacious -H </dev/null >/dev/null 2>&1
registry="$config/plugin-registry"
if [[ ! -f "$registry" ]]; then
  echo " audacious wrote no plug-in list: no reference figure"
  exit 1
fi
awk '
  /^[a-z]+ \/.*\.so$/ { plugin = $2 }
  /^enabled / {
    if (plugin ~ /Output\/pulse_audio\.so$/ || plugin ~ /General\/skins\.so$/) $0 = "enabled 1"
    else if (plugin ~ /Output\/alsa\.so$/ || plugin ~ /General\/gtkui\.so$/ || plugin ~ /General\/qtui\.so$/) $0 = "enabled 0"
  }
  { print }' "$registry" > "$registry.new" && mv "$registry.new" "$registry"
printf '[audacious]\nrepeat=TRUE\n' > "$config/config"
demo="$tmp/program/DEMO"
"${aud_env[@]}" setsid audacious -G "$demo/01-first-light.mp3" "$demo/02-night-drive.mp2" "$demo/03-paper-boats.mp3" \
  </dev/null >/dev/null 2>&1 &
audacious_pid=$!
sleep 4
a0=$(cpu_seconds "$audacious_pid"); x0=$(cpu_seconds "$xvfb_pid"); t0=$(date +%s.%N)
sleep "$seconds"
a1=$(cpu_seconds "$audacious_pid"); x1=$(cpu_seconds "$xvfb_pid"); t1=$(date +%s.%N)
import -display "$DISPLAY" -window root "$win/bench/audacious.png" 2>/dev/null
kill "$audacious_pid" 2>/dev/null
wait "$audacious_pid" 2>/dev/null
audacious_pid=
played=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')
echo " audacious natively (classic skinned interface, its visualizer on):"
share "audacious" "$a0" "$a1" "$played"
share "Xvfb (beside)" "$x0" "$x1" "$played"
echo " screenshots: $win/bench/player.png, $win/bench/audacious.png"
