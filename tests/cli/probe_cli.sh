#!/usr/bin/env bash
# mivola-disk probe and tag, end to end: files made here byte by byte (and by
# lame, sox and ffmpeg when they are installed), their JSON lines, the exit
# codes, and the bytes of files whose tags were written.
set -uo pipefail
tool=$(realpath "${1:?path to mivola-disk}") || exit 1
[ -x "$tool" ] || { echo "no tool at $1" >&2; exit 1; }

. "$(dirname "$0")/disk_fixtures.bash"
enter_scratch_folder

# expect FILE TEXT: the file's JSON object holds TEXT.
expect() {
  local out
  out=$("$tool" probe --json "$1") || fail "probe $1 exited $?"
  if grep -qF -- "$2" <<< "$out"; then passes=$((passes + 1)); else fail "$1: expected $2 in: $out"; fi
}

# 16-bit stereo at 44.1 kHz, ten seconds of silence.
wave 44100 16 2 1764000 > ten.wav
expect ten.wav '"kind": 10, "type_code": 10, "size": 1764044, "seconds": 10, "media": [44, 8, 2], "check_byte": 82'

{ printf '\xff\xfb\x90\x64'; zeros 999996; } > million.mp3
expect million.mp3 '"kind": 50, "type_code": 52, "size": 1000000, "seconds": 62, "media": [44, 64, 1]'
expect million.mp3 '"source_name": "million.mp3", "midi_name": null, "tag": null, "error": null'

{ printf '\xff\xf3\x90\xc4'; zeros 99996; } > mpeg2.mp3
expect mpeg2.mp3 '"type_code": 57, "size": 100000, "seconds": 10, "media": [22, 40, 3]'

{ printf '\xff\xfb\x90\x64'; zeros 15996; tag_record Title Artist 17; } > tagged.mp3
expect tagged.mp3 '"kind": 60, "type_code": 62, "size": 16128, "seconds": 1'
expect tagged.mp3 '"title": "Title", "artist": "Artist"'
expect tagged.mp3 '"tag": {"title": "Title", "artist": "Artist", "album": "", "year": "", "comment": "", "genre": 17}'

{ printf 'MThd\x00\x00\x00\x06\x00\x01\x01\x2c\x01\xe0MTrk\x00\x00\x00\x0d'
  printf '\x00\xff\x03\x05Piano\x00\xff\x2f\x00'; } > tracks.mid
expect tracks.mid '"kind": 30, "type_code": 31, "size": 35, "seconds": 0, "media": [255, 1, 224]'
expect tracks.mid '"midi_name": "Piano"'

{ printf 'MZ'; zeros 500; } > program.exe
expect program.exe '"kind": 30, "type_code": 30, "size": 502, "seconds": 0, "media": [0, 0, 0]'

# An ID3v2 tag in front: probed from the frame after it; the check byte is the "I".
{ printf 'ID3\x04\x00\x00\x00\x00\x00\x00\xff\xfb\x90\x64'; zeros 2000; } > id3v2.mp3
expect id3v2.mp3 '"kind": 50, "type_code": 52, "size": 2014, "seconds": 0, "media": [44, 64, 1], "check_byte": 73'
expect id3v2.mp3 '"error": null'
# A tag with no frame after it is still no audio, and says nothing.
{ printf 'ID3\x04\x00\x00\x00\x00\x00\x00'; zeros 2000; } > id3v2-only.mp3
expect id3v2-only.mp3 '"kind": 0, "type_code": 0'
expect id3v2-only.mp3 '"error": null'

{ printf '\xff\xc3\x90\x64'; zeros 500; } > nosync.mp3
expect nosync.mp3 '"error": "MPEG Audio ファイルではありません！　　　C"'

# Unreadable files are shown with the probe's message and make the exit code 1;
# every file on the line is still shown.
{ printf '\xff\xfb\x90\x64'; zeros 50; } > short.mp3
out=$("$tool" probe --json short.mp3 missing.mp3 ten.wav)
[ $? -eq 1 ] || fail "probe of an unreadable file should exit 1"
grep -qF '"error": "-73-0-1001 Read position before the start of the file"' <<< "$out" || fail "short.mp3: $out"
grep -qF '"path": "missing.mp3"' <<< "$out" && grep -qF '"error": "1-0-2 ' <<< "$out" || fail "missing.mp3: $out"
grep -qF '"path": "ten.wav"' <<< "$out" || fail "ten.wav not shown after failures"
if command -v python3 > /dev/null; then
  python3 -m json.tool <<< "$out" > /dev/null || fail "probe --json is not JSON: $out"
