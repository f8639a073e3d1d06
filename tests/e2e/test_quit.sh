#!/usr/bin/env bash
# The built program under Xvfb, as a new user would end it: the volume title
# is changed through the input dialog, and the quit button (and, in a second
# run, SIGTERM as a desktop sends it at logout) ends the program with the
# new title in the disk file and no play file left beside the program.
#
#   test_quit.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
e2e_setup "$1"

e2e_wave "$E2E_WORK/a.wav" 4000
disk="$E2E_WORK/quit.dsk"
"$tool" create "$disk" --title "OLD" >/dev/null
"$tool" add "$disk" "$E2E_WORK/a.wav" --title "one" --seconds 1 >/dev/null

volume_title() { "$tool" info "$disk" | sed -n 's/^volume title  //p'; }

# Starts the program on the disk and changes the volume title to $1 as a
# user does: the other button on the title, OK to the note, the new title
# typed into the input dialog and confirmed. Sets main to the main window.
start_and_retitle() {
    e2e_start "$disk"
    main=$(e2e_window "$E2E_PID" '^ミヴォラ$' 20) || e2e_fail "the main window did not appear"
    e2e_wait_size "$main" 457 386 20 || e2e_fail "the disk list was not shown: $(e2e_size "$main")"
    for _ in $(seq 50); do [ -e "$E2E_WORK/app/dsk.pfn" ] && break; sleep 0.1; done
    [ -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "no play file while the disk is open"
    sleep 0.5
    local place x y box w
    place=$(e2e_place "$main")
    x=$(( ${place% *} + 120 )); y=$(( ${place#* } + 180 ))   # lblVOL(0)
    xdotool mousemove "$x" "$y" click 3
    box=""
    for _ in $(seq 50); do
        for w in $(xdotool search --onlyvisible --pid "$E2E_PID" --name '^ミヴォラ$' 2>/dev/null); do
            [ "$w" != "$main" ] && box=$w
        done
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || e2e_fail "the volume title's note did not come"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    local dialog
    dialog=$(e2e_window "$E2E_PID" 'ボリューム' 10) || e2e_fail "the input dialog did not come"
    xdotool windowfocus --sync "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    e2e_click "$dialog" 380 24   # cmdRENEW
    e2e_window "$E2E_PID" '＜更新＞' 10 >/dev/null || e2e_fail "the caption does not show the pending change"
}

ended() {
    for _ in $(seq 150); do kill -0 "$E2E_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$E2E_PID" 2>/dev/null && return 1
    wait "$E2E_PID"
}

start_and_retitle "NEW TITLE"
[ "$(volume_title)" = "OLD" ] || e2e_fail "the title reached the file before the end: $(volume_title)"
e2e_click "$main" 396 124   # cmdEND
ended || e2e_fail "the quit button did not end the program"
[ "$(volume_title)" = "NEW TITLE" ] || e2e_fail "the new title was lost: $(volume_title)"
[ ! -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "the play file was left behind"

start_and_retitle "SIGNAL TITLE"
kill -TERM "$E2E_PID"
ended || e2e_fail "SIGTERM did not end the program"
[ "$(volume_title)" = "SIGNAL TITLE" ] || e2e_fail "SIGTERM lost the new title: $(volume_title)"
[ ! -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "SIGTERM left the play file behind"
echo "1 passed, 0 failed"
