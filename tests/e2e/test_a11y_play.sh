#!/usr/bin/env bash
# The built program under Xvfb, driven with the mouse as a user drives it and
# read back as a screen reader reads it: pressing row 2 makes its track the
# play file; pressing the disc plays it, and while it plays the open button
# is disabled; pressing the disc again stops it and enables the open button.
# Pressing AUTO switches the mode on, and the button seen at its place then
# says so ("解除／リピート"); pressing it again switches it off.
#
#   test_a11y_play.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
e2e_setup "$1"
e2e_a11y_setup

e2e_demo_disk
disk=$E2E_DEMO
"$tool" extract "$disk" 1 -o "$E2E_WORK/track1" >/dev/null
"$tool" extract "$disk" 2 -o "$E2E_WORK/track2" >/dev/null
playfile="$E2E_WORK/app/dsk.pfn"

e2e_start "$disk"
pid=$E2E_PID
e2e_wait_app "$pid"
e2e_expect "$pid" 60 "lblVOL_1=name=demo.dsk" "lblDSKt_2=name=荒城の月  " "cmdOPEN=enabled=true" \
    "cmdAUTO=name=AUTO／リピート"
e2e_wait_for 30 "the play file to hold track 1 after opening" cmp -s "$playfile" "$E2E_WORK/track1"

e2e_press "$pid" lblDSKt_2
e2e_wait_for 30 "pressing row 2 to make its track the play file" cmp -s "$playfile" "$E2E_WORK/track2"
# The selection disables the window while it copies the track.
e2e_expect "$pid" 30 "cmdOPEN=enabled=true"

e2e_press "$pid" imgMIV
e2e_expect "$pid" 30 "cmdOPEN=enabled=false"

# Track 2 plays for 18 s; the open button comes back long before that only
# because the second press stopped it.
e2e_press "$pid" imgMIV
e2e_expect "$pid" 8 "cmdOPEN=enabled=true"
cmp -s "$playfile" "$E2E_WORK/track2" || e2e_fail "stopping changed the play file"

e2e_press "$pid" cmdAUTO
e2e_expect "$pid" 30 "cmdAUTO=name=解除／リピート" "cmdAUTO=description=解除／リピート" "cmdOPEN=enabled=true"
e2e_press "$pid" cmdAUTO
e2e_expect "$pid" 30 "cmdAUTO=name=AUTO／リピート" "cmdAUTO=description=AUTO／リピート"
echo "1 passed, 0 failed"
