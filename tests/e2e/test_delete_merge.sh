#!/usr/bin/env bash
# The built program under Xvfb, driven as a user drives it: with the edit
# panel open, row 2 of a three-track disk is chosen and deleted (削除, OK,
# OK); then a two-track disk is chosen in the open dialog, the close question
# is answered with Cancel, the merge and counts questions with OK. The disk
# file is read back with the command-line tool after each step and every
# track's bytes are compared. Last, the tool adds a track behind the
# program's back before 削除 is pressed: the program writes nothing over it
# and reads the disk again when told to.
#
#   test_delete_merge.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
tool=$2
e2e_setup "$1"
e2e_a11y_setup

i=0
for name in a b c d e; do
    i=$((i + 1))
    e2e_wave "$E2E_WORK/$name.wav" $((1500 + 500 * i)) $((100 + 10 * i))
done
make_disk() {
    local disk=$1 n
    shift
    "$tool" create "$disk" --title "T" >/dev/null
    for n in "$@"; do "$tool" add "$disk" "$E2E_WORK/$n.wav" --title "$n" --seconds 1 >/dev/null; done
}
base="$E2E_WORK/base.dsk"
added="$E2E_WORK/added.dsk"
make_disk "$base" a b c
make_disk "$added" d e

# The disk holds exactly these files, in this play order.
expect_tracks() {
    local n=$# order=0 name json
    json=$("$tool" info --json "$base") || e2e_fail "the disk does not read back: $json"
    grep -q "\"track_count\": $n," <<<"$json" || e2e_fail "not $n tracks: $json"
    for name in "$@"; do
        order=$((order + 1))
        "$tool" extract "$base" "$order" -o "$E2E_WORK/out.$order" --force >/dev/null ||
            e2e_fail "track $order does not extract"
        cmp -s "$E2E_WORK/out.$order" "$E2E_WORK/$name.wav" || e2e_fail "track $order is not $name.wav"
    done
}

e2e_start "$base"
pid=$E2E_PID
playfile="$E2E_WORK/app/dsk.pfn"
e2e_expect "$pid" 60 "lblVOL_1=name=base.dsk" "lblDSKt_2=name=b  " "cmdOPEN=enabled=true"
e2e_wait_for 30 "the play file to hold a.wav" cmp -s "$playfile" "$E2E_WORK/a.wav"
e2e_press "$pid" cmdEDIT
e2e_press "$pid" lblDSKt_2
e2e_wait_for 30 "the play file to hold b.wav" cmp -s "$playfile" "$E2E_WORK/b.wav"

e2e_press_in "$pid" '^編集$' 削除
e2e_answer "$pid" "を 削除します。　よろしいですか？" OK
e2e_answer "$pid" "削除 完了！" OK
expect_tracks a c
e2e_wait_for 30 "the play file to hold a.wav after the delete" cmp -s "$playfile" "$E2E_WORK/a.wav"

# The open dialog: the file name typed whole, then its open button pressed
# by its own action. The list of completions that typing raises may take an
# Enter or a click for itself, to close; the action opens the file whatever
# that list is doing.
e2e_press "$pid" cmdOPEN
e2e_wait_focus '^開く$'
e2e_type "$pid" "$added"
e2e_activate "$pid" --window '^開く$' '開く(O)'
e2e_answer "$pid" "現在のディスクファイルを閉じます" キャンセル  # do not close the open disk
e2e_answer "$pid" "「選択されたディスクファイルの全曲」を" OK
e2e_answer "$pid" "合計 ＝ 4" OK
e2e_answer "$pid" "追加完了" OK
expect_tracks a c d e
e2e_wait_for 30 "the play file to hold a.wav after the merge" cmp -s "$playfile" "$E2E_WORK/a.wav"

# Another writer: the tool adds a track behind the program's back, then 削除
# is pressed on row 1. Nothing is written over the tool's change; the
# program says the disk changed outside it and, on OK, reads it again.
"$tool" add "$base" "$E2E_WORK/b.wav" --title b --seconds 1 >/dev/null
e2e_press "$pid" lblDSKt_1
e2e_press_in "$pid" '^編集$' 削除
e2e_answer "$pid" "を 削除します。　よろしいですか？" OK
e2e_wait_box "$pid" "このソフトの外で 変更されています！"
[ -n "${MIVOLA_E2E_SHOTS:-}" ] && e2e_settled_shot "$MIVOLA_E2E_SHOTS/changed-outside.png"
expect_tracks a c d e b
e2e_answer "$pid" "このソフトの外で 変更されています！" OK
e2e_expect "$pid" 60 "lblDSKt_5=name=b  "
expect_tracks a c d e b

e2e_quit "$pid"
echo "1 passed, 0 failed"
