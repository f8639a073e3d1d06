#!/usr/bin/env bash
# The built program under Xvfb opens the disk named on its command line: the
# window unrolls tall with the list shown, and the play file beside the
# program holds exactly the first track of the play order.
#
#   test_open_disk.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
e2e_setup "$1"
e2e_a11y_setup

e2e_wave "$E2E_WORK/a.wav" 4000 128
e2e_wave "$E2E_WORK/b.wav" 2000 140
disk="$E2E_WORK/テスト.dsk"
"$tool" create "$disk" --title "試験" >/dev/null
"$tool" add "$disk" "$E2E_WORK/a.wav" --title "一" --seconds 1 >/dev/null
"$tool" add "$disk" "$E2E_WORK/b.wav" --title "二" --seconds 1 >/dev/null
"$tool" move "$disk" 2 up >/dev/null
"$tool" extract "$disk" 1 -o "$E2E_WORK/first" >/dev/null
cmp -s "$E2E_WORK/first" "$E2E_WORK/b.wav" || e2e_fail "the moved track is not first"

e2e_start "$disk"
main=$(e2e_window "$E2E_PID" '^ミヴォラ$')
e2e_wait_size "$main" 457 386 "the disk list to be shown"
e2e_wait_for 30 "the play file to hold the first track" cmp -s "$E2E_WORK/app/dsk.pfn" "$E2E_WORK/first"

e2e_quit "$E2E_PID"
echo "1 passed, 0 failed"
