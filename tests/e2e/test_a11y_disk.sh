#!/usr/bin/env bash
# The built program under Xvfb opens the demo disk named on its command line,
# and a screen reader reading the accessibility bus finds every control of
# the main window at its place with the texts the user sees: the three rows'
# numbers, titles, times and artists, the seven empty rows, the volume title,
# file name, total time and size, and the names the picture-only controls
# take from their tooltips. The toggle picture hides the list and then reads
# "開く", and shows it again.
#
#   test_a11y_disk.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_setup "$1"
e2e_a11y_setup

e2e_demo_disk
# The size label counts the file's bytes with thousands separated by commas.
size=$(stat -c %s "$E2E_DEMO" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta')

e2e_start "$E2E_DEMO"
e2e_wait_app "$E2E_PID"

rows=(
    "lblNUM_1=name= 1" "lblDSKt_1=name=さくらさくら  " "lblDSKm_1=name=00：21" "lblDSKa_1=name=  ミヴォラ合奏団"
    "lblNUM_2=name= 2" "lblDSKt_2=name=荒城の月  " "lblDSKm_2=name=00：18" "lblDSKa_2=name=  ミヴォラ電子楽団"
    "lblNUM_3=name= 3" "lblDSKt_3=name=蛍の光  " "lblDSKm_3=name=00：12" "lblDSKa_3=name=  ミヴォラ合奏団"
)
for r in 4 5 6 7 8 9 10; do
    rows+=("lblNUM_$r=name=$(printf %2d "$r")" "lblDSKt_$r=name=" "lblDSKm_$r=name=" "lblDSKa_$r=name=")
done
# Row 0 is the single file's row: nothing is open there.
rows+=("lblNUM_0=name= *" "lblDSKt_0=name=" "lblDSKt_0=description=アクティブ" "lblADD=name=")

# The disk is read at the end of the opening sequence, and the window is
# enabled when that sequence ends.
e2e_expect "$E2E_PID" 60 \
    "lblVOL_0=name=ミヴォラ　デモディスク" "lblVOL_1=name=demo.dsk" "lblVOL_2=name=00：51" \
    "lblVOL_3=name=$size byte" "cmdOPEN=enabled=true" "${rows[@]}"

e2e_expect "$E2E_PID" 5 \
    "cmdOPEN=role=push button" "cmdOPEN=name=≪  ファイル読み込み" \
    "cmdEDIT=name=  編集  ≫" "cmdEND=name=ソフト終了" \
    "imgMIV=role=image" "imgMIV=name=再生PS／コントロール" "imgMIV=description=再生PS／コントロール" \
    "cmdAUTO=role=push button" "cmdAUTO=name=AUTO／リピート" "cmdAUTO=description=AUTO／リピート" \
    "imgFILE=name=ファイル情報／閉じる" "imgICON=name=ファイル情報／閉じる" \
    "imgDSKoc=name=閉じる" "lblVOL_0=description=　／タイトル編集" \
    "lblDSKt_1=description=アクティブ／タイトル編集" \
    "Label1=name=ディスク ：  タイトル  ／ アーティスト"

main=$(e2e_window "$E2E_PID" '^ミヴォラ$')
e2e_press "$E2E_PID" imgDSKoc
e2e_wait_size "$main" 457 167 "the toggle to hide the list"
e2e_expect "$E2E_PID" 10 "imgDSKoc=name=開く" "imgDSKoc=description=　開く　"
e2e_press "$E2E_PID" imgDSKoc
e2e_wait_size "$main" 457 386 "the toggle to show the list"
e2e_expect "$E2E_PID" 10 "imgDSKoc=name=閉じる" "lblDSKt_3=name=蛍の光  "
echo "1 passed, 0 failed"
