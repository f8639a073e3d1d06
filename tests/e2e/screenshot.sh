#!/usr/bin/env bash
# Starts mivola under its own Xvfb server and saves screenshots of the main
# window after the opening blind (short), with the disk list shown (tall),
# and with the edit panel open.
#
#   tests/e2e/screenshot.sh [path/to/mivola] [output folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mivola=$(realpath "${1:-build/mivola}")
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
source "$here/lib.sh"
e2e_setup "$mivola"
e2e_a11y_setup

e2e_start
main=$(e2e_window "$E2E_PID" '^ミヴォラ$')
e2e_wait_size "$main" 457 167 "the opening blind to end at the short height"
e2e_expect "$E2E_PID" 60 "cmdOPEN=enabled=true"
e2e_settled_shot "$out/main-short.png"

e2e_press "$E2E_PID" imgDSKoc   # the toggle picture: show the list
e2e_wait_size "$main" 457 386 "the list to open"
e2e_settled_shot "$out/main-tall.png"

e2e_press "$E2E_PID" cmdEDIT
e2e_window "$E2E_PID" '^編集$' >/dev/null
e2e_settled_shot "$out/edit-panel.png"
echo "screenshots in $out"
