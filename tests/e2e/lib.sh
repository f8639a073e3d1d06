# The one kit of the end-to-end tests: it drives the built program under a
# private Xvfb server, reads it back through the accessibility bus (a11y.py)
# and presses its controls by their names. Source it; call e2e_setup <mivola>
# first. Everything is removed on exit except what a failure leaves (a
# screenshot, the logs, the widgets as the accessibility bus shows them),
# which is kept in $E2E_KEEP: by default e2e-failures/<test> in the build
# folder beside the program, emptied when the test starts again.
#
# Nothing here acts after a fixed pause. A step waits, through e2e_wait_for,
# for what it needs (a window mapped, a control showing and enabled on the
# bus, a file written, a process gone), however long a loaded machine takes,
# and fails naming what did not come.

E2E_SKIP=77

e2e_setup() {
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/mivola-e2e.XXXXXX")
    if [ -z "${E2E_KEEP:-}" ]; then
        E2E_KEEP="$(cd "$(dirname "$1")" && pwd)/e2e-failures/$(basename "$0" .sh)"
        rm -rf "$E2E_KEEP"
    fi
    E2E_BUILD=$(cd "$(dirname "$1")" && pwd)
    E2E_PIDS=()
    E2E_STARTS=0
    trap e2e_cleanup EXIT
    # The program keeps its play file beside the executable, so each run gets
    # its own copy in its own folder; and its own runtime folder, so the
    # single-copy lock of a program the user runs does not meet this one.
    mkdir -p "$E2E_WORK/app"
    cp "$1" "$E2E_WORK/app/mivola"
    E2E_APP="$E2E_WORK/app/mivola"
    export XDG_RUNTIME_DIR="$E2E_WORK/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_DATA_HOME="$E2E_WORK/data"
    export MIVOLA_AUDIO_SINK="${MIVOLA_AUDIO_SINK:-fakesink sync=true}"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    export QT_QPA_PLATFORM=xcb

    # A display number of the server's own choosing, so parallel runs never
    # collide. A test may ask for a larger screen in E2E_SCREEN. By default
    # the server resets whenever its last client leaves, and refuses whoever
    # connects meanwhile: a short-lived xdotool leaving as the program starts
    # was enough for the program to find no display.
    Xvfb -displayfd 3 -noreset -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp \
        3>"$E2E_WORK/display" 2>"$E2E_WORK/xvfb.log" &
    E2E_XVFB=$!
    e2e_wait_for 30 "Xvfb to start" e2e_has_content "$E2E_WORK/display" "$E2E_WORK/xvfb.log"
    export DISPLAY=":$(head -n1 "$E2E_WORK/display")"
}

