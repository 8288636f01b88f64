#!/usr/bin/env bash
# Decoding speed and memory of melodeck-decode beside mpg123 and ffmpeg on the
# same files: 5-minute signals encoded here, decoded to nothing, single thread.
set -uo pipefail
build=${BUILD_DIR:?}
tool="$build/program/melodeck-decode"
data="$build/bench-data/decode"
mkdir -p "$data"
for t in sox lame twolame mpg123 ffmpeg; do
  command -v "$t" >/dev/null || { echo "decode_bench: $t is not installed, skipped"; exit 0; }
done
[[ -x "$tool" ]] || { echo "decode_bench: $tool missing"; exit 1; }

make_source() {  # rate file: 5 minutes of music-like stereo
  [[ -f "$2" ]] || sox -n -r "$1" -c 2 -b 16 "$2" synth 300 sine 100-5000 pinknoise tremolo 5 40 gain -9 2>/dev/null
}
make_source 44100 "$data/src44.wav"
make_source 24000 "$data/src24.wav"
[[ -f "$data/cbr128.mp3" ]] || lame --quiet -b 128 -m j "$data/src44.wav" "$data/cbr128.mp3"
[[ -f "$data/cbr320.mp3" ]] || lame --quiet -b 320 -m s "$data/src44.wav" "$data/cbr320.mp3"
[[ -f "$data/vbr_v2.mp3" ]] || lame --quiet -V 2 "$data/src44.wav" "$data/vbr_v2.mp3"
[[ -f "$data/mpeg2_24k.mp3" ]] || lame --quiet --resample 24 -b 64 "$data/src24.wav" "$data/mpeg2_24k.mp3"
[[ -f "$data/layer2_192.mp2" ]] || twolame --quiet -b 192 "$data/src44.wav" "$data/layer2_192.mp2"

# CPU seconds (user + system, from getrusage to the millisecond: the machine
# may be shared) and peak RSS of one run: "seconds peak-kB".
run_once() {
  local tmp u s TIMEFORMAT="%3U %3S"
  tmp=$(mktemp)
  { time /usr/bin/time -o "$tmp" -f "%M" "$@" >/dev/null 2>&1; } 2>"$tmp.cpu"
  read -r u s <"$tmp.cpu"
  echo "$(awk -v u="$u" -v s="$s" 'BEGIN{print u + s}') $(tail -n 1 "$tmp")"
  rm -f "$tmp" "$tmp.cpu"
}

# Best of five runs: "seconds peak-kB".
measure() {
  local best="" rss=0 t m
  for _ in 1 2 3 4 5; do
    read -r t m < <(run_once "$@")
    rss=$m
    if [[ -z "$best" ]] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best $rss"
}

# Full and half rate of one file, runs taking turns so that both see the same
# load: best of seven each, "full-seconds peak-kB half-seconds".
measure_rates() {
  local full="" half="" rss=0 t m
  for _ in 1 2 3 4 5 6 7; do
    read -r t m < <(run_once "$tool" --null "$1")
    rss=$m
    if [[ -z "$full" ]] || awk "BEGIN{exit !($t < $full)}"; then full=$t; fi
    read -r t m < <(run_once "$tool" --null --half "$1")
    if [[ -z "$half" ]] || awk "BEGIN{exit !($t < $half)}"; then half=$t; fi
  done
  echo "$full $rss $half"
}

printf "%-16s %10s %9s %9s %9s %8s %8s %9s %7s %9s\n" file ours_s x_rt mpg123_s ffmpeg_s vs_mpg vs_ff half_s half_x rss_kB
for f in cbr128.mp3 cbr320.mp3 vbr_v2.mp3 mpeg2_24k.mp3 layer2_192.mp2; do
  path="$data/$f"
  seconds=$(soxi -D "$path" 2>/dev/null || echo 300)
  read -r ours ours_rss half < <(measure_rates "$path")
  read -r mpg mpg_rss < <(measure mpg123 -q -t "$path")
  read -r ff _ < <(measure ffmpeg -v error -threads 1 -i "$path" -f null -)
  awk -v f="$f" -v o="$ours" -v s="$seconds" -v m="$mpg" -v ff="$ff" -v h="$half" -v r="$ours_rss" -v mr="$mpg_rss" 'BEGIN{
    printf "%-16s %10.3f %9.0f %9.3f %9.3f %8.2f %8.2f %9.3f %7.2f %5d/%d\n", f, o, s/o, m, ff, m/o, ff/o, h, o/h, r, mr }'
