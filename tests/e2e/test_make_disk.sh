#!/usr/bin/env bash
# A disk made from nothing, as a user makes one: the edit panel creates an
# empty disk, two audio files are opened and added, each with its title,
# the second is moved up, and the disk is closed from the disk icon's menu.
# Read back with the command-line tool, the file holds both tracks in the
# new order with the titles typed, and each track's bytes are the file's.
#
#   test_make_disk.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
e2e_setup "$1"
e2e_a11y_setup

sox -n -r 8000 -c 1 -b 8 "$E2E_WORK/low.wav" synth 1.2 sine 330
sox -n -r 8000 -c 1 -b 8 "$E2E_WORK/high.wav" synth 2.2 sine 660

e2e_start
pid=$E2E_PID
e2e_wait_app "$pid"
e2e_expect "$pid" 60 "cmdOPEN=enabled=true"
e2e_press "$pid" cmdEDIT

# 新規ディスク作成: the question, the volume title and file name, the save
# dialog, the message that it is made.
e2e_press_in "$pid" '^編集$' 新規ディスク作成
e2e_answer "$pid" "保存するファイル名" OK
e2e_wait_focus '新規ディスク作成'
e2e_type "$pid" "手作り"
xdotool key Return
e2e_type "$pid" "made"
xdotool key Return
e2e_wait_focus '保存'
xdotool key ctrl+a
e2e_type "$pid" "$E2E_WORK/made.dsk"
# The button is pressed by its own action: the list of completions that
# typing may raise could take a click or an Enter for itself.
e2e_activate "$pid" --window '保存' '保存(S)'
e2e_answer "$pid" "作成完了" OK
[ -f "$E2E_WORK/made.dsk" ] || e2e_fail "no disk file was made"
e2e_expect "$pid" 30 "lblVOL_0=name=手作り" "lblVOL_1=name=made.dsk" "lblVOL_3=name=38 Byte"

# Opens an audio file with the open button and adds it with a title.
add_file() {
    local file=$1 title=$2 artist=$3
    e2e_press "$pid" cmdOPEN
    e2e_wait_focus '^開く$'
    xdotool key ctrl+a
    e2e_type "$pid" "$file"
    e2e_activate "$pid" --window '^開く$' '開く(O)'
    e2e_expect "$pid" 30 "lblADD=name=$(basename "$file")"
    e2e_press_in "$pid" '^編集$' ディスクに追加
    e2e_answer "$pid" "「タイトル」と「アーティスト」を入力して下さい" OK
    e2e_wait_focus 'ディスクに追加'
    e2e_type "$pid" "$title"
    xdotool key Return
    e2e_type "$pid" "$artist"
    xdotool key Return
    e2e_answer "$pid" "タイトル名　：　$title" OK  # the summary
    e2e_answer "$pid" "ディスクファイルに追加　完了" OK
}
add_file "$E2E_WORK/low.wav" "低い音" "Sine"
e2e_expect "$pid" 30 "lblDSKt_1=name=低い音  " "lblADD=name="
add_file "$E2E_WORK/high.wav" "高い音" "Sine"
e2e_expect "$pid" 30 "lblDSKt_2=name=高い音  " "lblVOL_2=name=00：03"

# ▲上に移動 on the new track, lit in row 2.
e2e_press_in "$pid" '^編集$' ▲上に移動
e2e_expect "$pid" 30 "lblDSKt_1=name=高い音  " "lblDSKt_2=name=低い音  "

# ディスクファイルを閉じる from the disk icon's menu (its first entry), then
# OK. The bus does not list a pop-up menu; it is known as the window that
# the press brought up.
before=$(e2e_windows "$pid")
e2e_press "$pid" imgICON 3
e2e_new_window "$pid" "$before" "the disk icon's menu" >/dev/null
xdotool key Down Return
e2e_answer "$pid" "現在のディスクファイルを閉じます" OK
e2e_expect "$pid" 30 "lblVOL_1=name=" "lblDSKt_1=name="

info=$("$tool" info --json "$E2E_WORK/made.dsk") || e2e_fail "info failed"
/usr/bin/python3 - "$info" <<'PY' || e2e_fail "the disk does not hold what was made: $info"
import json, sys
d = json.loads(sys.argv[1])
tracks = sorted(d["tracks"], key=lambda t: t["order"])
assert d["volume_title"] == "手作り", d["volume_title"]
assert [t["title"] for t in tracks] == ["高い音", "低い音"], tracks
assert [t["artist"] for t in tracks] == ["Sine", "Sine"], tracks
PY
"$tool" extract "$E2E_WORK/made.dsk" 1 -o "$E2E_WORK/first" >/dev/null
"$tool" extract "$E2E_WORK/made.dsk" 2 -o "$E2E_WORK/second" >/dev/null
cmp -s "$E2E_WORK/first" "$E2E_WORK/high.wav" || e2e_fail "track 1 is not high.wav"
cmp -s "$E2E_WORK/second" "$E2E_WORK/low.wav" || e2e_fail "track 2 is not low.wav"
echo "1 passed, 0 failed"
