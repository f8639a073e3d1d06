#!/usr/bin/env bash
# Builds the demo disk from the audio that mivola-demo-audio writes, with our
# own mivola-disk, and puts it in place only when it is complete.
#
#   make-demo.sh <mivola-demo-audio> <mivola-disk> <out.dsk>
set -euo pipefail
gen=$1 tool=$2 out=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/mivola-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$gen" "$work" >"$work/list"
disk="$work/demo.dsk"
"$tool" create "$disk" --title "ミヴォラ　デモディスク" >/dev/null
while read -r file seconds; do
    case $file in
    sakura.wav) "$tool" add "$disk" "$work/$file" --title "さくらさくら" --artist "ミヴォラ合奏団" --seconds "$seconds" ;;
    kojo.mid) "$tool" add "$disk" "$work/$file" --title "荒城の月" --artist "ミヴォラ電子楽団" --seconds "$seconds" ;;
    hotaru.mp3) "$tool" add "$disk" "$work/$file" --title "蛍の光" --artist "ミヴォラ合奏団" --tag --seconds "$seconds" ;;
    esac >/dev/null
done <"$work/list"
"$tool" verify "$disk" >/dev/null
mkdir -p "$(dirname "$out")"
mv -f "$disk" "$out"
