#!/usr/bin/env bash
# Damaged disk files: the tool names the failing check and its values, exits
# 2, and changes nothing; verify lists every broken rule and exits 3.
set -u
tool=${1:?path to mivola-disk}
. "$(dirname "$0")/disk_fixtures.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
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

finish
