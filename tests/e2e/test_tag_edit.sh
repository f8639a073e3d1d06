#!/usr/bin/env bash
# The built program under Xvfb, used as a user uses it: it opens an MP3 as
# encoders and taggers write them, an ID3v2 tag in front and an ID3v1 tag at
# the end, named on its command line; a left click on the file's picture opens the file
# information window, tall with the tag; "編集" unlocks the fields, a Japanese
# title is typed over the old one and "更新" writes it, answering the two
# questions with OK. The tool then reads the title back from the file, whose
# other bytes (the ID3v2 tag and the audio) are unchanged. A second run is
# ended by SIGTERM with an edit in hand: it ends without asking, and the
# edit is not written.
#
#   test_tag_edit.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
command -v lame >/dev/null || { echo "SKIP: lame is not installed (scripts/install-deps)" >&2; exit 77; }
e2e_setup "$1"
e2e_a11y_setup

# Two seconds of a quiet 16-bit mono tone at 44.1 kHz, made into an MP3 with
# lame's usual tags: ID3v2 in front, ID3v1 at the end.
n=$((44100 * 2 * 2))
{
    printf 'RIFF'; e2e_le32 $((36 + n))
    printf 'WAVEfmt '; e2e_le32 16
    printf '\x01\x00\x01\x00'; e2e_le32 44100; e2e_le32 88200; printf '\x02\x00\x10\x00'
    printf 'data'; e2e_le32 "$n"
    head -c "$n" /dev/urandom | tr '\0-\377' '\000-\007'
} >"$E2E_WORK/tone.wav"
song="$E2E_WORK/song.mp3"
lame --quiet -b 64 --tt Old --ta Singer --tn 3 "$E2E_WORK/tone.wav" "$song"
[ "$(head -c 3 "$song")" = ID3 ] || e2e_fail "the fixture has no ID3v2 tag"
"$tool" probe --json "$song" | grep -q '"title": "Old"' || e2e_fail "the fixture has no ID3v1 tag"
cp "$song" "$E2E_WORK/before.mp3"
length=$(stat -c %s "$song")

e2e_start "$song"
pid=$E2E_PID
main=$(e2e_window "$pid" '^ミヴォラ$')
e2e_wait_size "$main" 457 167 "the main window to open"
# The picture opens the information window only once the file is open,
# which is after the window has become enabled; the file's name in its row
# says it is.
e2e_expect "$pid" 60 "lblADD=name=song.mp3"

e2e_press "$pid" imgFILE
info_title='^ファイル情報 \* song\.mp3$'
info=$(e2e_window "$pid" "$info_title")
e2e_wait_size "$info" 263 287 "the information window to be tall with the tag"

# 編集 unlocks the fields and gives the title field the keys.
e2e_press_in "$pid" "$info_title" 編集
e2e_wait_for 30 "the title field to take the keys" e2e_focus_ends_with "$pid" "Old"
xdotool key ctrl+a BackSpace
e2e_type "$pid" "春の日本語"
e2e_press_in "$pid" "$info_title" 更新
e2e_answer "$pid" "設定を更新します" OK
e2e_answer "$pid" "ID3-TAG 更新完了" OK

json=$("$tool" probe --json "$song")
grep -q '"title": "春の日本語", "artist": "Singer"' <<<"$json" || e2e_fail "the tag was not written: $json"
[ "$(stat -c %s "$song")" -eq "$length" ] || e2e_fail "the file changed its length"
cmp -s -n $((length - 128)) "$song" "$E2E_WORK/before.mp3" || e2e_fail "bytes before the ID3v1 tag changed"
# The ID3v1.1 track number the user did not touch is still there.
[ "$(tail -c 2 "$song" | head -c 1 | od -An -tu1 | tr -d ' ')" = 3 ] || e2e_fail "the track number was lost"

e2e_press_in "$pid" "$info_title" 閉じる
info_closed() { ! xdotool search --all --onlyvisible --pid "$pid" --name '^ファイル情報' >/dev/null 2>&1; }
e2e_wait_for 30 "the information window to close" info_closed
e2e_quit "$pid"

# Ended by a signal while the tag editor has an edit in hand: nobody is
# asked "設定をキャンセルします！", the program ends, and nothing is written.
e2e_start "$song"
pid=$E2E_PID
e2e_expect "$pid" 60 "lblADD=name=song.mp3"
e2e_press "$pid" imgFILE
info=$(e2e_window "$pid" "$info_title")
e2e_press_in "$pid" "$info_title" 編集
e2e_wait_for 30 "the title field to take the keys" e2e_focus_ends_with "$pid" "春の日本語"
xdotool key ctrl+a BackSpace
e2e_type "$pid" "Lost"
kill -TERM "$pid"
e2e_wait_exit "$pid" "SIGTERM with the tag editor in edit mode"
json=$("$tool" probe --json "$song")
grep -q '"title": "春の日本語"' <<<"$json" || e2e_fail "the unfinished edit reached the file: $json"
echo "1 passed, 0 failed"
