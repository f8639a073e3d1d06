#!/usr/bin/env bash
# Tags of MP3s as users have them, end to end through mivola-disk: a file
# made by lame with its usual ID3v2 tag in front and ID3v1 tag at the end,
# and ID3v2 titles written by mutagen in each text encoding. mutagen, another
# tag reader, reads back what the tool wrote; texts CP932 cannot hold are
# refused by every text option.
set -uo pipefail
tool=$(realpath "${1:?path to mivola-disk}") || exit 1
[ -x "$tool" ] || { echo "no tool at $1" >&2; exit 1; }

. "$(dirname "$0")/disk_fixtures.bash"
command -v lame > /dev/null || { echo "SKIP: lame is not installed (scripts/install-deps)" >&2; exit 77; }
reader=$(command -v mutagen-inspect) ||
    { echo "SKIP: mutagen-inspect is not installed (scripts/install-deps)" >&2; exit 77; }
# The Python that mutagen was installed for.
py=$(sed -n '1s/^#!//p' "$reader")
enter_scratch_folder

# ID3v2 of FILE as mutagen reads it, without the ID3v1 tag.
v2() {
    PYTHONIOENCODING=utf-8 "$py" -c 'import sys; from mutagen.id3 import ID3
print(ID3(sys.argv[1], load_v1=False).pprint())' "$1"
}
# ID3v1 of FILE as mutagen reads it, one FRAME=text a line, the texts read
# back as the CP932 they are.
v1() {
    PYTHONIOENCODING=utf-8 "$py" -c 'import sys; from mutagen.id3._id3v1 import ParseID3v1
frames = ParseID3v1(open(sys.argv[1], "rb").read()[-128:]) or {}
for k in sorted(frames):
    print(k + "=" + str(frames[k].text[0]).encode("latin-1").decode("cp932"))' "$1"
}
size() { stat -c %s "$1"; }

wave 44100 16 1 88200 > tone.wav
lame --quiet -b 64 --tt Old --ta Singer --tl Album --ty 2001 --tc note --tn 7 --tg Rock tone.wav song.mp3
check "lame's file begins with an ID3v2 tag" [ "$(head -c 3 song.mp3)" = ID3 ]
check "and ends with an ID3v1 tag" [ "$(tail -c 128 song.mp3 | head -c 3)" = TAG ]
v2 song.mp3 > v2.before
n=$(size song.mp3)

# A genre alone changes the genre byte alone.
cp song.mp3 genre.mp3
run 0 o e -- "$tool" tag genre.mp3 --genre Pop
check "a genre-only commit changes one byte, the last" [ "$(cmp -l song.mp3 genre.mp3 | awk '{print $1}')" = "$n" ]
check "the other reader finds genre 13" grep -qx 'TCON=13' <(v1 genre.mp3)

# A new title: the ID3v2 tag and the audio keep their bytes, the track
# number of the ID3v1.1 tag stays.
cp song.mp3 title.mp3
run 0 o e -- "$tool" tag title.mp3 --title 春の歌
check "only the ID3v1 tag changed" cmp -s -n $((n - 128)) song.mp3 title.mp3
check "the length stayed" [ "$(size title.mp3)" -eq "$n" ]
v2 title.mp3 > v2.after
check "the other reader reads the ID3v2 tag unchanged" cmp -s v2.before v2.after
v1 title.mp3 > v1.after
for line in 'TIT2=春の歌' 'TPE1=Singer' 'TALB=Album' 'TRCK=7' 'TCON=17'; do
    check "the other reader finds $line in the ID3v1 tag" grep -qx "$line" v1.after
done

# Characters CP932 cannot hold, in every text option of the tool.
run 0 o e -- "$tool" create disk.dsk --title Vol
cp disk.dsk disk.before
for text in 'é' '한' '😀'; do
    for option in --title --artist --album --comment; do
        run 1 o e -- "$tool" tag title.mp3 "$option" "x$text"
        check "tag $option $text names the reason" grep -q 'code page 932 cannot store' e
    done
    run 1 o e -- "$tool" create other.dsk --title "$text"
    run 1 o e -- "$tool" set-title disk.dsk "$text"
    run 1 o e -- "$tool" add disk.dsk song.mp3 --seconds 1 --title "$text"
    run 1 o e -- "$tool" add disk.dsk song.mp3 --seconds 1 --artist "$text"
