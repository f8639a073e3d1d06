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
if [ -z "${MIVOLA_E2E_OWN_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is missing" >&2; exit 77; }
    export MIVOLA_E2E_OWN_BUS=1
    exec dbus-run-session -- bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
e2e_setup "$1"
command -v gdbus >/dev/null || e2e_fail "gdbus is missing: run scripts/install-deps"

demo="$(dirname "$1")/demo/demo.dsk"
[ -f "$demo" ] || e2e_fail "no demo disk at $demo"
disk="$E2E_WORK/demo.dsk"
cp "$demo" "$disk"
"$tool" extract "$disk" 2 -o "$E2E_WORK/track2" >/dev/null
playfile="$E2E_WORK/app/dsk.pfn"

name=org.mpris.MediaPlayer2.mivola
path=/org/mpris/MediaPlayer2
player=org.mpris.MediaPlayer2.Player
bus() { gdbus call --session --dest "$name" --object-path "$path" --method "$@"; }
prop() { bus org.freedesktop.DBus.Properties.Get "$1" "$2"; }

# Waits up to $1 s until property $2 of the player reads $3 (as gdbus prints
# it, without the reply's tuple).
wait_prop() {
    local seconds=$1 what=$2 want=$3 got=""
    for _ in $(seq $((seconds * 10))); do
        got=$(prop "$player" "$what" 2>/dev/null || true)
        [ "$got" = "($want,)" ] && return 0
        sleep 0.1
    done
    e2e_fail "$what reads $got, not $want"
}

e2e_start "$disk"
pid=$E2E_PID
for _ in $(seq 100); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$name" 2>/dev/null | grep -q true && break
    sleep 0.1
done
xml=$(gdbus introspect --session --dest "$name" --object-path "$path") || e2e_fail "the program does not own $name"
for part in "interface org.mpris.MediaPlayer2 {" "interface org.mpris.MediaPlayer2.Player {" \
    "readonly s Identity = 'ミヴォラ';" "readonly s DesktopEntry = 'mivola';" "readonly b CanQuit = true;"; do
    grep -qF "$part" <<<"$xml" || e2e_fail "introspection lacks: $part"
done

# The opening sequence reads the disk and hands track 1 to the player.
wait_prop 60 CanPlay "<true>"
gdbus monitor --session --dest "$name" --object-path "$path" >"$E2E_WORK/monitor.log" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 50); do [ -s "$E2E_WORK/monitor.log" ] && break; sleep 0.1; done
sleep 0.5

bus "$player.PlayPause" >/dev/null
wait_prop 15 PlaybackStatus "<'Playing'>"
for _ in $(seq 50); do
    grep -q "PropertiesChanged ('$player', {.*'PlaybackStatus': <'Playing'>" "$E2E_WORK/monitor.log" && break
    sleep 0.1
done
grep -q "'PlaybackStatus': <'Playing'>" "$E2E_WORK/monitor.log" ||
    e2e_fail "no PropertiesChanged for Playing: $(cat "$E2E_WORK/monitor.log")"
meta=$(prop "$player" Metadata)
for part in "'xesam:title': <'さくらさくら'>" "'xesam:artist': <['ミヴォラ合奏団']>" \
    "'xesam:album': <'ミヴォラ　デモディスク'>" "'xesam:trackNumber': <1>"; do
    grep -qF "$part" <<<"$meta" || e2e_fail "Metadata lacks $part: $meta"
done

# A track plays: the window refuses another row, and so does Next.
wait_prop 5 CanGoNext "<false>"
bus "$player.Next" >/dev/null
sleep 0.5
prop "$player" Metadata | grep -qF "'xesam:trackNumber': <1>" || e2e_fail "Next changed the track while it played"

bus "$player.Stop" >/dev/null
wait_prop 10 PlaybackStatus "<'Stopped'>"
wait_prop 10 CanGoNext "<true>"
bus "$player.Next" >/dev/null
for _ in $(seq 100); do cmp -s "$playfile" "$E2E_WORK/track2" && break; sleep 0.1; done
cmp -s "$playfile" "$E2E_WORK/track2" || e2e_fail "Next did not make track 2 the play file"
prop "$player" Metadata | grep -qF "'xesam:title': <'荒城の月'>" || e2e_fail "Metadata does not show row 2"

bus org.mpris.MediaPlayer2.Quit >/dev/null
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && e2e_fail "Quit did not end the program"
wait "$pid" || e2e_fail "the program ended with status $? after Quit"

# No session bus at all: the program comes up, ends by its end button, and
# says nothing.
DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_WORK/no-bus" e2e_start "$disk"
pid=$E2E_PID
log="$E2E_WORK/mivola.1.log"
main=$(e2e_window "$pid" '^ミヴォラ$' 30) || e2e_fail "no main window without a session bus"
# The window takes clicks once its opening sequence has run; until then the
# end button is disabled and the clicks do nothing.
for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || break
    e2e_click "$main" 396 124 2>/dev/null || true  # ソフト終了
    sleep 0.5
done
kill -0 "$pid" 2>/dev/null && e2e_fail "the end button did not end the program without a session bus"
wait "$pid" || e2e_fail "the program ended with status $? without a session bus"
if grep -qi "bus\|mpris" "$log"; then e2e_fail "the program spoke of the bus: $(cat "$log")"; fi
echo "1 passed, 0 failed"
