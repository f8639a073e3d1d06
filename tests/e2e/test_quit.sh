#!/usr/bin/env bash
# The built program under Xvfb, as a new user would end it: the volume title
# is changed through the input dialog, and the quit button (and, in further
# runs, SIGTERM as a desktop sends it at logout, SIGHUP as a closed terminal
# sends it, and the display going away) ends the program with the new title
# in the disk file and no play file left beside the program. A signal that
# meets a disk damaged behind the program's back ends it all the same,
# asking nothing; the title is kept in the recovery file, which the next
# start names.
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
make_disk() {
    rm -f "$disk"
    "$tool" create "$disk" --title "OLD" >/dev/null
    "$tool" add "$disk" "$E2E_WORK/a.wav" --title "one" --seconds 1 >/dev/null
}
make_disk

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

start_and_retitle "HANGUP TITLE"
kill -HUP "$E2E_PID"
e2e_wait_exit "$E2E_PID" "SIGHUP"
[ "$(volume_title)" = "HANGUP TITLE" ] || e2e_fail "SIGHUP lost the new title: $(volume_title)"
[ ! -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "SIGHUP left the play file behind"

# The disk's header is damaged behind the program's back: the write-back
# fails, and nobody is asked.
start_and_retitle "KEPT TITLE"
printf 'X' | dd of="$disk" bs=1 count=1 conv=notrunc status=none
kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID" "SIGTERM on a damaged disk"
grep -q "KEPT TITLE" "$E2E_WORK/app/dsk.rcv" || e2e_fail "the title was not kept in the recovery file"
[ ! -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "SIGTERM left the play file behind"
e2e_start
e2e_answer "$E2E_PID" "前回の終了時に、ディスクファイルへ書き込めなかった変更があります" OK
[ ! -e "$E2E_WORK/app/dsk.rcv" ] || e2e_fail "the recovery file keeps its name after it was named"
ls "$E2E_WORK"/app/mivola-recovery-*.txt >/dev/null || e2e_fail "the recovery file is gone"
e2e_quit "$E2E_PID"

# The display goes away: Qt ends the program, which writes what is pending
# on its way out.
make_disk
start_and_retitle "NO DISPLAY"
kill "$E2E_XVFB"
e2e_wait_for 30 "the program to end without its display" e2e_ended "$E2E_PID"
[ "$(volume_title)" = "NO DISPLAY" ] || e2e_fail "the lost display lost the new title: $(volume_title)"
[ ! -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "the lost display left the play file behind"
echo "1 passed, 0 failed"