done
echo "(vs_mpg, vs_ff: speed relative to mpg123 -q -t and ffmpeg -threads 1 -f null; >1 means we are faster;"
echo " half_s: --half (half-rate decoding), half_x: how many times faster than full rate;"
echo " rss_kB: peak RSS of melodeck-decode / mpg123)"

# Ogg Vorbis beside ffmpeg: quality 2 and 6 at 44.1 kHz stereo, 5 minutes each.
if command -v oggenc >/dev/null; then
  [[ -f "$data/q2.ogg" ]] || oggenc -Q -q 2 -o "$data/q2.ogg" "$data/src44.wav"
  [[ -f "$data/q6.ogg" ]] || oggenc -Q -q 6 -o "$data/q6.ogg" "$data/src44.wav"
  printf "\n%-16s %10s %9s %9s %8s %9s\n" file ours_s x_rt ffmpeg_s vs_ff rss_kB
  for f in q2.ogg q6.ogg; do
    path="$data/$f"
    read -r ours ours_rss < <(measure "$tool" --null "$path")
    read -r ff ff_rss < <(measure ffmpeg -v error -threads 1 -i "$path" -f null -)
    awk -v f="$f" -v o="$ours" -v s=300 -v ff="$ff" -v r="$ours_rss" -v fr="$ff_rss" 'BEGIN{
      printf "%-16s %10.3f %9.0f %9.3f %8.2f %5d/%d\n", f, o, s/o, ff, ff/o, r, fr }'
  done
  echo "(vs_ff: speed relative to ffmpeg -threads 1 -f null; goal >= 0.8; rss_kB: ours / ffmpeg)"
else
  echo "decode_bench: oggenc is not installed, Ogg Vorbis skipped"
fi

# FLAC beside flac -d and ffmpeg: 16-bit CD and 24-bit 96 kHz, 5 minutes each.
if ! command -v flac >/dev/null; then
  echo "decode_bench: flac is not installed, FLAC skipped"
  exit 0
fi
[[ -f "$data/src96.wav" ]] || sox -n -r 96000 -c 2 -b 24 "$data/src96.wav" synth 300 sine 100-20000 pinknoise tremolo 5 40 gain -9 2>/dev/null
[[ -f "$data/cd16.flac" ]] || flac -s -f -5 -o "$data/cd16.flac" "$data/src44.wav"
[[ -f "$data/hires24_96.flac" ]] || flac -s -f -5 -o "$data/hires24_96.flac" "$data/src96.wav"
printf "\n%-16s %10s %9s %9s %9s %8s %8s %9s\n" file ours_s x_rt flac_s ffmpeg_s vs_flac vs_ff rss_kB
for f in cd16.flac hires24_96.flac; do
  path="$data/$f"
  read -r ours ours_rss < <(measure "$tool" --null "$path")
  read -r fl fl_rss < <(measure flac -s -d -c "$path")
  read -r ff _ < <(measure ffmpeg -v error -threads 1 -i "$path" -f null -)
  awk -v f="$f" -v o="$ours" -v s=300 -v fl="$fl" -v ff="$ff" -v r="$ours_rss" -v fr="$fl_rss" 'BEGIN{
    printf "%-16s %10.3f %9.0f %9.3f %9.3f %8.2f %8.2f %5d/%d\n", f, o, s/o, fl, ff, fl/o, ff/o, r, fr }'
done
echo "(vs_flac, vs_ff: speed relative to flac -d -c and ffmpeg -threads 1 -f null; >1 means we are faster;"
echo " rss_kB: peak RSS of melodeck-decode / flac; goal: vs_flac >= 1)"
