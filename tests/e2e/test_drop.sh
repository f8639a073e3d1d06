#!/usr/bin/env bash
# Files dropped from another program onto the built program under Xvfb, by
# the window system's own drag protocol (XDND): a small client stands in for
# the file manager at the end of its drag. (A drag driven by xdotool from a
# Qt window reaches the label too, but under Xvfb the file list never comes
# across from such a source, so the test speaks the protocol itself.) A drop
# on the open button is refused by the drag; on the single file's name, a
# file from a source that only moves gets the program's message, text is
# ignored, and an audio file that may be copied opens as the single file. A
# source that only moves is answered with no action (so it keeps its file)
# before the message.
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
pid=$E2E_PID
main=$(e2e_window "$pid" '^ミヴォラ$')
e2e_wait_size "$main" 457 167 "the main window to unroll"
e2e_expect "$pid" 60 "cmdOPEN=enabled=true" "lblADD=name="

# Drops a file on the middle of a control of the main window:
# drop_on NAME [CLIENT-OPTION...] FILE. Prints what the program answered.
drop_on() {
    local name=$1 place
    shift
    place=$(e2e_locate "$pid" "$name" "$name") || exit 1
    "$dropper" "${@:1:$#-1}" "$main" "${place% *}" "${place#* }" "${!#}" 2>"$E2E_WORK/dropper.log" ||
        e2e_fail "the drop was not answered: $(cat "$E2E_WORK/dropper.log")"
}
file="$E2E_WORK/dropped.wav"

result=$(drop_on cmdOPEN "$file")
[ "$result" = "refused" ] || e2e_fail "a drop on cmdOPEN was taken: '$result'"

result=$(drop_on lblADD --text "$file")
[ "$result" = "dropped copy" ] || e2e_fail "the label did not take the text: '$result'"
e2e_no_box "$pid" "a text drop showed a message"
e2e_expect "$pid" 30 "lblADD=name="

result=$(drop_on lblADD --move-only "$file")
[ "$result" = "no action" ] || e2e_fail "a move-only drop was not answered with no action: '$result'"
e2e_answer "$pid" "エラー！　Drag&Drop" OK
e2e_expect "$pid" 30 "lblADD=name="

result=$(drop_on lblADD "$file")
[ "$result" = "dropped copy" ] || e2e_fail "the drop was not taken as a copy: '$result'"
e2e_expect "$pid" 30 "lblADD=name=dropped.wav" "lblDSKm_0=name=00：01"

e2e_quit "$pid"
echo "1 passed, 0 failed"