e2e_cleanup() {
    local status=$? p
    for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${E2E_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    e2e_a11y_cleanup
    [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null && wait "$E2E_XVFB" 2>/dev/null
    # A failure inside a command substitution ends only that subshell; the
    # test then ends with its status, which is what tells a failure here.
    if [ -n "${E2E_FAILED:-}" ] || { [ "$status" -ne 0 ] && [ "$status" -ne "$E2E_SKIP" ]; }; then
        mkdir -p "$E2E_KEEP"
        cp "$E2E_WORK"/*.log "$E2E_KEEP/" 2>/dev/null || true
    fi
    rm -rf "$E2E_WORK"
    return 0
}

# A screenshot of the whole screen, without the time it was taken, so that
# two shots of the same screen are the same file.
e2e_shot() {
    import -display "$DISPLAY" -window root -define png:exclude-chunk=date,time,tIME "$1" 2>/dev/null || true
}

e2e_shot_again() {
    e2e_shot "png:$1.next"
    if cmp -s "$1" "$1.next"; then
        rm -f "$1.next"
        return 0
    fi
    mv "$1.next" "$1"
    echo "the screen was still changing" >&2
    return 1
}

# A screenshot once the screen has settled: two shots in a row the same, so
# that what was just shown has been drawn.
e2e_settled_shot() {
    rm -f "$1"
    e2e_wait_for 30 "the screen to settle for $(basename "$1")" e2e_shot_again "$1"
}

# Fails the test: keeps a screenshot and, when the program can be read on the
# accessibility bus, its windows as the bus shows them.
e2e_fail() {
    E2E_FAILED=1
    echo "FAIL: $*" >&2
    mkdir -p "$E2E_KEEP"
    if [ -n "${DISPLAY:-}" ]; then
        e2e_shot "$E2E_KEEP/failure.png"
        echo "screenshot kept: $E2E_KEEP/failure.png" >&2
    fi
    if [ -n "${E2E_A11Y_PY:-}" ] && [ -n "${E2E_PID:-}" ] && ! e2e_ended "$E2E_PID" 2>/dev/null; then
        e2e_a11y dump "$E2E_PID" >"$E2E_KEEP/widgets.txt" 2>&1 || true
        echo "widgets as the bus shows them: $E2E_KEEP/widgets.txt" >&2
    fi
    echo "logs kept in $E2E_KEEP" >&2
    exit 1
}

# ---- waiting ----------------------------------------------------------------

# e2e_poll SECONDS COMMAND [ARG...]: runs the command until it succeeds and
# prints what it printed then; returns 1 after SECONDS without success, with
# what it said on its last try in E2E_WHY. The one loop of the kit that
# waits.
e2e_poll() {
    local seconds=$1 out now deadline err="$E2E_WORK/poll.$BASHPID"
    shift
    now=${EPOCHREALTIME//[!0-9]/}
    deadline=$(( now + seconds * 1000000 ))
    E2E_WHY=""
    while ! out=$("$@" 2>"$err"); do
        now=${EPOCHREALTIME//[!0-9]/}
        if (( now >= deadline )); then
            E2E_WHY=$(cat "$err")
            rm -f "$err"
            return 1
        fi
        sleep 0.1
    done
    rm -f "$err"
    [ -z "$out" ] || printf '%s\n' "$out"
}

# e2e_wait_for SECONDS WHAT COMMAND [ARG...]: waits until the command
# succeeds and prints what it printed; after SECONDS the test fails, naming
# WHAT and what the command said on its last try.
e2e_wait_for() {
    local seconds=$1 what=$2
    shift 2
    e2e_poll "$seconds" "$@" || e2e_fail "waited $seconds s for $what${E2E_WHY:+: $E2E_WHY}"
}

# A file has something in it; else says what the log $2 says.
e2e_has_content() {
    [ -s "$1" ] && return 0
    [ -z "${2:-}" ] || tail -n5 "$2" >&2
    return 1
}

# The process has ended (a child that has ended but not been waited for
# counts as ended).
e2e_ended() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || true
    [ -z "$state" ] || [ "$state" = Z ] && return 0
    echo "pid $1 is still running" >&2
    return 1
}

# Waits until the program of pid $1 (started by e2e_start) has ended after
# what $2 names, and fails unless it ended with status 0.
e2e_wait_exit() {
    local pid=$1 what=$2 status=0
    e2e_wait_for 30 "the program (pid $pid) to end after $what" e2e_ended "$pid"
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || e2e_fail "the program ended with status $status after $what"
}

# ---- the program and its windows ---------------------------------------------

# Starts the program copy with the given arguments; its pid in E2E_PID, its
# output in E2E_LOG.
e2e_start() {
    E2E_STARTS=$((E2E_STARTS + 1))
    E2E_LOG="$E2E_WORK/mivola.$E2E_STARTS.log"
    "$E2E_APP" "$@" >"$E2E_LOG" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
}

# The shown (mapped) windows of a process, one id a line.
e2e_windows() {
    xdotool search --all --onlyvisible --pid "$1" 2>/dev/null | sort || true
}

e2e_window_titled() {
    local w shown=""
    w=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1 || true)
    [ -n "$w" ] && echo "$w" && return 0
    for w in $(e2e_windows "$1"); do shown+="'$(xdotool getwindowname "$w" 2>/dev/null)' "; done
    echo "shown: ${shown:-nothing}" >&2
    return 1
}

# The first shown window of process $1 whose title matches $2, waiting up to
# $3 s (30).
e2e_window() {
    e2e_wait_for "${3:-30}" "a window titled /$2/ of pid $1 to be shown" e2e_window_titled "$1" "$2"
}

e2e_window_new() {
    local w
    for w in $(e2e_windows "$1"); do
        grep -qx "$w" <<<"$2" || { echo "$w"; return 0; }
    done
    return 1
}

# A window of process $1 that was not among the windows $2 (as e2e_windows
# listed them before), once it is shown: a pop-up menu, which the bus does
# not list. $3 names it.
e2e_new_window() {
    e2e_wait_for 30 "$3 to be shown" e2e_window_new "$1" "$2"
}

# "W H" of a window's client area.
e2e_size() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print w, h}'
}

# "X Y" of a window's client area on the screen.
e2e_place() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^X/{x=$2} /^Y/{y=$2} END{print x, y}'
}

# "X Y" of a window's client area on the screen as the X server has it.
# xdotool's own figure counts a window manager's frame twice.
e2e_abs_place() {
    xwininfo -id "$1" | awk -F: '/Absolute upper-left X/{x=$2} /Absolute upper-left Y/{y=$2} END{print x+0, y+0}'
}

e2e_has_size() {
    local got
    got=$(e2e_size "$1")
    [ "$got" = "$2 $3" ] && return 0
    echo "its client area is $got" >&2
    return 1
}

# Waits until window $1's client area is $2 x $3: what $4 names, up to $5 s
# (30).
e2e_wait_size() {
    e2e_wait_for "${5:-30}" "$4 (a client area of $2 x $3)" e2e_has_size "$1" "$2" "$3"
}

e2e_window_of_size() {
    local w
    for w in $(e2e_windows "$1"); do
        [ "$(e2e_size "$w")" = "$2 $3" ] && { echo "$w"; return 0; }
    done
    return 1
}

# The first shown window of process $1 whose client area is $2 x $3: what
# $4 names. For the crest, which has no title and no controls to know it by.
e2e_window_sized() {
    e2e_wait_for 30 "$4" e2e_window_of_size "$1" "$2" "$3"
}

# Some shown window of process $1 has its client area at X Y W H ($2-$5) on
# the screen, give or take the rounding of a scaled program.
e2e_mapped_at() {
    local pid=$1 x=$2 y=$3 w=$4 h=$5 win px py sw sh slack
    slack=${QT_SCALE_FACTOR:-1}
    slack=${slack%%.*}
    for win in $(e2e_windows "$pid"); do
        read -r px py <<<"$(e2e_abs_place "$win")"
        read -r sw sh <<<"$(e2e_size "$win")"
        (( (px - x) ** 2 <= slack ** 2 && (py - y) ** 2 <= slack ** 2 &&
           (sw - w) ** 2 <= slack ** 2 && (sh - h) ** 2 <= slack ** 2 )) && return 0
    done
    echo "no shown window of pid $pid has its client area at $x,$y ${w}x$h" >&2
    return 1
}

# ---- the accessibility bus ----------------------------------------------------

# A private session bus with its own accessibility bus, so the program can be
# read back as a screen reader reads it. Call after e2e_setup and before
# e2e_start. Exits with 77 (a skip) only when the accessibility bus itself
# cannot be started on this machine.
e2e_a11y_setup() {
    command -v dbus-daemon >/dev/null || e2e_fail "dbus-daemon is missing: run scripts/install-deps"
    [ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
        e2e_fail "the accessibility bus (at-spi2-core) is not installed: run scripts/install-deps"
    # The system's own Python, which the packages install into, whatever
    # other Python comes first on the PATH.
    local py=/usr/bin/python3
    "$py" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null ||
        e2e_fail "the Python accessibility client is missing: run scripts/install-deps"
    E2E_A11Y_PY=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/a11y.py
    # The bus and everything it starts on demand (the accessibility bus
    # launcher, its own bus and the registry) write to a log of ours, never to
    # the test's output, which the test runner waits on until it closes.
    dbus-daemon --session --nofork --print-address=3 3>"$E2E_WORK/bus" >"$E2E_WORK/dbus.log" 2>&1 &
    E2E_DBUS=$!
    e2e_wait_for 30 "the session bus to start" e2e_has_content "$E2E_WORK/bus" "$E2E_WORK/dbus.log"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_WORK/bus")
    # Starting the accessibility bus here, not on the program's first call,
    # tells a machine that cannot have one from a program that fails.
    if ! e2e_poll 10 e2e_a11y_address >/dev/null; then
        echo "SKIP: the accessibility bus cannot start here: $(tail -n5 "$E2E_WORK/dbus.log")" >&2
        exit "$E2E_SKIP"
    fi
    E2E_A11Y_LAUNCHER=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus 2>/dev/null |
        awk '{print $NF}' || true)
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    # The bus address an outer desktop may have left in the environment
    # would take the reader to that desktop's bus instead of ours.
    unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
}

# The accessibility bus's address, which asking for it starts the bus.
e2e_a11y_address() {
    local addr
    addr=$(dbus-send --session --print-reply=literal --reply-timeout=2000 --dest=org.a11y.Bus \
        /org/a11y/bus org.a11y.Bus.GetAddress 2>>"$E2E_WORK/dbus.log" | tr -d ' ' || true)
    [ -n "$addr" ] && echo "$addr"
}

# The reader, a11y.py: e2e_a11y COMMAND PID ... (see a11y.py).
e2e_a11y() {
    /usr/bin/python3 "$E2E_A11Y_PY" "$@"
}

# Ends the buses of e2e_a11y_setup: the launcher takes its own bus and the
# registry with it.
e2e_a11y_cleanup() {
    if [ -n "${E2E_A11Y_LAUNCHER:-}" ]; then
        kill "$E2E_A11Y_LAUNCHER" 2>/dev/null || true
        e2e_poll 3 e2e_ended "$E2E_A11Y_LAUNCHER" >/dev/null || true
    fi
    if [ -n "${E2E_DBUS:-}" ]; then
        kill "$E2E_DBUS" 2>/dev/null || true
        wait "$E2E_DBUS" 2>/dev/null || true
    fi
    return 0
}

# The program of pid $1 is on the accessibility bus, waiting up to $2 s (60).
e2e_wait_app() {
    e2e_wait_for "${2:-60}" "the program to appear on the accessibility bus" e2e_a11y app "$1"
}

# Waits up to $2 s until every NAME=FIELD=VALUE after it holds for the main
# window of the program of pid $1 (see a11y.py); on failure says what differs.
e2e_expect() {
    local pid=$1 seconds=$2
    shift 2
    e2e_wait_for "$seconds" "the main window to show $*" e2e_a11y expect "$pid" "$@"
}

# "X Y" on the screen of the middle of a control, once it is showing and
# enabled at the place the bus gives for it and its window is mapped on the X
# server, so that a press there is taken: $2 names it and the rest says
# which control it is, as a11y.py locate takes it.
e2e_locate() {
    local pid=$1 what=$2 place cx cy wx wy ww wh
    shift 2
    place=$(e2e_wait_for 30 "$what to be shown and enabled" e2e_a11y locate "$pid" "$@") || exit 1
    read -r cx cy wx wy ww wh <<<"$place"
    e2e_wait_for 30 "the window of $what to be mapped" e2e_mapped_at "$pid" "$wx" "$wy" "$ww" "$wh"
    echo "$cx $cy"
}

# Clicks mouse button $2 in the middle of a control (see e2e_locate). The
# pointer then leaves the window at once, so no tooltip rises to cover the
# next control a test presses.
e2e_press_control() {
    local pid=$1 button=$2 place
    shift 2
    place=$(e2e_locate "$pid" "$@") || exit 1
    xdotool mousemove "${place% *}" "${place#* }" click "$button" mousemove 0 0
}

# e2e_press PID NAME [BUTTON]: presses control NAME of the main window (its
# name in a11y.py's table) with mouse button BUTTON (1, the left).
e2e_press() {
    e2e_press_control "$1" "${3:-1}" "$2" "$2"
}

# e2e_press_in PID TITLE NAME [BUTTON]: presses the control of accessible
# name NAME (a button's text) in the window whose title matches TITLE.
e2e_press_in() {
    e2e_press_control "$1" "${4:-1}" "'$3' in the window /$2/" --window "$2" "$3"
}

# e2e_activate PID [--window TITLE] NAME: the control's own action, as a
# screen reader triggers it, for what no pointer can reach (a session without
# X) or must not (a file dialog whose completion list catches clicks).
e2e_activate() {
    local pid=$1
    shift
    e2e_wait_for 30 "${*: -1} to be shown and enabled for its action" e2e_a11y activate "$pid" "$@"
}

# Waits until the program of pid $1 shows a message box whose text holds $2.
e2e_wait_box() {
    e2e_wait_for 30 "a message box saying '$2'" e2e_a11y box "$1" "$2"
}

# e2e_answer PID TEXT BUTTON: answers the message box whose text holds TEXT
# with its button of accessible name BUTTON ("OK", "キャンセル"), and waits
# until the box has gone.
e2e_answer() {
    local pid=$1 text=$2 button=$3
    e2e_press_control "$pid" 1 "'$button' in the message box saying '$text'" --box "$text" "$button"
    e2e_wait_for 30 "the message box saying '$text' to close after '$button'" e2e_a11y no-box "$pid" "$text"
}

# e2e_no_box PID WHAT: fails the test, saying WHAT, when the program shows a
# message box. The answer comes through the program's event loop, so
# whatever the program had queued before (a drop's handler) has run.
e2e_no_box() {
    local why
    why=$(e2e_a11y no-box "$1" 2>&1) || e2e_fail "$2: $why"
}

# Presses the main window's quit button and waits until the program of pid
# $1 has ended by it.
e2e_quit() {
    e2e_press "$1" cmdEND
    e2e_wait_exit "$1" "the quit button"
}

# ---- the keyboard ------------------------------------------------------------

e2e_focus_titled() {
    local name
    name=$(xdotool getwindowfocus getwindowname 2>/dev/null || true)
    [[ "$name" =~ $1 ]] && return 0
    echo "the focus is on '${name:-no window}'" >&2
    return 1
}

# Waits up to $2 s (30) until the window with the keyboard focus has a title
# matching $1: a dialog the program opened has come up and taken the keys.
e2e_wait_focus() {
    e2e_wait_for "${2:-30}" "a window titled /$1/ to take the focus" e2e_focus_titled "$1"
}

e2e_focus_ends_with() {
    local text
    text=$(e2e_a11y focus-text "$1") || return 1
    [[ "$text" == *"$2" ]] && return 0
    echo "the focused field holds '$text'" >&2
    return 1
}

# e2e_type PID TEXT: types into the focused field of the program of pid PID
# and waits until the field holds what was typed. A character the keyboard
# has no key for (Japanese) gets a spare key of its own; the key is given the
# next such character only once the program has the earlier ones, since the
# program reads the keyboard map when it handles the key, not when the key
# was pressed.
e2e_type() {
    # Characters, not bytes, whatever locale the test runs in.
    local LC_ALL=C.UTF-8
    local pid=$1 text=$2 i c spare remapped=""
    spare=$(xmodmap -pke | awk 'NF == 3 { k = $2 } END { print k }')
    [ -n "$spare" ] || e2e_fail "the keyboard map has no spare key"
    for (( i = 0; i < ${#text}; i++ )); do
        c=${text:i:1}
        if [[ $(printf %d "'$c") -lt 128 ]]; then
            xdotool type -- "$c"
        else
            [ -z "$remapped" ] ||
                e2e_wait_for 30 "the program to have '${text:0:i}' typed" e2e_focus_ends_with "$pid" "${text:0:i}"
            xmodmap -e "keycode $spare = $(printf 'U%04X' "'$c")"
            xdotool key "$(printf 'U%04X' "'$c")"
            remapped=1
        fi
    done
    e2e_wait_for 30 "the program to have '$text' typed" e2e_focus_ends_with "$pid" "$text"
}

# ---- a window manager ----------------------------------------------------------

e2e_wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    tail -n5 "$E2E_WORK/openbox.log" >&2
    return 1
}

# Starts openbox on the test's display and waits until it manages windows.
e2e_window_manager() {
    command -v openbox >/dev/null || e2e_fail "openbox is missing: run scripts/install-deps"
    command -v xprop >/dev/null && command -v xwininfo >/dev/null ||
        e2e_fail "xprop or xwininfo is missing: run scripts/install-deps"
    openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_wait_for 30 "openbox to manage the windows" e2e_wm_running
}

# "X Y W H" of the frame a window manager draws round a window: the client
# area widened by the frame's extents (none where no frame is drawn).
e2e_frame() {
    local place size ext l=0 r=0 t=0 b=0
    place=$(e2e_abs_place "$1")
    size=$(e2e_size "$1")
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' ')
    if [ -n "$ext" ]; then IFS=, read -r l r t b <<<"$ext"; fi
    echo "$(( ${place% *} - l )) $(( ${place#* } - t )) $(( ${size% *} + l + r )) $(( ${size#* } + t + b ))"
}

# ---- files ---------------------------------------------------------------------

# A copy of the demo disk the build makes beside the program, as
# $E2E_WORK/demo.dsk; its path in E2E_DEMO.
e2e_demo_disk() {
    local demo="$E2E_BUILD/demo/demo.dsk"
    [ -f "$demo" ] || e2e_fail "no demo disk at $demo"
    E2E_DEMO="$E2E_WORK/demo.dsk"
    cp "$demo" "$E2E_DEMO"
}

# Four bytes, little-endian.
e2e_le32() {
    local v=$1 i
    for i in 0 8 16 24; do printf "\\x$(printf %02x $(((v >> i) & 255)))"; done
}

# A mono 8-bit WAVE file at 8 kHz: $2 samples of level $3 (128, silence, if
# not given).
e2e_wave() {
    local n=$2 level=${3:-128}
    {
        printf 'RIFF'; e2e_le32 $((36 + n))
        printf 'WAVEfmt '; e2e_le32 16
        printf '\x01\x00\x01\x00'; e2e_le32 8000; e2e_le32 8000; printf '\x01\x00\x08\x00'
        printf 'data'; e2e_le32 "$n"
        head -c "$n" /dev/zero | tr '\0' "\\$(printf %03o "$level")"
    } >"$1"
}
