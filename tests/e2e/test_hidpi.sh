#!/usr/bin/env bash
# The program at QT_SCALE_FACTOR=2 scales as a whole: the main window with
# the disk list, the crest above it and the edit panel against its right edge
# are twice their sizes and offsets on the X screen, the crest's outline
# follows, and a screen reader finds every control at its place in window
# pixels, which is what Qt's bridge to the accessibility bus reports at any
# scale. The screenshot of the three windows is kept as hidpi.png in the
# test's keep folder, to be looked at.
#
#   test_hidpi.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
E2E_SCREEN=2048x1536x24
e2e_setup "$1"
e2e_a11y_setup
export QT_SCALE_FACTOR=2

e2e_demo_disk

e2e_start "$E2E_DEMO"
pid=$E2E_PID
e2e_wait_app "$pid"
main=$(e2e_window "$pid" '^ミヴォラ$')
# The disk's list is shown: 457 x 386 window pixels.
e2e_wait_size "$main" 914 772 "the main window at twice its tall size" 60

# Each control is looked for at its place in the window, so a control that
# the scaling moved against the others is not found.
e2e_expect "$pid" 30 \
    "lblVOL_0=name=ミヴォラ　デモディスク" "lblDSKt_1=name=さくらさくら  " "lblDSKm_3=name=00：12" \
    "lblNUM_10=name=10" "lblDSKa_10=name=" "cmdOPEN=enabled=true" "imgMIV=name=再生PS／コントロール" \
    "cmdAUTO=name=AUTO／リピート" "imgDSKoc=name=閉じる" "imgICON=role=image" "Label1=role=label"

crest=$(e2e_window_sized "$pid" 922 98 "a crest of twice its size (461 x 49)")
# The crest's outline scales with it: the logo's runs and the three pixels
# of its bottom row span 460 x 48 window pixels.
shape=$(xwininfo -id "$crest" -shape | sed -n 's/.*Window shape extents: *//p')
[ "$shape" = "920x96+0+0" ] || e2e_fail "the crest's outline spans ${shape:-nothing}, not 920x96+0+0"
read -r mx my <<<"$(e2e_place "$main")"
read -r cx cy <<<"$(e2e_place "$crest")"
[ "$cx" -eq "$mx" ] && [ "$cy" -eq $(( my - 50 )) ] ||
    e2e_fail "the crest is at $cx $cy, not 50 device pixels above the main window at $mx $my"

# Pressed where the bus's place of it, scaled, lies on the X screen.
e2e_press "$pid" cmdEDIT
panel=$(e2e_window "$pid" '^編集$')
e2e_wait_size "$panel" 256 372 "the edit panel at twice its size"
read -r px py <<<"$(e2e_place "$panel")"
[ "$px" -eq $(( mx + 914 )) ] && [ "$py" -eq "$my" ] ||
    e2e_fail "the edit panel is at $px $py, not against the main window's right edge at $(( mx + 914 )) $my"

mkdir -p "$E2E_KEEP"
e2e_settled_shot "$E2E_KEEP/hidpi.png"
echo "screenshot: $E2E_KEEP/hidpi.png"
echo "1 passed, 0 failed"
