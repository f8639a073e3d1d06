#!/usr/bin/env bash
# The built program under Xvfb on a session bus of its own, driven as the
# desktop's media controls drive it (MPRIS 2, with gdbus): it owns
# org.mpris.MediaPlayer2.mivola with both interfaces; PlayPause plays the
# active track of the demo disk and the status change is announced; the
# metadata carries the row's Japanese title and artist; Next is refused while
# it plays and, once stopped, makes the next track the play file; Quit ends
# the program. Then the program without any session bus: it comes up and
# ends as before and prints nothing about the bus.
#
#   test_mpris.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
e2e_setup "$1"
# The session bus of the test's own, which the accessibility bus rides on.
e2e_a11y_setup
command -v gdbus >/dev/null || e2e_fail "gdbus is missing: run scripts/install-deps"

e2e_demo_disk
disk=$E2E_DEMO
"$tool" extract "$disk" 2 -o "$E2E_WORK/track2" >/dev/null
playfile="$E2E_WORK/app/dsk.pfn"

name=org.mpris.MediaPlayer2.mivola
path=/org/mpris/MediaPlayer2
player=org.mpris.MediaPlayer2.Player
bus() { gdbus call --session --dest "$name" --object-path "$path" --method "$@"; }
prop() { bus org.freedesktop.DBus.Properties.Get "$1" "$2"; }

# Property $1 of the player reads $2 (as gdbus prints it, without the
# reply's tuple).
prop_is() {
    local got
    got=$(prop "$player" "$1" 2>&1) || true
    [ "$got" = "($2,)" ] && return 0
    echo "$1 reads $got" >&2
    return 1
}
wait_prop() {
    e2e_wait_for "$1" "$2 to read $3" prop_is "$2" "$3"
}
owned() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$name" 2>/dev/null | grep -q true
}
# The bus routes the player's signals to the monitor: its match rule is in.
monitoring() {
    local rules
    rules=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.Debug.Stats.GetAllMatchRules 2>&1)
    grep -qF "path='$path'" <<<"$rules" && return 0
    echo "$rules" >&2
    return 1
}
announced() { grep -q "PropertiesChanged ('$player', {.*'PlaybackStatus': <'Playing'>" "$E2E_WORK/monitor.log"; }

e2e_start "$disk"
pid=$E2E_PID
e2e_wait_for 60 "the program to own $name" owned
xml=$(gdbus introspect --session --dest "$name" --object-path "$path") || e2e_fail "the program does not own $name"
for part in "interface org.mpris.MediaPlayer2 {" "interface org.mpris.MediaPlayer2.Player {" \
    "readonly s Identity = 'ミヴォラ';" "readonly s DesktopEntry = 'mivola';" "readonly b CanQuit = true;"; do
    grep -qF "$part" <<<"$xml" || e2e_fail "introspection lacks: $part"
done

# The opening sequence reads the disk and hands track 1 to the player.
wait_prop 60 CanPlay "<true>"
# Where the end button is, as the bus has it, for the run without a bus.
main=$(e2e_window "$pid" '^ミヴォラ$')
end=$(e2e_locate "$pid" cmdEND cmdEND)
read -r mx my <<<"$(e2e_abs_place "$main")"
end_x=$(( ${end% *} - mx )) end_y=$(( ${end#* } - my ))

gdbus monitor --session --dest "$name" --object-path "$path" >"$E2E_WORK/monitor.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 30 "the monitor to listen to the player" monitoring

bus "$player.PlayPause" >/dev/null
wait_prop 30 PlaybackStatus "<'Playing'>"
e2e_wait_for 30 "a PropertiesChanged for Playing" announced
meta=$(prop "$player" Metadata)
for part in "'xesam:title': <'さくらさくら'>" "'xesam:artist': <['ミヴォラ合奏団']>" \
    "'xesam:album': <'ミヴォラ　デモディスク'>" "'xesam:trackNumber': <1>"; do
    grep -qF "$part" <<<"$meta" || e2e_fail "Metadata lacks $part: $meta"
done

# A track plays: the window refuses another row, and so does Next. The
# program takes a call in turn with what it had queued before, so the
# metadata read after Next's answer comes after Next has been handled.
wait_prop 30 CanGoNext "<false>"
bus "$player.Next" >/dev/null
prop "$player" Metadata | grep -qF "'xesam:trackNumber': <1>" || e2e_fail "Next changed the track while it played"

bus "$player.Stop" >/dev/null
wait_prop 30 PlaybackStatus "<'Stopped'>"
wait_prop 30 CanGoNext "<true>"
bus "$player.Next" >/dev/null
e2e_wait_for 30 "Next to make track 2 the play file" cmp -s "$playfile" "$E2E_WORK/track2"
prop "$player" Metadata | grep -qF "'xesam:title': <'荒城の月'>" || e2e_fail "Metadata does not show row 2"

bus org.mpris.MediaPlayer2.Quit >/dev/null
e2e_wait_exit "$pid" "Quit"

# No session bus at all: the program comes up, ends by its end button, and
# says nothing. Without a session bus there is no accessibility bus either,
# so nothing tells when the window takes clicks (its opening sequence has
# run); the end button is pressed, where the bus had it in the first run,
# until the program ends.
DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_WORK/no-bus" e2e_start "$disk"
pid=$E2E_PID
log=$E2E_LOG
main=$(e2e_window "$pid" '^ミヴォラ$')
press_end() {
    local x y
    read -r x y <<<"$(e2e_abs_place "$main")"
    xdotool mousemove $(( x + end_x )) $(( y + end_y )) click 1 mousemove 0 0
    e2e_ended "$pid"
}
e2e_wait_for 60 "the end button to end the program without a session bus" press_end
e2e_wait_exit "$pid" "the end button without a session bus"
if grep -qi "bus\|mpris" "$log"; then e2e_fail "the program spoke of the bus: $(cat "$log")"; fi
echo "1 passed, 0 failed"
