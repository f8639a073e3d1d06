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
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/mivola-wayland" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/mivola-wayland" ] || e2e_fail "weston did not start: $(cat "$E2E_WORK/weston.log")"
export WAYLAND_DISPLAY=mivola-wayland
unset QT_QPA_PLATFORM

# With an X display beside the compositor: through XWayland.
e2e_start
e2e_window "$E2E_PID" '^ミヴォラ$' 20 >/dev/null ||
    e2e_fail "in a Wayland session with an X display the program did not come up on X"
kill "$E2E_PID"
wait "$E2E_PID" 2>/dev/null || true

# Without one: natively.
x_display=$DISPLAY
unset DISPLAY
e2e_start
pid=$E2E_PID
export DISPLAY=$x_display
e2e_wait_app "$pid"
e2e_expect "$pid" 30 "cmdOPEN=enabled=true" "cmdEDIT=enabled=true" "imgDSKoc=name=開く"

# The program's windows as the bus lists them: name, shown or not, and how
# many controls each holds. The crest holds none.
windows() { e2e_a11y windows "$pid"; }
shown_without_controls() { windows | awk -F'\t' '$2 == "showing" && $3 == 0' | grep -q .; }
! shown_without_controls || e2e_fail "the crest stays on the screen: $(windows)"

e2e_a11y activate "$pid" cmdEDIT || e2e_fail "cannot press cmdEDIT"
panel_shown() { windows | awk -F'\t' '$1 == "編集" && $2 == "showing"' | grep -q .; }
for _ in $(seq 50); do panel_shown && break; sleep 0.1; done
panel_shown || e2e_fail "the edit panel did not open: $(windows)"
e2e_expect "$pid" 5 "cmdEDIT=enabled=false" "cmdOPEN=enabled=true"
echo "1 passed, 0 failed"
