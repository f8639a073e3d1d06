# Helpers for driving the built program under a private Xvfb server.
# Source it; call e2e_setup <mivola> first. Everything is removed on exit
# except the screenshots of a failure, which are kept in $E2E_KEEP.

e2e_setup() {
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/mivola-e2e.XXXXXX")
    E2E_KEEP=${E2E_KEEP:-$E2E_WORK/kept}
    E2E_PIDS=()
    trap e2e_cleanup EXIT
    # The program keeps its play file beside the executable, so each run gets
    # its own copy in its own folder; and its own runtime folder, so the
    # single-copy lock of a program the user runs does not meet this one.
    mkdir -p "$E2E_WORK/app" "$E2E_KEEP"
    cp "$1" "$E2E_WORK/app/mivola"
    E2E_APP="$E2E_WORK/app/mivola"
    export XDG_RUNTIME_DIR="$E2E_WORK/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_DATA_HOME="$E2E_WORK/data"
    export MIVOLA_AUDIO_SINK="${MIVOLA_AUDIO_SINK:-fakesink sync=true}"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    export QT_QPA_PLATFORM=xcb

    # A display number of the server's own choosing, so parallel runs never
    # collide.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$E2E_WORK/display" 2>"$E2E_WORK/xvfb.log" &
    E2E_XVFB=$!
    for _ in $(seq 100); do
        [ -s "$E2E_WORK/display" ] && break
        sleep 0.1
    done
    [ -s "$E2E_WORK/display" ] || e2e_fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
    export DISPLAY=":$(head -n1 "$E2E_WORK/display")"
}

e2e_cleanup() {
    local p
    for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${E2E_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    [ -n "${E2E_XVFB:-}" ] && kill "$E2E_XVFB" 2>/dev/null && wait "$E2E_XVFB" 2>/dev/null
    if [ -z "${E2E_FAILED:-}" ] && [ "$E2E_KEEP" = "$E2E_WORK/kept" ]; then
        rm -rf "$E2E_WORK"
    fi
    return 0
}

e2e_shot() {
    import -display "$DISPLAY" -window root "$1" 2>/dev/null || true
}

e2e_fail() {
    E2E_FAILED=1
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        e2e_shot "$E2E_KEEP/failure.png"
        echo "screenshot kept: $E2E_KEEP/failure.png" >&2
    fi
    exit 1
}

# Starts the program copy with the given arguments; its pid in E2E_PID.
e2e_start() {
    "$E2E_APP" "$@" >"$E2E_WORK/mivola.$#.log" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
}

# The first window of a process whose title matches, waiting up to $3 s.
e2e_window() {
    local pid=$1 name=$2 tries=$(( ${3:-10} * 10 )) w
    for _ in $(seq "$tries"); do
        w=$(xdotool search --all --onlyvisible --pid "$pid" --name "$name" 2>/dev/null | head -n1 || true)
        if [ -n "$w" ]; then
            echo "$w"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# "W H" of a window's client area.
e2e_size() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print w, h}'
}

# "X Y" of a window's client area on the screen.
e2e_place() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^X/{x=$2} /^Y/{y=$2} END{print x, y}'
}

# Waits until a window's client area has the given size, up to $4 s.
e2e_wait_size() {
    local w=$1 want="$2 $3" tries=$(( ${4:-10} * 10 ))
    for _ in $(seq "$tries"); do
        [ "$(e2e_size "$w")" = "$want" ] && return 0
        sleep 0.1
    done
    return 1
}

# Left click at a point of a window's client area.
e2e_click() {
    local place x y
    place=$(e2e_place "$1")
    x=$(( ${place% *} + $2 ))
    y=$(( ${place#* } + $3 ))
    xdotool mousemove "$x" "$y" click 1
}
