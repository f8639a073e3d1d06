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
e2e_a11y_setup

e2e_wave "$E2E_WORK/a.wav" 4000
disk="$E2E_WORK/quit.dsk"
"$tool" create "$disk" --title "OLD" >/dev/null
"$tool" add "$disk" "$E2E_WORK/a.wav" --title "one" --seconds 1 >/dev/null

volume_title() { "$tool" info "$disk" | sed -n 's/^volume title  //p'; }

# Starts the program on the disk and changes the volume title to $1 as a
# user does: the other button on the title, OK to the note, the new title
# typed into the input dialog and confirmed.
start_and_retitle() {
    e2e_start "$disk"
    local main
    main=$(e2e_window "$E2E_PID" '^ミヴォラ$')
    e2e_wait_size "$main" 457 386 "the disk list to be shown"
    e2e_wait_for 30 "a play file while the disk is open" test -e "$E2E_WORK/app/dsk.pfn"
    e2e_press "$E2E_PID" lblVOL_0 3
    e2e_answer "$E2E_PID" "ボリューム（タイトル）を変更します" OK
    e2e_wait_focus 'ボリューム'
    xdotool key ctrl+a
    e2e_type "$E2E_PID" "$1"
    e2e_press_in "$E2E_PID" 'ボリューム' 更新
    e2e_window "$E2E_PID" '＜更新＞' >/dev/null
}

start_and_retitle "NEW TITLE"
[ "$(volume_title)" = "OLD" ] || e2e_fail "the title reached the file before the end: $(volume_title)"
e2e_quit "$E2E_PID"
[ "$(volume_title)" = "NEW TITLE" ] || e2e_fail "the new title was lost: $(volume_title)"
[ ! -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "the play file was left behind"

start_and_retitle "SIGNAL TITLE"
kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID" "SIGTERM"
[ "$(volume_title)" = "SIGNAL TITLE" ] || e2e_fail "SIGTERM lost the new title: $(volume_title)"
[ ! -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "SIGTERM left the play file behind"
echo "1 passed, 0 failed"
