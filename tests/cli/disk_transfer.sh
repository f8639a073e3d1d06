#!/usr/bin/env bash
# export and import end to end: a disk of MP3 (with an ID3v2 tag), WAVE,
# AIFF and MIDI tracks with Japanese texts goes out into a folder and back
# into a new disk unchanged; what cannot be imported is refused with a list
# and leaves no file.
set -uo pipefail
tool=$(realpath "${1:?path to mivola-disk}") || exit 1
. "$(dirname "$0")/disk_fixtures.bash"
for p in lame jq iconv; do
    command -v $p >/dev/null || { echo "SKIP: $p is not installed (scripts/install-deps)" >&2; exit 77; }
done
enter_scratch_folder

be16() { byte $((($1 >> 8) & 255)); byte $(($1 & 255)); }
be32() { be16 $((($1 >> 16) & 65535)); be16 $(($1 & 65535)); }
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# aiff FRAMES: 8-bit mono at 8000 Hz.
aiff() {
    printf 'FORM'; be32 $((4 + 26 + 16 + $1)); printf 'AIFF'
    printf 'COMM'; be32 18; be16 1; be32 "$1"; be16 8; printf '\x40\x0b\xfa\x00\x00\x00\x00\x00\x00\x00'
    printf 'SSND'; be32 $((8 + $1)); be32 0; be32 0; head -c "$1" /dev/zero | tr '\0' '\020'
}
# midi NAME: one track named NAME (CP932), one note of a second.
midi() {
    local name; name=$(sjis "$1")
    printf 'MThd'; be32 6; be16 0; be16 1; be16 480
    printf 'MTrk'; be32 $((${#name} + 20))
    printf '\x00\xff\x03'; byte ${#name}; printf '%s' "$name"
    printf '\x00\xc0\x00\x00\x90\x3c\x40\x87\x40\x80\x3c\x40\x00\xff\x2f\x00'
}
# id3v2 TITLE ARTIST: an ID3v2.4 tag with UTF-8 texts (each under 127 bytes).
id3v2() {
    local t=$1 a=$2
    printf 'ID3\x04\x00\x00'; be32 $((10 + 1 + ${#t} + 10 + 1 + ${#a}))
    printf 'TIT2'; be32 $((1 + ${#t})); printf '\x00\x00\x03%s' "$t"
    printf 'TPE1'; be32 $((1 + ${#a})); printf '\x00\x00\x03%s' "$a"
}
tracks() { "$tool" info "$1" --json | jq -c '[.tracks | sort_by(.order)[] | {order, title, artist, seconds, size, type_code}]'; }

mkdir src
wave 44100 16 1 88200 >tone.wav
lame --quiet -b 64 tone.wav plain.mp3 || { echo "lame failed" >&2; exit 1; }
{ id3v2 "夜明けの歌～序" "山田①"; cat plain.mp3; } >"src/a.mp3"
wave 8000 8 1 16000 90 >"src/b.wav"
aiff 12000 >"src/c.aif"
midi "ﾊﾝｶｸの曲" >"src/d.mid"
# The playlist names the tracks whose files carry no texts, and sets the order.
printf '#EXTM3U\n#EXTINF:1,誰か - 波の音\nb.wav\n%s\n#EXTINF:2,歌手 - 秋\nc.aif\nd.mid\n' a.mp3 >"src/アルバム.m3u8"

run 0 out.txt err.txt -- "$tool" import a.dsk "src/アルバム.m3u8"
check "import names the disk after the playlist" contains out.txt '"アルバム", 4 tracks'
check "the new disk is sound" "$tool" verify a.dsk
want='[{"order":1,"title":"波の音","artist":"誰か","seconds":2,"size":16044,"type_code":10},'
check "texts come from ID3v2, the MIDI name and the playlist" \
    bash -c "'$tool' info a.dsk --json | jq -c '[.tracks[] | {order, title, artist}]' | grep -qF '{\"order\":2,\"title\":\"夜明けの歌～序\",\"artist\":\"山田①\"},{\"order\":3,\"title\":\"秋\",\"artist\":\"歌手\"},{\"order\":4,\"title\":\"ﾊﾝｶｸの曲\",\"artist\":\"\"}'"
check "the WAVE track's entry" bash -c "'$tool' info a.dsk --json | jq -c '[.tracks[] | {order, title, artist, seconds, size, type_code}]' | grep -qF '$want'"

# Out and back in: the same tracks, byte for byte.
mkdir out
run 0 out.txt err.txt -- "$tool" export a.dsk out --playlist
check "export names the files" same <(ls out) <(printf '%s\n' "01 波の音.wav" "02 夜明けの歌～序.mp3" "03 秋.aif" "04 ﾊﾝｶｸの曲.mid" "アルバム.m3u8")
check "the playlist" same "out/アルバム.m3u8" <(printf '#EXTM3U\n#EXTINF:2,誰か - 波の音\n01 波の音.wav\n#EXTINF:%s,山田① - 夜明けの歌～序\n02 夜明けの歌～序.mp3\n#EXTINF:%s,歌手 - 秋\n03 秋.aif\n#EXTINF:%s,ﾊﾝｶｸの曲\n04 ﾊﾝｶｸの曲.mid\n' \
    "$("$tool" info a.dsk --json | jq '.tracks[1].seconds')" "$("$tool" info a.dsk --json | jq '.tracks[2].seconds')" "$("$tool" info a.dsk --json | jq '.tracks[3].seconds')")
run 0 out.txt err.txt -- "$tool" import b.dsk "out/アルバム.m3u8" --json
check "import --json reports the volume title" bash -c "jq -e '.volumeTitle == \"アルバム\" and (.tracks | length) == 4' out.txt >/dev/null"
check "the round trip keeps titles, artists, play times and order" same <(tracks a.dsk) <(tracks b.dsk)
for n in 1 2 3 4; do
    "$tool" extract a.dsk $n -o "a$n.bin" >/dev/null && "$tool" extract b.dsk $n -o "b$n.bin" >/dev/null
    check "track $n keeps its bytes" same "a$n.bin" "b$n.bin"
done
check "an exported track holds the bytes the disk holds" same a1.bin "out/01 波の音.wav"

# A second export is refused without --force, and writes nothing.
cp -a out kept
run 1 out.txt err.txt -- "$tool" export a.dsk out --playlist
check "the refusal lists the files in the way" contains err.txt "02 夜明けの歌～序.mp3: exists"
check "nothing changed" diff -r kept out
run 0 out.txt err.txt -- "$tool" export a.dsk out --playlist --force
rm "out/03 秋.aif" && mkfifo "out/03 秋.aif"
run 1 out.txt err.txt -- "$tool" export a.dsk out --force
check "a FIFO is never replaced" test -p "out/03 秋.aif"
check "the refusal says so" contains err.txt "never replaced"

# --id3v2: the copy starts with an ID3v2.4 tag, then the stored bytes.
mkdir tagged
run 0 out.txt err.txt -- "$tool" export a.dsk tagged --id3v2 --json
check "--json marks the tagged copy" bash -c "jq -e '.files[1].id3v2 and (.files[0].id3v2 | not)' out.txt >/dev/null"
check "the tag is ID3v2.4" bash -c "head -c 4 'tagged/02 夜明けの歌～序.mp3' | cmp -s - <(printf 'ID3\x04')"
check "the stored bytes follow the tag" same <(tail -c "$(stat -c %s a2.bin)" "tagged/02 夜明けの歌～序.mp3") a2.bin
check "other kinds are copied as stored" same "tagged/01 波の音.wav" a1.bin

# Refusals: every source listed, nothing written.
mkdir many
for i in 1 2 3 4 5 6 7 8 9 10 11; do wave 8000 8 1 800 "$i" >"many/$i.wav"; done
printf 'not audio' >"many/5.wav"
wave 8000 8 1 800 >"many/3 歌😀.wav"
ls -A >before.txt
run 1 out.txt err.txt -- "$tool" import n.dsk many
check "the eleventh file is refused" contains err.txt "many/11.wav: one file too many"
check "the unrecognised file is refused" contains err.txt "many/5.wav: not an audio file"
check "the emoji is refused" contains err.txt 'the title "歌😀" holds characters'
check "no file is left behind" same before.txt <(ls -A)
rm "many/11.wav" "many/3.wav"
run 1 out.txt err.txt -- "$tool" import n.dsk many --skip-unrecognised
check "--skip-unrecognised alone still refuses the emoji" contains err.txt "歌😀"
run 0 out.txt err.txt -- "$tool" import n.dsk many --skip-unrecognised --replace-unmappable --title "手作り"
check "knowingly: the file left out is named" contains err.txt "many/5.wav: left out"
check "knowingly: the emoji became ？" bash -c "'$tool' info n.dsk --json | jq -e '.tracks[2].title == \"歌？\" and .volume_title == \"手作り\"' >/dev/null"
run 1 out.txt err.txt -- "$tool" import n.dsk many --skip-unrecognised --replace-unmappable
check "an existing disk is kept without --force" contains err.txt "--force replaces it"
mkdir folder.dsk
run 1 out.txt err.txt -- "$tool" import folder.dsk many --skip-unrecognised --replace-unmappable --force
check "a folder at the disk's path is never replaced" test -d folder.dsk
finish
