#!/usr/bin/env bash
# The title id3v2 reads from a song: id3v2_title_check.sh SONG TITLE
set -uo pipefail
listing=$(id3v2 -l "$1") || { echo "id3v2 cannot read $1"; exit 1; }
echo "$listing"
grep -q "^Title  : $2 " <<<"$listing"
