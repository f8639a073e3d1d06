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
e2e_window_manager

# Polls up to $1 s until the command after it succeeds.
within() {
    local tries=$(( $1 * 10 ))
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

e2e_start
pid=$E2E_PID
main=$(e2e_window "$pid" '^ミヴォラ$' 20) || e2e_fail "the main window did not appear"
e2e_wait_size "$main" 457 167 20 || e2e_fail "the main window did not unroll to the short height: $(e2e_size "$main")"
crest=$(e2e_window_sized "$pid" 461 49 10) || e2e_fail "the crest did not take its place above the main window"

framed() { read -r _ _ w h <<<"$(e2e_frame "$main")"; [ "$w" -gt 457 ] && [ "$h" -gt 167 ]; }
within 5 framed || e2e_fail "openbox drew no frame round the main window: $(e2e_frame "$main")"

# The crest is borderless: its client area is all of it.
crest_above() {
    local mx my cx cy
    read -r mx my _ _ <<<"$(e2e_frame "$main")"
    read -r cx cy _ _ <<<"$(e2e_frame "$crest")"
    [ "$cx" -eq "$mx" ] && [ "$cy" -eq $(( my - 25 )) ]
}
panel_flush() {
    local mx my mw px py
    read -r mx my mw _ <<<"$(e2e_frame "$main")"
    read -r px py _ _ <<<"$(e2e_frame "$panel")"
    [ "$px" -eq $(( mx + mw )) ] && [ "$py" -eq "$my" ]
}
places() {
    echo "main frame $(e2e_frame "$main"), crest $(e2e_frame "$crest")${panel:+, edit panel frame $(e2e_frame "$panel")}"
}

within 5 crest_above || e2e_fail "the crest is not 25 px above the main window's frame: $(places)"

panel=""
read -r x y <<<"$(e2e_abs_place "$main")"
xdotool mousemove $(( x + 396 )) $(( y + 84 )) click 1 mousemove 0 0   # cmdEDIT
panel=$(e2e_window "$pid" '^編集$' 10) || e2e_fail "the edit panel did not open"
e2e_wait_size "$panel" 128 186 5 || e2e_fail "the edit panel's client area is $(e2e_size "$panel")"
within 5 panel_flush || e2e_fail "the edit panel's frame does not touch the main window's on its right: $(places)"
e2e_shot "$E2E_WORK/framed.png"

# The window manager moves the main window, as a user's drag does.
read -r before_x before_y _ _ <<<"$(e2e_frame "$main")"
xdotool windowmove "$main" 120 140
moved() { read -r x y _ _ <<<"$(e2e_frame "$main")"; [ "$x" != "$before_x" ] || [ "$y" != "$before_y" ]; }
within 5 moved || e2e_fail "the window manager did not move the main window: $(places)"
within 5 crest_above || e2e_fail "the crest stayed behind the moved main window: $(places)"
within 5 panel_flush || e2e_fail "the edit panel stayed behind the moved main window: $(places)"

crest_shown() { [ "$(xwininfo -id "$crest" | awk '/Map State/{print $3}')" = IsViewable ]; }
crest_hidden() { ! crest_shown; }
xdotool windowminimize "$main"
within 5 crest_hidden || e2e_fail "the crest stayed on the screen while the main window is minimised"
xdotool windowactivate "$main"
within 5 crest_shown || e2e_fail "the crest did not come back with the restored main window"
within 5 crest_above || e2e_fail "the crest came back away from the main window: $(places)"
echo "1 passed, 0 failed"
