#!/usr/bin/env bash
# The built program under Xvfb, used as a user uses it: it opens a tagged MP3
# named on its command line; a left click on the file's picture opens the file
# information window, tall with the tag; "編集" unlocks the fields, a Japanese
# title is typed over the old one and "更新" writes it, answering the two
# questions with Enter. The tool then reads the title back from the file.
#
#   test_tag_edit.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
command -v lame >/dev/null || { echo "SKIP: lame is not installed (scripts/install-deps)" >&2; exit 77; }
e2e_setup "$1"

# Two seconds of a quiet 16-bit mono tone at 44.1 kHz, made into an MP3 with
# an ID3v1 tag.
n=$((44100 * 2 * 2))
{
    printf 'RIFF'; e2e_le32 $((36 + n))
    printf 'WAVEfmt '; e2e_le32 16
    printf '\x01\x00\x01\x00'; e2e_le32 44100; e2e_le32 88200; printf '\x02\x00\x10\x00'
    printf 'data'; e2e_le32 "$n"
    head -c "$n" /dev/urandom | tr '\0-\377' '\000-\007'
} >"$E2E_WORK/tone.wav"
song="$E2E_WORK/song.mp3"
lame --quiet -b 64 --id3v1-only --tt Old --ta Singer "$E2E_WORK/tone.wav" "$song"
"$tool" probe --json "$song" | grep -q '"title": "Old"' || e2e_fail "the fixture has no tag"
length=$(stat -c %s "$song")

e2e_start "$song"
pid=$E2E_PID
main=$(e2e_window "$pid" '^ミヴォラ$' 20) || e2e_fail "the main window did not appear"
e2e_wait_size "$main" 457 167 20 || e2e_fail "the main window did not open: $(e2e_size "$main")"
sleep 1

# The program's visible message box (titled "ミヴォラ" like the main window).
box() {
    xdotool search --all --onlyvisible --pid "$pid" --name '^ミヴォラ$' 2>/dev/null | grep -vx "$main" | head -n1 || true
}
# Waits for a message box and presses Enter (its OK) in it.
answer_ok() {
    local b=""
    for _ in $(seq 100); do
        b=$(box)
        [ -n "$b" ] && break
        sleep 0.1
    done
    [ -n "$b" ] || e2e_fail "no message box came ($1)"
    sleep 0.3
    xdotool key Return
    for _ in $(seq 50); do
        xdotool search --all --onlyvisible --pid "$pid" --name '^ミヴォラ$' 2>/dev/null | grep -qx "$b" || return 0
        sleep 0.1
    done
    e2e_fail "the message box did not close ($1)"
}

e2e_click "$main" 35 20  # imgFILE
info=$(e2e_window "$pid" '^ファイル情報 \* song\.mp3$' 10) || e2e_fail "the information window did not open"
e2e_wait_size "$info" 263 287 10 || e2e_fail "the window is not tall with the tag: $(e2e_size "$info")"

e2e_click "$info" 126 268  # cmdEDIT: 編集
sleep 0.5
e2e_click "$info" 160 161  # the title field
xdotool key ctrl+a BackSpace
e2e_type "春の日本語"
sleep 0.5
e2e_click "$info" 126 268  # cmdEDIT: 更新
answer_ok "設定を更新します"
answer_ok "ID3-TAG 更新完了"

json=$("$tool" probe --json "$song")
grep -q '"title": "春の日本語", "artist": "Singer"' <<<"$json" || e2e_fail "the tag was not written: $json"
[ "$(stat -c %s "$song")" -eq "$length" ] || e2e_fail "the file changed its length"

e2e_click "$info" 212 268  # cmdCLOSE
for _ in $(seq 50); do
    e2e_window "$pid" '^ファイル情報' 0 >/dev/null 2>&1 || break
    sleep 0.1
done
e2e_click "$main" 396 124  # cmdEND
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && e2e_fail "the quit button did not end the program"
wait "$pid" || e2e_fail "the program ended with status $?"
echo "1 passed, 0 failed"
