#!/usr/bin/env bash
# Installed into a scratch prefix that the desktop's data folders name, the
# program's MIME type is known for disk files by content and by name, and the
# installed program shows the disk type's own icon beside the volume title
# after opening a disk. The installed program keeps its play file in the
# user's data folder, not beside itself.
#
#   test_installed_icon.sh <mivola> <mivola-disk>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=$(cd "$(dirname "$1")" && pwd)
for tool in update-mime-database xdg-mime gio; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing: run scripts/install-deps"
done
e2e_setup "$1"
e2e_a11y_setup

prefix="$E2E_WORK/prefix"
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(tail -n5 "$E2E_WORK/install.log")"
for f in bin/mivola bin/mivola-disk share/mivola/demo.dsk share/applications/mivola.desktop \
         share/mime/packages/mivola.xml share/metainfo/io.github.mivola.metainfo.xml \
         share/man/man1/mivola-disk.1.gz share/icons/hicolor/32x32/mimetypes/application-x-mivola-disk.png \
         share/icons/hicolor/scalable/apps/mivola.svg; do
    [ -f "$prefix/$f" ] || e2e_fail "not installed: $f"
done
# The installed tool finds its play-time module in the library folder (an
# AIFF file: a PCM WAVE file's header alone would tell its time).
sox -n -r 8000 -c 1 -b 16 "$E2E_WORK/t.aif" synth 1.5 sine 440
"$prefix/bin/mivola-disk" create "$E2E_WORK/t.dsk" >/dev/null
"$prefix/bin/mivola-disk" add "$E2E_WORK/t.dsk" "$E2E_WORK/t.aif" >/dev/null 2>"$E2E_WORK/add.err" ||
    e2e_fail "the installed tool cannot add: $(cat "$E2E_WORK/add.err")"
[ ! -s "$E2E_WORK/add.err" ] || e2e_fail "the installed tool did not load its play-time module: $(cat "$E2E_WORK/add.err")"
update-mime-database "$prefix/share/mime"
export XDG_DATA_DIRS="$prefix/share:/usr/share"

# By name, whatever the content; by content, whatever the name.
printf 'DSK' >"$E2E_WORK/x.dsk"
printf 'DSK' >"$E2E_WORK/x.d_q"
printf 'DSK\0\0\0' >"$E2E_WORK/noname"
for f in x.dsk x.d_q noname; do
    type=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$E2E_WORK/$f")
    [ "$type" = application/x-mivola-disk ] || e2e_fail "xdg-mime says $f is '$type'"
done

E2E_APP="$prefix/bin/mivola"
e2e_start "$prefix/share/mivola/demo.dsk"
pid=$E2E_PID
main=$(e2e_window "$pid" '^ミヴォラ$')
e2e_wait_size "$main" 457 386 "the disk list to be shown"
e2e_wait_for 30 "the play file in the user's data folder" test -f "$XDG_DATA_HOME/mivola/dsk.pfn"
[ -e "$prefix/bin/dsk.pfn" ] && e2e_fail "the play file was made beside the installed program"

# imgICON, where the bus has it, against the installed 32-pixel icon laid on
# the picture's own background (its top-left pixel, where the icon is
# transparent).
e2e_expect "$pid" 60 "cmdOPEN=enabled=true" "lblVOL_1=name=demo.dsk"
place=$(e2e_locate "$pid" imgICON imgICON)
read -r x y <<<"$place"
e2e_settled_shot "$E2E_WORK/shot.png"
convert "$E2E_WORK/shot.png" -crop "32x32+$((x - 16))+$((y - 16))" +repage "$E2E_WORK/icon.png"
bg=$(convert "$E2E_WORK/icon.png" -format '%[pixel:p{0,0}]' info:)
convert -size 32x32 "xc:$bg" "$prefix/share/icons/hicolor/32x32/mimetypes/application-x-mivola-disk.png" \
    -composite "$E2E_WORK/expected.png"
differ=$(compare -metric AE -fuzz 10% "$E2E_WORK/icon.png" "$E2E_WORK/expected.png" null: 2>&1 || true)
if [ "${differ%%.*}" -gt 60 ]; then
    mkdir -p "$E2E_KEEP"
    cp "$E2E_WORK/icon.png" "$E2E_WORK/expected.png" "$E2E_KEEP/"
    e2e_fail "imgICON is not the disk type's icon ($differ of 1024 pixels differ)"
fi

e2e_quit "$pid"
echo "1 passed, 0 failed"
