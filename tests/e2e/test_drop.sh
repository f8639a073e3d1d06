#!/usr/bin/env bash
# Files dragged from another program onto the built program under Xvfb, by
# the window system's own drag protocol: a small drag source (standing in
# for the file manager) starts the drag, and the pointer is moved with
# xdotool and released over the single file's name. A dropped audio file
# opens as the single file; the same file from a source that only moves is
# refused with the program's message; a drop on a control that takes none
# is refused by the drag itself.
#
#   test_drop.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source_app="$(dirname "$1")/mivola-drag-source"
[ -x "$source_app" ] || { echo "FAIL: no drag source at $source_app (built with the tests)" >&2; exit 1; }
e2e_setup "$1"
e2e_a11y_setup

le32() {
    local v=$1 i
    for i in 0 8 16 24; do printf "\\x$(printf %02x $(((v >> i) & 255)))"; done
}
{
    printf 'RIFF'; le32 $((36 + 4000))
    printf 'WAVEfmt '; le32 16
    printf '\x01\x00\x01\x00'; le32 8000; le32 8000; printf '\x01\x00\x08\x00'
    printf 'data'; le32 4000
    head -c 4000 /dev/zero | tr '\0' '\200'
} >"$E2E_WORK/dropped.wav"

e2e_start
main=$(e2e_window "$E2E_PID" '^ミヴォラ$' 20) || e2e_fail "the main window did not appear"
e2e_wait_size "$main" 457 167 20 || e2e_fail "the main window did not unroll: $(e2e_size "$main")"
e2e_expect "$E2E_PID" 30 "cmdOPEN=enabled=true" "lblADD=name="

# Drags the file from the source to the point (x, y) of the main window's
# client area and releases it there; prints what the source was told.
drag_to() {
    local x=$1 y=$2 place tx ty out=$E2E_WORK/source.out
    shift 2
    "$source_app" "$@" >"$out" 2>"$E2E_WORK/source.log" &
    local src=$!
    E2E_PIDS+=("$src")
    e2e_window "$src" '^drag-source$' 10 >/dev/null || e2e_fail "the drag source did not appear"
    place=$(e2e_place "$main")
    tx=$(( ${place% *} + x )); ty=$(( ${place#* } + y ))
    xdotool mousemove 40 40 mousedown 1
    sleep 0.2
    for step in 50 60 80 120; do xdotool mousemove "$step" "$step"; sleep 0.1; done
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $(( 120 + (tx - 120) * i / 8 )) $(( 120 + (ty - 120) * i / 8 ))
        sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    for _ in $(seq 50); do kill -0 "$src" 2>/dev/null || break; sleep 0.1; done
    wait "$src" 2>/dev/null || true
    cat "$out"
}

# A drop on the open button, which takes none, is refused by the drag.
result=$(drag_to 100 48 "$E2E_WORK/dropped.wav")
[ "$result" = "refused" ] || e2e_fail "a drop on cmdOPEN was taken: '$result'"

# From a source that only moves: taken by the label, then refused with the
# program's message, which is answered.
result=$(drag_to 176 20 --move-only "$E2E_WORK/dropped.wav")
[ -n "$result" ] && [ "$result" != "refused" ] || e2e_fail "the label refused the drag: '$result'"
box=""
for _ in $(seq 50); do
    for w in $(xdotool search --onlyvisible --pid "$E2E_PID" --name '^ミヴォラ$' 2>/dev/null); do
        [ "$w" != "$main" ] && box=$w
    done
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || e2e_fail "a move-only drop showed no message"
xdotool windowfocus --sync "$box"
xdotool key Return
e2e_expect "$E2E_PID" 5 "lblADD=name="

# Copying allowed: the file opens as the single file.
result=$(drag_to 176 20 "$E2E_WORK/dropped.wav")
[ "$result" = "dropped copy" ] || e2e_fail "the drop was not taken as a copy: '$result'"
e2e_expect "$E2E_PID" 10 "lblADD=name=dropped.wav" "lblDSKm_0=name=00：01"

e2e_click "$main" 396 124   # cmdEND
for _ in $(seq 150); do kill -0 "$E2E_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "the quit button did not end the program"
wait "$E2E_PID" || e2e_fail "the program ended with status $?"
echo "1 passed, 0 failed"
