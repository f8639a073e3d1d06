#!/usr/bin/env bash
# mivola-disk end to end on real files: every disk command, its output, its
# exit code and the bytes it leaves.
set -u
tool=${1:?path to mivola-disk}
. "$(dirname "$0")/disk_fixtures.bash"
enter_scratch_folder
o=out.txt e=err.txt

# Three tracks; slot 3 is a tagged MP3 and plays first.
mkdisk d.dsk "VOL" 82:100:10:2:one:a.wav 77:50:30:3:two:b.mid 255:300:62:1:three:c.mp3

# info: the exact JSON of the directory.
run 0 $o $e -- "$tool" info d.dsk --json
cat >want.json <<'EOF'
{
  "path": "d.dsk",
  "file_size": 788,
  "magic": "DSK",
  "track_count": 3,
  "data_length": 450,
  "volume_title": "VOL",
  "tracks": [
    {"slot": 1, "order": 2, "marker": "D", "check_byte": 82, "type_code": 10, "size": 100, "position": 39, "seconds": 7, "media": [44, 8, 2], "title": "one", "artist": "artist", "source_name": "a.wav", "tag": null},
    {"slot": 2, "order": 3, "marker": "D", "check_byte": 77, "type_code": 30, "size": 50, "position": 139, "seconds": 7, "media": [44, 8, 2], "title": "two", "artist": "artist", "source_name": "b.mid", "tag": null},
    {"slot": 3, "order": 1, "marker": "D", "check_byte": 255, "type_code": 62, "size": 300, "position": 189, "seconds": 7, "media": [44, 8, 2], "title": "three", "artist": "artist", "source_name": "c.mp3", "tag": {"title": "three", "artist": "", "album": "", "year": "", "comment": "", "genre": 148}}
  ]
}
EOF
check "info --json prints the directory" same $o want.json
run 0 $o $e -- "$tool" info d.dsk
check "the table lists rows in play order" bash -c "grep -E '^ +[0-9]' $o | awk '{print \$1, \$2}' | tr '\n' ' ' | grep -qx '1 3 2 1 3 2 '"
run 0 $o $e -- "$tool" verify d.dsk
check "verify prints ok" same $o <(echo ok)

# create: refuses to replace without --force, and a title over 30 bytes.
run 0 $o $e -- "$tool" create new.dsk --title "Ｎｅｗ"
check "create writes the 38-byte header" same new.dsk <(printf 'DSK\0\0\0\0\0'; printf 'Ｎｅｗ' | iconv -f UTF-8 -t CP932; zeros 24)
run 1 $o $e -- "$tool" create d.dsk
check "create keeps an existing file" contains $e "--force"
run 1 $o $e -- "$tool" create x.dsk --title "1234567890123456789012345678901"
check "a 31-byte title is refused" contains $e "31 bytes"
check "nothing was created" test ! -e x.dsk

# move and set-title change the order-number bytes and the title only.
cp d.dsk before.dsk
run 0 $o $e -- "$tool" move d.dsk 1 down
run 0 $o $e -- "$tool" set-title d.dsk "あいうえおかきくけこさしすせそ"
cmp -l before.dsk d.dsk | awk '{print $1 - 1}' >changed.txt
# title bytes 8..37 (30 bytes, all changed by this title), then the order
# bytes of slots 1 (2 -> 1) and 3 (1 -> 2): the directory starts at 488.
check "move and set-title touch only their bytes" same changed.txt <(seq 8 37; echo 491; echo 691)
run 0 $o $e -- "$tool" info d.dsk --json
check "the title reads back" contains $o '"volume_title": "あいうえおかきくけこさしすせそ"'
run 1 $o $e -- "$tool" move d.dsk 1 up
check "the first row does not move up" contains $e "already the first"

# set-track with --sync-tag writes the directory and the track's tag.
run 0 $o $e -- "$tool" set-track d.dsk 2 --title "New" --artist "Me" --sync-tag
run 0 $o $e -- "$tool" info d.dsk --json
check "the entry takes the title" contains $o '"slot": 3, "order": 2,'
check "the tag takes the title" contains $o '"tag": {"title": "New", "artist": "Me"'
run 1 $o $e -- "$tool" set-track d.dsk 1 --sync-tag
check "a track without a tag has none to sync" contains $e "no ID3v1 tag"

# extract: the stored bytes under the source name; no overwriting unless --force.
run 0 $o $e -- "$tool" extract d.dsk 2
check "extract writes the track's bytes" same c.mp3 <(tail -c +189 d.dsk | head -c 300)
run 1 $o $e -- "$tool" extract d.dsk 2
check "extract keeps an existing file" contains $e "--force"
head -c 5000 /dev/urandom >long.bin
run 0 $o $e -- "$tool" extract d.dsk 3 -o long.bin --force
check "--force replaces a longer file whole" same long.bin <(tail -c +139 d.dsk | head -c 50)

# merge: 3 + 3 tracks of the disk with itself; 6 + 6 is refused.
run 0 $o $e -- "$tool" merge d.dsk d.dsk
run 0 $o $e -- "$tool" verify d.dsk
run 0 $o $e -- "$tool" info d.dsk --json
check "merge doubles the tracks" contains $o '"track_count": 6'
check "the added tracks follow in the play order" contains $o '"slot": 6, "order": 5,'
cp d.dsk six.dsk
run 1 $o $e -- "$tool" merge d.dsk six.dsk
check "merging past ten tracks is refused" contains $e "6 + 6 = 12"
check "the refused merge left the disk" same d.dsk six.dsk

# delete: order numbers close up, the file stays consistent.
run 0 $o $e -- "$tool" delete d.dsk 1
run 0 $o $e -- "$tool" verify d.dsk
run 0 $o $e -- "$tool" info d.dsk --json
check "five tracks are left" contains $o '"track_count": 5'
for i in 5 4 3 2 1; do run 0 $o $e -- "$tool" delete d.dsk 1; done
check "deleting the last track leaves the 38-byte header" test "$(stat -c %s d.dsk)" -eq 38
run 0 $o $e -- "$tool" info d.dsk
check "the emptied disk keeps its title" contains $o "あいうえおかきくけこさしすせそ"

# Usage errors.
run 1 $o $e -- "$tool" delete d.dsk 0
run 1 $o $e -- "$tool" frobnicate
run 1 $o $e -- "$tool" info missing.dsk
check "a missing disk is named" contains $e "missing.dsk: no such disk file"
run 1 $o $e -- "$tool" info d.dsk --bogus
check "an unknown option is named" contains $e "unknown option --bogus"

finish
