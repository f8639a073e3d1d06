#!/usr/bin/env bash
# Two writers on one disk at once, tool against tool, for a fixed number of
# rounds: every command that exited 0 has its change in the final file (no
# lost update), the disk is sound after every round, and no temporary or
# lock file stays behind.
#
# Writer A adds tracks with titles of its own (A1, A2, ...) and moves the
# first row down; writer B sets the volume title (B1, B2, ...) and deletes
# the first row, and after each round checks that the volume title is still
# its own last one (A never sets it). At the end the tracks on the disk are
# exactly the first ones plus every track A added minus every track B
# deleted (the tool names the title it deleted).
set -u
tool=$(realpath "${1:?path to mivola-disk}")
rounds=${2:-200}
. "$(dirname "$0")/disk_fixtures.bash"
enter_scratch_folder

mkdisk d.dsk "B0" 82:100:10:1:P1:a.wav 77:50:30:2:P2:b.mid 82:80:10:3:P3:c.wav 82:60:10:4:P4:d.wav 77:40:30:5:P5:e.mid
wave 8000 8 1 800 128 >s.wav
printf "P1\nP2\nP3\nP4\nP5\n" >initial.txt

# Each outcome of a command, one line per command: "ok", "busy", "full",
# "empty", "last" or "other: the message".
outcome() {  # exit code, stderr file
    case $1 in
        0) echo ok ;;
        75) echo busy ;;
        *) if grep -q "the disk is full" "$2"; then echo full
           elif grep -qE "no track has order number|the disk has no tracks" "$2"; then echo empty
           elif grep -q "is already the last" "$2"; then echo last
           else echo "other: $(head -c 300 "$2" | tr '\n' ' ')"; fi ;;
    esac
}

writer_a() {
    local i out code
    for ((i = 1; i <= rounds; i++)); do
        "$tool" add d.dsk s.wav --title "A$i" --seconds 1 >/dev/null 2>a.err
        code=$?
        out=$(outcome $code a.err)
        echo "$out" >>a.outcomes
        [ "$out" = ok ] && echo "A$i" >>added.txt
        "$tool" move d.dsk 1 down >/dev/null 2>a.err
        outcome $? a.err >>a.outcomes
    done
}

writer_b() {
    local i out code title=B0 seen
    for ((i = 1; i <= rounds; i++)); do
        "$tool" set-title d.dsk "B$i" >/dev/null 2>b.err
        out=$(outcome $? b.err)
        echo "$out" >>b.outcomes
        [ "$out" = ok ] && title="B$i"
        "$tool" delete d.dsk 1 >b.out 2>b.err
        out=$(outcome $? b.err)
        echo "$out" >>b.outcomes
        [ "$out" = ok ] && sed -n 's/^deleted track 1 (slot [0-9]*, "\(.*\)"); .*/\1/p' b.out >>deleted.txt
        # A never sets the volume title: it must still be B's last one.
        seen=$("$tool" info d.dsk --json 2>/dev/null | sed -n 's/^  "volume_title": "\(.*\)",$/\1/p')
        [ "$seen" = "$title" ] || echo "round $i: volume title $seen, B set $title" >>lost-titles.txt
        "$tool" verify d.dsk >/dev/null 2>&1 || echo "round $i" >>damaged.txt
    done
    echo "$title" >b.final-title
}

touch added.txt deleted.txt lost-titles.txt damaged.txt a.outcomes b.outcomes
writer_a &
a=$!
writer_b &
b=$!
wait $a
wait $b

"$tool" verify d.dsk >verify.txt 2>&1 || echo "final" >>damaged.txt
"$tool" info d.dsk --json | sed -n 's/.*"title": "\([^"]*\)", "artist".*/\1/p' | sort >final.txt
cat initial.txt added.txt | sort >born.txt
sort deleted.txt >gone.txt
# Tracks that should be there: born and not deleted (each title is unique).
comm -23 born.txt gone.txt >expected.txt
missing=$(comm -23 expected.txt final.txt | wc -l)
extra=$(comm -13 expected.txt final.txt | wc -l)
title_now=$("$tool" info d.dsk --json | sed -n 's/^  "volume_title": "\(.*\)",$/\1/p')
[ "$title_now" = "$(cat b.final-title)" ] || echo "final: volume title $title_now, B set $(cat b.final-title)" >>lost-titles.txt
lost=$((missing + extra + $(wc -l <lost-titles.txt)))
damaged=$(wc -l <damaged.txt)
leftovers=$(ls -A | grep -cE '^\.d\.dsk\.mivola-' || true)
count() { cat a.outcomes b.outcomes | grep -c "^$1" || true; }
others=$(count other)

echo "rounds: $rounds per writer, $((rounds * 2)) in all"
echo "commands: $(cat a.outcomes b.outcomes | wc -l); succeeded: $(count ok); busy refusals: $(count busy);" \
    "refused as full: $(count full); as empty: $(count empty); moves with one track: $(count last); other failures: $others"
echo "tracks added: $(wc -l <added.txt); deleted: $(wc -l <deleted.txt); on the disk: $(wc -l <final.txt)"
echo "lost updates: $lost (tracks missing $missing, tracks extra $extra, volume titles undone $(wc -l <lost-titles.txt))"
echo "damaged disks: $damaged; leftover temporary or lock files: $leftovers"
grep -h "^other" a.outcomes b.outcomes | sort | uniq -c | head -5

check "no update was lost" test "$lost" -eq 0
check "no disk was damaged" test "$damaged" -eq 0
check "no temporary or lock file stayed" test "$leftovers" -eq 0
check "no command failed for another reason" test "$others" -eq 0
check "both writers made changes" test "$(wc -l <added.txt)" -gt 0 -a "$(wc -l <deleted.txt)" -gt 0
finish
