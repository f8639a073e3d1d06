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
main=$(e2e_window "$E2E_PID" '^ミヴォラ$' 20) || e2e_fail "the main window did not appear"
e2e_wait_size "$main" 457 386 20 || e2e_fail "the disk list was not shown: $(e2e_size "$main")"
for _ in $(seq 50); do cmp -s "$E2E_WORK/app/dsk.pfn" "$E2E_WORK/first" && break; sleep 0.1; done
cmp -s "$E2E_WORK/app/dsk.pfn" "$E2E_WORK/first" || e2e_fail "the play file does not hold the first track"

e2e_click "$main" 396 124   # cmdEND
for _ in $(seq 150); do kill -0 "$E2E_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "the quit button did not end the program"

wait "$E2E_PID" || e2e_fail "the program ended with status $?"
echo "1 passed, 0 failed"
