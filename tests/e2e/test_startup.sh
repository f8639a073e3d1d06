#!/usr/bin/env bash
# The built program under Xvfb: it comes up, unrolls to the short window and
# removes a leftover play file; a second copy shows its one message box and
# ends when it is answered, and the first copy goes on unchanged until its
# quit button ends it.
#
#   test_startup.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_setup "$1"

echo "old track" >"$E2E_WORK/app/dsk.pfn"
e2e_start
first=$E2E_PID
main=$(e2e_window "$first" '^ミヴォラ$' 20) || e2e_fail "the main window did not appear"
e2e_wait_size "$main" 457 167 20 || e2e_fail "the main window did not unroll to the short height: $(e2e_size "$main")"
for _ in $(seq 50); do [ -e "$E2E_WORK/app/dsk.pfn" ] || break; sleep 0.1; done
[ ! -e "$E2E_WORK/app/dsk.pfn" ] || e2e_fail "the leftover play file was not removed"

e2e_start
second=$E2E_PID
box=$(e2e_window "$second" '^ミヴォラ$' 20) || e2e_fail "the second copy showed no message"
windows=$(xdotool search --onlyvisible --pid "$second" 2>/dev/null | wc -l)
[ "$windows" -eq 1 ] || e2e_fail "the second copy opened $windows windows"
[ "$(e2e_size "$box")" != "457 167" ] || e2e_fail "the second copy opened a main window"

xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && e2e_fail "the second copy did not end after its message"
wait "$second" || e2e_fail "the second copy ended with status $?"

kill -0 "$first" 2>/dev/null || e2e_fail "the first copy ended"
[ "$(e2e_size "$main")" = "457 167" ] || e2e_fail "the first copy changed: $(e2e_size "$main")"

e2e_click "$main" 396 124   # cmdEND
for _ in $(seq 150); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && e2e_fail "the quit button did not end the program"
wait "$first" || e2e_fail "the program ended with status $?"
echo "1 passed, 0 failed"
