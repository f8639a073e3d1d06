#!/usr/bin/env bash
# Japanese typed as a Japanese user types it: through IBus and its Anthy
# engine, romaji keys composed into kana. In the input dialog of a new disk
# the volume title takes the word "にほんご": while it is being composed the
# field's text (what a screen reader reads, and what the byte limit counts)
# stays empty though the composition is on the screen; Return commits it.
# Then eleven more kana fill the title to its 30 bytes, and a further
# composition is refused when it is committed.
# Exits 77 where IBus, its Anthy engine or Qt's IBus plugin is missing.
#
#   test_input_method.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

qt_plugin=$(ls /usr/lib/*/qt6/plugins/platforminputcontexts/libibusplatforminputcontextplugin.so 2>/dev/null | head -n1 || true)
if ! command -v ibus-daemon >/dev/null || [ ! -x /usr/libexec/ibus-engine-anthy ] || [ -z "$qt_plugin" ]; then
    echo "SKIP: IBus, its Anthy engine or Qt's IBus plugin is missing (scripts/install-deps installs them)" >&2
    exit 77
fi

e2e_setup "$1"
e2e_a11y_setup

# IBus of our own on our session bus, its settings in a file of ours: Anthy
# starts in hiragana, not in its latin mode.
export XDG_CONFIG_HOME="$E2E_WORK/config" XDG_CACHE_HOME="$E2E_WORK/cache" GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0
# The engine is Python run as "python3": the system's, which has the
# bindings, whatever other Python comes first on the PATH.
PATH=/usr/bin:/bin:$PATH ibus-daemon --replace --panel=disable --emoji-extension=disable --config=disable \
    >"$E2E_WORK/ibus.log" 2>&1 &
E2E_PIDS+=("$!")
# IBus ends the engines it started when it is told to exit.
trap 'ibus exit >/dev/null 2>&1 || true; e2e_cleanup' EXIT
anthy_on() {
    ibus engine anthy >/dev/null 2>&1 || true
    [ "$(ibus engine 2>/dev/null)" = anthy ] && return 0
    tail -n3 "$E2E_WORK/ibus.log" >&2
    return 1
}
e2e_wait_for 60 "IBus to run the Anthy engine" anthy_on
export QT_IM_MODULE=ibus

e2e_start
pid=$E2E_PID
e2e_wait_app "$pid"
e2e_expect "$pid" 60 "cmdOPEN=enabled=true"
e2e_press "$pid" cmdEDIT
e2e_press_in "$pid" '^編集$' 新規ディスク作成
e2e_answer "$pid" "保存するファイル名" OK
e2e_wait_focus '新規ディスク作成'

shot="$E2E_WORK/screen.png"
# (Not "now": the kit's waiting loop keeps its clock in a variable of that
# name, which the functions it runs would see instead.)
latest="$E2E_WORK/latest.png"
# The screen differs from the shot $1 by more than the blinking caret.
screen_changed() {
    local n
    e2e_shot "png:$latest"
    n=$(compare -metric AE "$1" "$latest" null: 2>&1 || true)
    [[ "$n" =~ ^[0-9]+ ]] && (( BASH_REMATCH[0] > 100 )) && return 0
    echo "$n pixels changed" >&2
    return 1
}
field_is() {
    local text
    text=$(e2e_a11y focus-text "$pid") || return 1
    [ "$text" = "$1" ] && return 0
    echo "the field holds '$text'" >&2
    return 1
}

# compose KEYS: types romaji keys and waits until the composition shows;
# the field's text is still what it was.
compose() {
    local before
    before=$(e2e_a11y focus-text "$pid")
    e2e_settled_shot "$shot"
    xdotool type -- "$1"
    e2e_wait_for 30 "the composition of '$1' to show" screen_changed "$shot"
    field_is "$before" || e2e_fail "the composition of '$1' counts as the field's text"
}

compose nihongo
xdotool key Return
e2e_wait_for 30 "the word to be committed" field_is "にほんご"

# 8 bytes and 22 more: the title's 30.
compose aiueoaiueoa
xdotool key Return
full="にほんごあいうえおあいうえおあ"
e2e_wait_for 30 "the kana to be committed" field_is "$full"

# The full field refuses the next commit. Backspace, which reaches the
# field after it, then takes the last kana of the title, not the refused
# one.
compose ka
xdotool key Return BackSpace
e2e_wait_for 30 "Backspace after the refused commit" field_is "${full%あ}"

echo "1 passed, 0 failed"
