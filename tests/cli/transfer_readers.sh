#!/usr/bin/env bash
# What export writes, read by other programs: the playlist by
# totem-pl-parser (the playlist reader of the GNOME players, through its
# GObject bindings in the system's Python) with every entry and title, and
# the ID3v2 tags of --id3v2 copies by mutagen, in UTF-8.
set -uo pipefail
tool=$(realpath "${1:?path to mivola-disk}") || exit 1
. "$(dirname "$0")/disk_fixtures.bash"
export LC_ALL=C.UTF-8
command -v lame >/dev/null || { echo "SKIP: lame is not installed (scripts/install-deps)" >&2; exit 77; }
reader=$(command -v mutagen-inspect) ||
    { echo "SKIP: mutagen-inspect is not installed (scripts/install-deps)" >&2; exit 77; }
mutagen_py=$(sed -n '1s/^#!//p' "$reader")
sys_py=/usr/bin/python3
"$sys_py" -c 'import gi; gi.require_version("TotemPlParser", "1.0"); from gi.repository import TotemPlParser' 2>/dev/null ||
    { echo "SKIP: totem-pl-parser's bindings (gir1.2-totemplparser-1.0) are not installed (scripts/install-deps)" >&2; exit 77; }
enter_scratch_folder

wave 44100 16 1 44100 >tone.wav
lame --quiet -b 64 tone.wav a.mp3 || exit 1
wave 8000 8 1 8000 90 >b.wav
"$tool" create d.dsk --title "旅の歌" >/dev/null
"$tool" add d.dsk a.mp3 --title "夜明けの歌～序" --artist "山田①" --seconds 3 >/dev/null
"$tool" add d.dsk b.wav --title "波/音" --seconds 1 >/dev/null
mkdir out
run 0 out.txt err.txt -- "$tool" export d.dsk out --playlist --id3v2

# Every entry as totem-pl-parser reads it: file name, then title.
"$sys_py" - "out/旅の歌.m3u8" >entries.txt <<'PY'
import sys, gi
gi.require_version("TotemPlParser", "1.0")
from gi.repository import TotemPlParser, Gio
parser = TotemPlParser.Parser()
parser.connect("entry-parsed", lambda p, uri, meta: print(
    Gio.File.new_for_uri(uri).get_basename() + "|" + (meta.get("title") or "")))
result = parser.parse(Gio.File.new_for_path(sys.argv[1]).get_uri(), False)
sys.exit(0 if result == TotemPlParser.ParserResult.SUCCESS else 1)
PY
check "totem-pl-parser reads the playlist" test $? -eq 0
check "totem-pl-parser finds every entry and title" same entries.txt \
    <(printf '%s\n' "01 夜明けの歌～序.mp3|山田① - 夜明けの歌～序" "02 波_音.wav|波/音")

# The ID3v2 tag of the MP3 copy as mutagen reads it.
PYTHONIOENCODING=utf-8 "$mutagen_py" - "out/01 夜明けの歌～序.mp3" >tags.txt <<'PY'
import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], load_v1=False)
print(t.version[:2], t["TIT2"].text[0], t["TPE1"].text[0], t["TALB"].text[0], t["TRCK"].text[0], t["TIT2"].encoding)
PY
check "mutagen reads the UTF-8 texts" same tags.txt <(echo "(2, 4) 夜明けの歌～序 山田① 旅の歌 1/2 Encoding.UTF8")
finish
