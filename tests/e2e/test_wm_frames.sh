#!/usr/bin/env bash
# The windows inside a real window manager's frames (openbox on Xvfb): the
# main window keeps its client area, the crest sits 25 px above the main
# window's frame at its left edge, the edit panel's frame touches the main
# window's frame on its right; after the window manager moves the main window
# the crest and the open panel have come along; minimising the main window
# hides the crest and restoring it shows the crest again.
#
#   test_wm_frames.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_setup "$1"
e2e_a11y_setup
e2e_window_manager

e2e_start
pid=$E2E_PID
main=$(e2e_window "$pid" '^ミヴォラ$')
e2e_wait_size "$main" 457 167 "the main window to unroll to the short height"
crest=$(e2e_window_sized "$pid" 461 49 "the crest to take its place above the main window")

places() {
    echo "main frame $(e2e_frame "$main"), crest $(e2e_frame "$crest")${panel:+, edit panel frame $(e2e_frame "$panel")}"
}
# Each check says where the windows are when it does not hold.
framed() {
    local w h
    read -r _ _ w h <<<"$(e2e_frame "$main")"
    [ "$w" -gt 457 ] && [ "$h" -gt 167 ] || { places >&2; return 1; }
}
e2e_wait_for 30 "openbox to draw a frame round the main window" framed

# The crest is borderless: its client area is all of it.
crest_above() {
    local mx my cx cy
    read -r mx my _ _ <<<"$(e2e_frame "$main")"
    read -r cx cy _ _ <<<"$(e2e_frame "$crest")"
    [ "$cx" -eq "$mx" ] && [ "$cy" -eq $(( my - 25 )) ] || { places >&2; return 1; }
}
panel_flush() {
    local mx my mw px py
    read -r mx my mw _ <<<"$(e2e_frame "$main")"
    read -r px py _ _ <<<"$(e2e_frame "$panel")"
    [ "$px" -eq $(( mx + mw )) ] && [ "$py" -eq "$my" ] || { places >&2; return 1; }
}

e2e_wait_for 30 "the crest 25 px above the main window's frame" crest_above

panel=""
e2e_press "$pid" cmdEDIT
panel=$(e2e_window "$pid" '^編集$')
e2e_wait_size "$panel" 128 186 "the edit panel's client area"
e2e_wait_for 30 "the edit panel's frame to touch the main window's on its right" panel_flush

# The window manager moves the main window, as a user's drag does.
read -r before_x before_y _ _ <<<"$(e2e_frame "$main")"
xdotool windowmove "$main" 120 140
moved() {
    local x y
    read -r x y _ _ <<<"$(e2e_frame "$main")"
    [ "$x" != "$before_x" ] || [ "$y" != "$before_y" ] || { places >&2; return 1; }
}
e2e_wait_for 30 "the window manager to move the main window" moved
e2e_wait_for 30 "the crest to follow the moved main window" crest_above
e2e_wait_for 30 "the edit panel to follow the moved main window" panel_flush

crest_viewable() { [ "$(xwininfo -id "$crest" | awk '/Map State/{print $3}')" = IsViewable ]; }
crest_shown() { crest_viewable || { places >&2; return 1; }; }
crest_hidden() { ! crest_viewable || { places >&2; return 1; }; }
xdotool windowminimize "$main"
e2e_wait_for 30 "the crest to leave the screen while the main window is minimised" crest_hidden
xdotool windowactivate "$main"
e2e_wait_for 30 "the crest to come back with the restored main window" crest_shown
e2e_wait_for 30 "the crest to come back above the main window" crest_above
echo "1 passed, 0 failed"
