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

e2e_start
main=$(e2e_window "$E2E_PID" '^ミヴォラ$' 10) || e2e_fail "the main window did not appear"
e2e_wait_size "$main" 457 167 10 || e2e_fail "the opening blind did not end at the short height"
sleep 0.5
e2e_shot "$out/main-short.png"

e2e_click "$main" 319 150   # the toggle picture: show the list
e2e_wait_size "$main" 457 386 5 || e2e_fail "the list did not open"
sleep 0.3
e2e_shot "$out/main-tall.png"

e2e_click "$main" 396 84    # cmdEDIT
sleep 0.5
e2e_shot "$out/edit-panel.png"
echo "screenshots in $out"
