#!/usr/bin/env bash
# The program in a Wayland session (a headless weston). Beside an X display
# (XWayland) it comes up on X, where it can place its windows; without one it
# runs natively and stays usable: the main window opens and works, the edit
# panel opens as a window of its own, and the crest, which the compositor
# would put anywhere, is gone once the program has started.
#
#   test_wayland.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_setup "$1"
e2e_a11y_setup
command -v weston >/dev/null || e2e_fail "weston is missing: run scripts/install-deps"

weston --backend=headless-backend.so --socket=mivola-wayland --idle-time=0 >"$E2E_WORK/weston.log" 2>&1 &
E2E_PIDS+=("$!")
weston_up() { [ -S "$XDG_RUNTIME_DIR/mivola-wayland" ] || { tail -n5 "$E2E_WORK/weston.log" >&2; return 1; }; }
e2e_wait_for 30 "weston to start" weston_up
export WAYLAND_DISPLAY=mivola-wayland
unset QT_QPA_PLATFORM

# With an X display beside the compositor: through XWayland, where the main
# window comes up on X.
e2e_start
e2e_window "$E2E_PID" '^ミヴォラ$' >/dev/null
kill "$E2E_PID"
wait "$E2E_PID" 2>/dev/null || true

# Without one: natively.
x_display=$DISPLAY
unset DISPLAY
e2e_start
pid=$E2E_PID
export DISPLAY=$x_display
e2e_wait_app "$pid"
e2e_expect "$pid" 60 "cmdOPEN=enabled=true" "cmdEDIT=enabled=true" "imgDSKoc=name=開く"

# The program's windows as the bus lists them: name, shown or not, and how
# many controls each holds. The crest holds none.
windows() { e2e_a11y windows "$pid"; }
shown_without_controls() { windows | awk -F'\t' '$2 == "showing" && $3 == 0' | grep -q .; }
! shown_without_controls || e2e_fail "the crest stays on the screen: $(windows)"

# No pointer reaches a native Wayland window from here: the button's own
# action presses it.
e2e_activate "$pid" cmdEDIT
panel_shown() { windows | awk -F'\t' '$1 == "編集" && $2 == "showing"' | grep -q . || { windows >&2; return 1; }; }
e2e_wait_for 30 "the edit panel to open" panel_shown
e2e_expect "$pid" 30 "cmdEDIT=enabled=false" "cmdOPEN=enabled=true"
echo "1 passed, 0 failed"
