#!/usr/bin/env bash
# Damaged disk files: the tool names the failing check and its values, exits
# 2, and changes nothing; verify lists every broken rule and exits 3.
set -u
tool=${1:?path to mivola-disk}
. "$(dirname "$0")/disk_fixtures.bash"
enter_scratch_folder
o=out.txt e=err.txt

# Two tracks of 100 and 200 bytes: data length 300, directory at 338.
mkdisk sound.dsk "V" 82:100:10:1:one:a.wav 255:200:62:2:two:b.mp3

# damage OFFSET BYTE | expected text in the message
while IFS='|' read -r offset value text; do
    cp sound.dsk bad.dsk
    patch bad.dsk "$offset" "$value"
    cp bad.dsk kept.dsk
    for cmd in "info bad.dsk" "delete bad.dsk 1" "move bad.dsk 1 down" "set-title bad.dsk X"; do
        run 2 $o $e -- "$tool" $cmd
        check "$cmd names the damage: $text" contains $e "$text"
        check "$cmd leaves the file" same bad.dsk kept.dsk
    done
done <<'EOF'
2|88|does not begin with "DSK" (check 1)
338|69|offset 338 (check 2: Q=339, byte found 69)
3|11|counts 11 tracks
341|5|no directory entry has order number 1 (check 4)
38|0|begins with byte 0 but its entry's check byte is 82 (check 5)
441|1|no directory entry has order number 2 (3---2)
EOF

# A data length past the end of the file: the marker byte reads as 0.
cp sound.dsk bad.dsk
patch bad.dsk 5 2  # 300 -> 556
run 2 $o $e -- "$tool" info bad.dsk
check "a marker past the end reads 0" contains $e "(check 2: Q=595, byte found 0)"

# A tagged track whose tag place lacks "T" still opens, with a warning.
cp sound.dsk bad.dsk
patch bad.dsk 210 65
run 0 $o $e -- "$tool" info bad.dsk --json
check "the warning names slot and byte" contains $e "slot 2 has byte 65"
check "the unread tag shows as null" contains $o '"tag": null}'
run 3 $o $e -- "$tool" verify bad.dsk
check "verify names rule 9" same $o <(echo 'invariant 9: slot 2 (type 62) has byte 65 instead of "T" at its tag'"'"'s offset 210')

# verify lists every broken rule, one line each.
cp sound.dsk bad.dsk
patch bad.dsk 342 101  # slot 1's size 100 -> 101
patch bad.dsk 438 69   # slot 2's marker
run 3 $o $e -- "$tool" verify bad.dsk
check "verify lists rules 3, 4 and 6" same <(cut -d: -f1 $o) <(printf 'invariant %s\n' 3 4 6)
head -c 20 sound.dsk >short.dsk
run 3 $o $e -- "$tool" verify short.dsk
check "a file shorter than a header breaks rule 5" same <(cut -d: -f1 $o) <(echo 'invariant 5')

# Merging a damaged disk into a sound one changes neither.
cp sound.dsk base.dsk
cp sound.dsk added.dsk
patch added.dsk 210 65
run 2 $o $e -- "$tool" merge base.dsk added.dsk
check "the tag check names the slot it would take" contains $e "slot 4 has no \"T\""
check "the base disk is untouched" same base.dsk sound.dsk

# Damage that opening does not see (it checks the first track only) must
# not reach a rewrite either: every command that changes a disk checks the
# whole file first, exits 2 with the first broken rule, and writes nothing.
# sound.dsk: slot 1 (order 1) 100 bytes at 39, slot 2 (order 2, tagged)
# 200 bytes at 139; the directory at 338, slot 2's entry at 438.
wave 8000 8 1 200 128 >s.wav
mkdisk other.dsk "O" 65:50:10:1:x:x.wav
put32() { le32 "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
while IFS='|' read -r name how; do
    cp sound.dsk bad.dsk
    eval "$how"
    cp bad.dsk kept.dsk
    cp other.dsk base.dsk
    run 3 $o $e -- "$tool" verify bad.dsk
    for cmd in "add bad.dsk s.wav --seconds 1" "merge bad.dsk other.dsk" "merge base.dsk bad.dsk" \
        "delete bad.dsk 1" "move bad.dsk 1 down" "set-title bad.dsk X" "set-track bad.dsk 1 --title X" \
        "set-track bad.dsk 2 --title X --sync-tag"; do
        run 2 $o $e -- "$tool" $cmd
        check "$name: $cmd says the disk is damaged" contains $e "damaged disk file"
        check "$name: $cmd leaves the disk" same bad.dsk kept.dsk
        check "$name: $cmd leaves the other disk" same base.dsk other.dsk
    done
done <<'EOF2'
cut short by 1 byte|head -c -1 sound.dsk >bad.dsk
cut short by 10 bytes|head -c -10 sound.dsk >bad.dsk
no tracks counted|patch bad.dsk 3 0
eleven tracks counted|patch bad.dsk 3 11
slot 2 size -1|put32 bad.dsk 442 -1
slot 2 size past the end|put32 bad.dsk 442 100000
slot 2 position negative|put32 bad.dsk 446 -139
slot 2 position past the end|put32 bad.dsk 446 100139
slot 2 check byte wrong|patch bad.dsk 439 7
directory not at 38 + L|put32 bad.dsk 4 200
stray bytes after the directory|printf 'D123' >>bad.dsk
EOF2

# The rule named is the first one verify lists.
cp sound.dsk bad.dsk
put32 bad.dsk 442 -1
run 2 $o $e -- "$tool" set-title bad.dsk X
check "the first broken rule is named" contains $e "the data length is 300 but the entries' sizes add up to 99 (invariant 3); nothing was written"

finish