done
check "the refused tags left the file alone" cmp -s -n $((n - 128)) song.mp3 title.mp3
check "and the tag too" grep -qx 'TIT2=春の歌' <(v1 title.mp3)
check "no disk was written" cmp -s disk.before disk.dsk
check "no disk was created" [ ! -e other.dsk ]
run 0 o e -- "$tool" add disk.dsk song.mp3 --seconds 1
cp disk.dsk disk.before
for option in --title --artist; do
    run 1 o e -- "$tool" set-track disk.dsk 1 "$option" '😀'
done
check "set-track refused them" cmp -s disk.before disk.dsk

# A file without an ID3v1 tag lends the disk the title and artist of its
# ID3v2 tag, in each encoding; cut to 30 bytes; none that CP932 cannot hold.
lame --quiet -b 64 tone.wav plain.mp3
# id3 FILE ENCODING TITLE ARTIST: an ID3v2.4 tag written by mutagen.
id3() {
    cp plain.mp3 "$1"
    PYTHONIOENCODING=utf-8 "$py" -c 'import sys; from mutagen.id3 import ID3, TIT2, TPE1
t = ID3(); e = int(sys.argv[2])
t.add(TIT2(encoding=e, text=sys.argv[3])); t.add(TPE1(encoding=e, text=sys.argv[4])); t.save(sys.argv[1])' "$@"
}
long=あいうえおかきくけこさしすせそた
id3 latin1.mp3 0 'Song No 5' 'Band'
id3 utf16.mp3 1 '春の歌' '歌手'
id3 utf16be.mp3 2 '夏の歌' 'Duo'
id3 utf8.mp3 3 "$long" 'Café'
for f in latin1 utf16 utf16be utf8; do
    check "$f.mp3 has no ID3v1 tag" [ "$(tail -c 128 $f.mp3 | head -c 3)" != TAG ]
done
run 0 o e -- "$tool" create v2.dsk
for f in latin1 utf16 utf16be utf8; do run 0 o e -- "$tool" add v2.dsk $f.mp3 --seconds 1; done
"$tool" info --json v2.dsk > info.json
check "ISO-8859-1" contains info.json '"title": "Song No 5", "artist": "Band"'
check "UTF-16 with its byte-order mark" contains info.json '"title": "春の歌", "artist": "歌手"'
check "UTF-16BE" contains info.json '"title": "夏の歌", "artist": "Duo"'
check "UTF-8, cut to 30 bytes, an artist CP932 cannot hold left empty" \
    contains info.json "\"title\": \"${long%た}\", \"artist\": \"\""

# The add road: such a file takes a provisional ID3v1 tag from those texts;
# the disk keeps the whole file, ID3v2 tag and all, and its first byte as the
# check byte.
run 0 o e -- "$tool" add v2.dsk utf16.mp3 --seconds 1 --tag
run 0 o e -- "$tool" verify v2.dsk
"$tool" info --json v2.dsk > info.json
check "the fifth track is tagged MPEG whose check byte is the I of ID3" \
    contains info.json '"order": 5, "marker": "D", "check_byte": 73, "type_code": 62'
run 0 o e -- "$tool" extract v2.dsk 5 -o track5.mp3
check "the track is the file and 128 bytes more" [ "$(size track5.mp3)" -eq $(($(size utf16.mp3) + 128)) ]
check "the file's bytes come first, unchanged" cmp -s -n "$(size utf16.mp3)" utf16.mp3 track5.mp3
check "the other reader reads its ID3v2 tag unchanged" cmp -s <(v2 utf16.mp3) <(v2 track5.mp3)
v1 track5.mp3 > v1.track
for line in 'TIT2=春の歌' 'TPE1=歌手'; do
    check "the other reader finds $line in the provisional tag" grep -qx "$line" v1.track
done
check "the provisional tag has no genre" [ "$(tail -c 1 track5.mp3 | od -An -tu1 | tr -d ' ')" = 255 ]

finish
