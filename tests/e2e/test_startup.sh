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
e2e_a11y_setup

echo "old track" >"$E2E_WORK/app/dsk.pfn"
e2e_start
first=$E2E_PID
main=$(e2e_window "$first" '^ミヴォラ$')
e2e_wait_size "$main" 457 167 "the main window to unroll to the short height"
e2e_wait_for 30 "the leftover play file to be removed" test ! -e "$E2E_WORK/app/dsk.pfn"

e2e_start
second=$E2E_PID
e2e_wait_box "$second" "「 Mivola ミヴォラ」は既に起動しています！"
box=$(e2e_window "$second" '^ミヴォラ$')
windows=$(e2e_windows "$second" | wc -l)
[ "$windows" -eq 1 ] || e2e_fail "the second copy opened $windows windows"
[ "$(e2e_size "$box")" != "457 167" ] || e2e_fail "the second copy opened a main window"

e2e_answer "$second" "は既に起動しています" OK
e2e_wait_exit "$second" "its message was answered"

e2e_ended "$first" 2>/dev/null && e2e_fail "the first copy ended"
[ "$(e2e_size "$main")" = "457 167" ] || e2e_fail "the first copy changed: $(e2e_size "$main")"

e2e_quit "$first"
echo "1 passed, 0 failed"
