#!/usr/bin/env bash
# A keyboard user walks Tab through the main window, the edit panel and the
# control panel, each opened by keyboard: Tab to "  編集  ≫" and Space opens
# the edit panel; Tab to the disc picture and the menu key (the keyboard's
# right button) opens the control panel; and through the main window again
# once Space on the list's toggle has made it short. In each window the walk goes until
# the focus comes back to where it began, reading after every key the
# control that holds the focus on the accessibility bus, as a screen reader
# follows it. Every control the walk meets must be enabled, lie where the
# user sees it and carry a name; and the walk must meet every control of the
# window that is enabled and takes the focus.
#
#   test_keyboard_tab.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_setup "$1"
e2e_a11y_setup
# A keyboard user's desktop gives a newly shown window the keys.
e2e_window_manager

e2e_demo_disk
e2e_start "$E2E_DEMO"
pid=$E2E_PID
e2e_wait_app "$pid"
e2e_expect "$pid" 60 "lblVOL_0=name=ミヴォラ　デモディスク" "cmdOPEN=enabled=true"

# The focused control, as a11y.py focus prints it.
focused() { e2e_a11y focus "$pid"; }

# The focused control, once it is in the window titled /$1/ and is not $2.
focus_moved() {
    local now
    now=$(focused) || return 1
    [[ "${now%%$'\t'*}" =~ $1 ]] || { echo "the focus is in '${now%%$'\t'*}'" >&2; return 1; }
    [ "$now" != "$2" ] || { echo "the focus stays on: $now" >&2; return 1; }
    echo "$now"
}

# Presses Tab and waits for the focus to move on in the window titled /$1/
# from the control $2; prints where it went.
tab() {
    xdotool key Tab
    e2e_wait_for 30 "Tab to move the focus on from: $2" focus_moved "$1" "$2"
}

# Walks Tab round the window titled /$1/ until the focus is back on the
# control it started from, and checks what it met. The walk is in WALKED.
walk() {
    local title=$1 first now line name where states
    WALKED=()
    first=$(tab "$title" "none")
    now=$first
    while :; do
        WALKED+=("$now")
        [ "${#WALKED[@]}" -le 40 ] || e2e_fail "Tab in /$title/ never came back to: $first"
        now=$(tab "$title" "$now")
        [ "$now" != "$first" ] || break
        for line in "${WALKED[@]}"; do
            [ "$line" != "$now" ] || e2e_fail "Tab in /$title/ went round without its first control: $now"
        done
    done
    for line in "${WALKED[@]}"; do
        IFS=$'\t' read -r _ _ name where states <<<"$line"
        [ -n "${name// /}" ] || e2e_fail "Tab in /$title/ reached a control without a name at $where"
        [[ " $states " == *" enabled "* ]] || e2e_fail "Tab in /$title/ reached the disabled '$name'"
        [[ " $states " == *" inside "* ]] || e2e_fail "Tab in /$title/ reached '$name' out of sight at $where"
    done
    local reached expected
    reached=$(printf '%s\n' "${WALKED[@]}" | cut -f2-4 | sort)
    expected=$(e2e_a11y focusable "$pid" "$title" | cut -f2-4 | sort)
    [ "$reached" = "$expected" ] ||
        e2e_fail "Tab in /$title/ reached"$'\n'"$reached"$'\n'"but the window's enabled controls that take the focus are"$'\n'"$expected"
    printf 'Tab in /%s/:\n' "$title"
    printf '  %s\n' "${WALKED[@]}"
}

# Tab until the control named $2 in the window titled /$1/ has the focus.
tab_to() {
    local now i
    now=$(focused || true)
    for (( i = 0; i < 40; i++ )); do
        IFS=$'\t' read -r _ _ name _ <<<"$now"
        [ "$name" = "$2" ] && return 0
        now=$(tab "$1" "$now")
    done
    e2e_fail "Tab never reached '$2' in /$1/"
}

# walked_in_order NAME...: the walk met the controls of these names in this
# order, wherever round the circle it began.
walked_in_order() {
    local names want
    names=$(printf '%s\n' "${WALKED[@]}" | cut -f3 | sed 's/ *$//' | paste -sd'|')
    want=$(printf '%s|' "$@")
    [[ "$names|$names|" == *"|$want"* || "$names|$names|" == "$want"* ]] ||
        e2e_fail "Tab went in the order '$names', not '${want%|}'"
}

e2e_wait_focus '^ミヴォラ$'
walk '^ミヴォラ$'
# As the eye reads the window: the file's line, the player, the disk's line,
# then down the list.
walked_in_order ファイル情報／閉じる "≪  ファイル読み込み" 再生PS／コントロール "  編集  ≫" ソフト終了 \
    AUTO／リピート 閉じる ミヴォラ　デモディスク ファイル情報／閉じる さくらさくら 荒城の月 蛍の光

# The edit panel: its button, and Space.
tab_to '^ミヴォラ$' "  編集  ≫"
xdotool key space
e2e_wait_focus '^編集$'
walk '^編集$'

# The control panel: the disc picture, and the menu key.
xdotool key alt+Tab
e2e_wait_focus '^ミヴォラ$'
tab_to '^ミヴォラ$' "再生PS／コントロール"
xdotool key Menu
e2e_wait_focus '^コントロール$'
walk '^コントロール$'

# The short window: the list, the volume title and the disk icon go below
# its edge, and Tab passes them by.
xdotool key alt+Tab
e2e_wait_focus '^ミヴォラ$'
tab_to '^ミヴォラ$' "閉じる"
xdotool key space
main=$(e2e_window "$pid" '^ミヴォラ$')
e2e_wait_size "$main" 457 167 "Space on the toggle to hide the list"
walk '^ミヴォラ$'
for line in "${WALKED[@]}"; do
    case "$(cut -f3 <<<"$line")" in
        *さくらさくら* | ミヴォラ　デモディスク) e2e_fail "Tab reached what the short window hides: $line" ;;
    esac
done

echo "1 passed, 0 failed"
