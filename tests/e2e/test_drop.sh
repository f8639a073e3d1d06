#!/usr/bin/env bash
# Files dropped from another program onto the built program under Xvfb, by
# the window system's own drag protocol (XDND): a small client stands in for
# the file manager at the end of its drag. (A drag driven by xdotool from a
# Qt window reaches the label too, but under Xvfb the file list never comes
# across from such a source, so the test speaks the protocol itself.) A drop
# on the open button is refused by the drag; on the single file's name, a
# file from a source that only moves gets the program's message, text is
# ignored, and an audio file that may be copied opens as the single file.
#
#   test_drop.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
dropper="$(dirname "$1")/mivola-xdnd-drop"
[ -x "$dropper" ] || { echo "FAIL: no drop client at $dropper (built with the tests)" >&2; exit 1; }
e2e_setup "$1"
e2e_a11y_setup

e2e_wave "$E2E_WORK/dropped.wav" 4000

e2e_start
main=$(e2e_window "$E2E_PID" '^ミヴォラ$' 20) || e2e_fail "the main window did not appear"
e2e_wait_size "$main" 457 167 20 || e2e_fail "the main window did not unroll: $(e2e_size "$main")"
e2e_expect "$E2E_PID" 30 "cmdOPEN=enabled=true" "lblADD=name="

# Drops a file on the point (x, y) of the main window's client area:
# drop_at X Y [CLIENT-OPTION...] FILE. Prints what the program answered.
drop_at() {
    local x=$1 y=$2 place
    shift 2
    local file=${!#}
    place=$(e2e_place "$main")
    "$dropper" "${@:1:$#-1}" "$main" $(( ${place% *} + x )) $(( ${place#* } + y )) "$file" 2>"$E2E_WORK/dropper.log" ||
        e2e_fail "the drop was not answered: $(cat "$E2E_WORK/dropper.log")"
}
# The message box of the program, beside the main window and its crest.
message_box() {
    local w
    for _ in $(seq 50); do
        for w in $(xdotool search --onlyvisible --pid "$E2E_PID" --name '^ミヴォラ$' 2>/dev/null); do
            [ "$w" != "$main" ] && [ "$(e2e_size "$w")" != "461 49" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
file="$E2E_WORK/dropped.wav"

result=$(drop_at 100 48 "$file")   # cmdOPEN
[ "$result" = "refused" ] || e2e_fail "a drop on cmdOPEN was taken: '$result'"

result=$(drop_at 176 28 --text "$file")   # lblADD
[ "$result" = "dropped copy" ] || e2e_fail "the label did not take the text: '$result'"
sleep 0.5
message_box >/dev/null && e2e_fail "a text drop showed a message"
e2e_expect "$E2E_PID" 5 "lblADD=name="

result=$(drop_at 176 28 --move-only "$file")
[ "$result" = "dropped move" ] || e2e_fail "the label did not take the move: '$result'"
box=$(message_box) || e2e_fail "a move-only drop showed no message"
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 50); do message_box >/dev/null || break; done
e2e_expect "$E2E_PID" 5 "lblADD=name="

result=$(drop_at 176 28 "$file")
[ "$result" = "dropped copy" ] || e2e_fail "the drop was not taken as a copy: '$result'"
e2e_expect "$E2E_PID" 10 "lblADD=name=dropped.wav" "lblDSKm_0=name=00：01"

e2e_click "$main" 396 124   # cmdEND
for _ in $(seq 150); do kill -0 "$E2E_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "the quit button did not end the program"
wait "$E2E_PID" || e2e_fail "the program ended with status $?"
echo "1 passed, 0 failed"