fi
"$tool" probe ten.wav | grep -qF 'ten.wav: RIFF WAVE, type 10' || fail "text line of ten.wav"
"$tool" probe > /dev/null 2>&1 && fail "probe without a file should fail"

# tag: an overwrite keeps every byte but the tag's; an addition adds exactly 128.
cp tagged.mp3 edit.mp3
"$tool" tag edit.mp3 --album "アルバム" --year 2024 --genre Anime > /dev/null || fail "tag edit exited $?"
cmp -s -n 16000 edit.mp3 tagged.mp3 || fail "tag edit touched the audio"
[ "$(stat -c %s edit.mp3)" -eq 16128 ] || fail "tag edit changed the length"
expect edit.mp3 '"tag": {"title": "Title", "artist": "Artist", "album": "アルバム", "year": "2024", "comment": "", "genre": 145}'

cp million.mp3 plain.mp3
"$tool" tag plain.mp3 --title New > /dev/null 2>&1 && fail "tag without --add on an untagged file should fail"
cmp -s plain.mp3 million.mp3 || fail "a refused tag changed the file"
"$tool" tag plain.mp3 --title New --add > /dev/null || fail "tag --add exited $?"
[ "$(stat -c %s plain.mp3)" -eq 1000128 ] || fail "tag --add did not add exactly 128 bytes"
cmp -s -n 1000000 plain.mp3 million.mp3 || fail "tag --add touched the audio"
expect plain.mp3 '"kind": 60, "type_code": 62, "size": 1000128, "seconds": 62'
expect plain.mp3 '"tag": {"title": "New", "artist": "", "album": "", "year": "", "comment": "", "genre": 255}'

cp tagged.mp3 refuse.mp3
for args in "--year 12345" "--year 19a9" "--title 0123456789012345678901234567890" "--genre 149" \
  "--genre Nothing" "--bogus"; do
  # shellcheck disable=SC2086
  "$tool" tag refuse.mp3 $args > /dev/null 2>&1
  [ $? -eq 1 ] || fail "tag $args should exit 1"
done
"$tool" tag refuse.mp3 --title "あいうえおかきくけこさしすせそた" > /dev/null 2>&1 && fail "a 32-byte title was taken"
"$tool" tag ten.wav --title X --add > /dev/null 2>&1 && fail "a WAVE file was tagged"
cmp -s refuse.mp3 tagged.mp3 || fail "a refused tag changed the file"
wave 44100 16 2 1764000 | cmp -s - ten.wav || fail "a refused tag changed the WAVE file"

# Files of the common encoders, when they are here.
if command -v lame > /dev/null; then
  lame --quiet -b 128 ten.wav lame.mp3 && expect lame.mp3 '"type_code": 52'
  expect lame.mp3 '"seconds": 10, "media": [44, 64, 1]'
  lame --quiet -b 128 --id3v1-only --tt Song --ta Singer --tg Rock ten.wav lametag.mp3
  expect lametag.mp3 '"tag": {"title": "Song", "artist": "Singer", "album": "", "year": "", "comment": "", "genre": 17}'
  lame --quiet -m m -b 80 --resample 22.05 ten.wav lame22.mp3 && expect lame22.mp3 '"type_code": 57'
  expect lame22.mp3 '"seconds": 10, "media": [22, 40, 3]'
fi
if command -v sox > /dev/null; then
  sox -n -r 22050 -b 8 -c 1 sox.wav synth 3 sine 440 && expect sox.wav '"seconds": 3, "media": [22, 4, 1]'
  sox -n -r 44100 -b 16 -c 2 sox.aiff synth 1 sine 440 && expect sox.aiff '"kind": 70, "type_code": 70'
fi
if command -v ffmpeg > /dev/null; then
  ffmpeg -v error -i ten.wav -c:a mp2 -b:a 192k ff.mp2 && expect ff.mp2 '"type_code": 51'
  expect ff.mp2 '"seconds": 10, "media": [44, 96, 0]'
  ffmpeg -v error -i ten.wav -c:a libmp3lame -b:a 128k -f wav ffriff.wav && expect ffriff.wav '"kind": 40, "type_code": 42'
  expect ffriff.wav '"seconds": 10, "media": [44, 64, 1]'
fi

finish
