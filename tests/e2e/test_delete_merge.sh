#!/usr/bin/env bash
# The built program under Xvfb, driven as a user drives it: with the edit
# panel open, row 2 of a three-track disk is chosen and deleted (削除, OK,
# OK); then a two-track disk is chosen in the open dialog, the close question
# is answered with Cancel, the merge and counts questions with OK. The disk
# file is read back with the command-line tool after each step and every
# track's bytes are compared.
#
#   test_delete_merge.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
e2e_setup "$1"

i=0
for name in a b c d e; do
    i=$((i + 1))
    e2e_wave "$E2E_WORK/$name.wav" $((1500 + 500 * i)) $((100 + 10 * i))
done
make_disk() {
    local disk=$1 n
    shift
    "$tool" create "$disk" --title "T" >/dev/null
    for n in "$@"; do "$tool" add "$disk" "$E2E_WORK/$n.wav" --title "$n" --seconds 1 >/dev/null; done
}
base="$E2E_WORK/base.dsk"
added="$E2E_WORK/added.dsk"
make_disk "$base" a b c
make_disk "$added" d e

# The disk holds exactly these files, in this play order.
expect_tracks() {
    local n=$# order=0 name json
    json=$("$tool" info --json "$base") || e2e_fail "the disk does not read back: $json"
    grep -q "\"track_count\": $n," <<<"$json" || e2e_fail "not $n tracks: $json"
    for name in "$@"; do
        order=$((order + 1))
        "$tool" extract "$base" "$order" -o "$E2E_WORK/out.$order" --force >/dev/null ||
            e2e_fail "track $order does not extract"
        cmp -s "$E2E_WORK/out.$order" "$E2E_WORK/$name.wav" || e2e_fail "track $order is not $name.wav"
    done
}

# The window of the program that waits for the user, waiting up to 20 s: a
# message box (titled as the main window) or, with "dialog", the open dialog
# (titled otherwise). The main window, the edit panel, the crest ("mivola")
# and the working window (300 x 64) are not it.
box() {
    local w name
    for _ in $(seq 200); do
        for w in $(xdotool search --all --onlyvisible --pid "$E2E_PID" --name '.*' 2>/dev/null); do
            [ "$w" = "$main" ] || [ "$w" = "${panel:-}" ] || [ "$(e2e_size "$w")" = "300 64" ] && continue
            name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
            if [ "${1:-}" = dialog ]; then
                case "$name" in ミヴォラ | 編集 | mivola | "") continue ;; esac
            else
                [ "$name" = ミヴォラ ] || continue
            fi
            echo "$w"
            return 0
        done
        sleep 0.1
    done
    return 1
}
shown() { xdotool search --all --onlyvisible --pid "$E2E_PID" --name '.*' 2>/dev/null | grep -qx "$1"; }
# Answers the next message box: clicks it to take the focus, runs the
# xdotool command given, and waits until the box has gone.
answer() {
    local w
    w=$(box) || e2e_fail "no box came to answer with: $*"
    # No window manager gives it the focus: a click on an empty corner does.
    sleep 0.3
    e2e_click "$w" 4 4
    sleep 0.2
    xdotool "$@"
    for _ in $(seq 100); do
        shown "$w" || return 0
        sleep 0.1
    done
    e2e_fail "the box did not go away after: $*"
}
wait_play_file() {
    for _ in $(seq 100); do cmp -s "$E2E_WORK/app/dsk.pfn" "$1" && return 0; sleep 0.1; done
    e2e_fail "the play file does not hold $(basename "$1")"
}

e2e_start "$base"
main=$(e2e_window "$E2E_PID" '^ミヴォラ$' 20) || e2e_fail "the main window did not appear"
wait_play_file "$E2E_WORK/a.wav"
e2e_click "$main" 396 84   # cmdEDIT
panel=$(e2e_window "$E2E_PID" '^編集$' 10) || e2e_fail "the edit panel did not open"
e2e_click "$main" 128 232  # row 2
wait_play_file "$E2E_WORK/b.wav"

e2e_click "$panel" 100 124  # cmdDELETE
answer key Return          # the question
answer key Return          # done
expect_tracks a c
wait_play_file "$E2E_WORK/a.wav"

e2e_click "$main" 368 20   # cmdOPEN
# The open dialog: the file name typed whole, then Enter until it closes
# (the first one may only close the list of completions).
dialog=$(box dialog) || e2e_fail "the open dialog did not come"
sleep 0.3
xdotool type --delay 20 "$added"
for _ in $(seq 10); do
    shown "$dialog" || break
    xdotool key Return
    sleep 0.5
done
shown "$dialog" && e2e_fail "the open dialog did not take the file name"
answer key Escape          # do not close the open disk: Cancel
answer key Return          # add all tracks of the chosen disk
answer key Return          # the counts question
answer key Return          # done
expect_tracks a c d e
wait_play_file "$E2E_WORK/a.wav"

e2e_click "$main" 396 124   # cmdEND
for _ in $(seq 150); do kill -0 "$E2E_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "the quit button did not end the program"
wait "$E2E_PID" || e2e_fail "the program ended with status $?"
echo "1 passed, 0 failed"
