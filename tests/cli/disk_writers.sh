#!/usr/bin/env bash
# Writers that meet on one disk, and what the tool reports: a lock held by
# another writer (exit 75 after --wait), a writer killed while it holds the
# lock, a report that cannot be printed after the change was made, a stat
# that fails, a WAVE header that cannot be read, a play-time measurement
# that never ends, and a link whose target cannot be resolved.
set -u
tool=$(realpath "${1:?path to mivola-disk}")
. "$(dirname "$0")/disk_fixtures.bash"
# The unreadable WAVE header below is injected with strace.
need_strace
enter_scratch_folder
o=out.txt e=err.txt

mkdisk d.dsk "VOL" 82:100:10:1:one:a.wav 77:50:30:2:two:b.mid
wave 8000 8 1 16000 128 >s.wav
{ printf '\xff\xfb\x90\x64'; zeros 3996; } >u.mp3

leftovers() { ls -A | grep -E '^\.d\.dsk\.mivola-' || true; }

# A writer stopped while it holds the lock: the next one waits --wait
# seconds, then exits 75 with nothing written. The writer writes its pid
# into a FIFO once it holds the lock; opened for reading and writing here,
# the FIFO never blocks its writer, and the read waits for that line
# (bounded) instead of polling for a file.
mkfifo held.pid
exec 3<>held.pid
MIVOLA_TEST_STOP_WHILE_LOCKED=$PWD/held.pid "$tool" set-title d.dsk HELD >/dev/null 2>&1 &
holder=$!
pid=
read -r -t 30 pid <&3 || true
exec 3<&-
rm -f held.pid
check "the first writer holds the lock" test -n "$pid"
cp d.dsk before.dsk
run 75 $o $e -- "$tool" delete d.dsk 1 --wait 0.2
check "busy: the message says another writer holds the disk" contains $e "another writer is changing this disk"
check "busy: the message names --wait" contains $e "--wait SECONDS"
check "busy: nothing was written" same d.dsk before.dsk
for cmd in "create d.dsk --force" "add d.dsk s.wav --seconds 1" "move d.dsk 1 down" "merge d.dsk d.dsk" \
    "set-title d.dsk X" "set-track d.dsk 1 --title X"; do
    run 75 $o $e -- "$tool" $cmd --wait 0
done
check "busy: no command wrote" same d.dsk before.dsk
run 1 $o $e -- "$tool" delete d.dsk 1 --wait soon
check "a bad --wait is a usage error" contains $e "--wait takes a number of seconds"

# Killed while it holds the lock: the lock dies with it, and the next
# writer succeeds within its ordinary wait.
kill -KILL "$holder"
wait "$holder" 2>/dev/null
run 0 $o $e -- "$tool" set-title d.dsk AFTER
check "the writer after a killed one succeeds" bash -c "'$tool' info d.dsk | grep -q 'volume title  AFTER'"
run 0 $o $e -- "$tool" verify d.dsk
check "no lock or temporary file stays after the next writer" test -z "$(leftovers)"

# The change is made and says so even when its report cannot be printed;
# a command that only reports fails when its report is lost.
run 0 /dev/full $e -- "$tool" set-title d.dsk PRINTED
check "a lost report after a change is told on stderr" contains $e "the change was made, but its report could not be written"
check "the change is there" bash -c "'$tool' info d.dsk | grep -q 'volume title  PRINTED'"
run 0 /dev/full $e -- "$tool" add d.dsk s.wav --seconds 1
check "an add whose report is lost added one track" bash -c "'$tool' info d.dsk --json | grep -q '\"track_count\": 3'"
run 1 /dev/full $e -- "$tool" info d.dsk
check "info with a lost report fails" contains $e "cannot write the output"

# A stat that fails names its cause, not "no such disk file".
ln -s loop.dsk loop.dsk
run 1 $o $e -- "$tool" verify loop.dsk
check "a failed stat names its cause" contains $e "Too many levels of symbolic links"
check "a failed stat is not 'no such disk file'" bash -c "! grep -q 'no such disk file' $e"
run 1 $o $e -- "$tool" info missing.dsk
check "a missing disk is 'no such disk file'" contains $e "no such disk file"

# A link whose target cannot be resolved is refused, never replaced by a
# plain file.
ln -s nowhere/d.dsk dangling.dsk
run 1 $o $e -- "$tool" create dangling.dsk --force
check "a dangling link stays a link" test -L dangling.dsk
run 1 $o $e -- "$tool" create loop.dsk --force
check "a link loop stays a link" test -L loop.dsk

# A WAVE header that cannot be read is an error, never a fallback figure.
cp d.dsk before.dsk
strace -qq -f -P s.wav -e trace=pread64 -o trace.log "$tool" add d.dsk s.wav >/dev/null 2>&1
cp before.dsk d.dsk
# The probe reads the first 4096 bytes; the play time then reads the
# 12 bytes of the RIFF header: that read fails.
nth=$(awk '/pread64\(.*, 12, 0\)/ { print NR; exit }' trace.log)
if [ -n "$nth" ]; then
    run 1 $o $e -- strace -qq -f -P s.wav -o /dev/null -e inject=pread64:error=EIO:when="$nth" "$tool" add d.dsk s.wav
    check "an unreadable WAVE header names the error" contains $e "Input/output error"
    check "an unreadable WAVE header adds nothing" same d.dsk before.dsk
else
    fail "the play time's header read was not found in the trace"
fi

# A play-time measurement that never ends is stopped by the watchdog.
cp d.dsk before.dsk
run 1 $o $e -- env MIVOLA_TEST_PLAYTIME_HANG=1 MIVOLA_PLAYTIME_DEADLINE=0.3 "$tool" add d.dsk u.mp3
if grep -q "not found beside" $e; then
    echo "note: the play-time module is not built; the watchdog is not exercised"
else
    check "the watchdog's failure says GStreamer was stopped" contains $e "did not tell the play time"
    check "a stopped measurement adds nothing" same d.dsk before.dsk
fi
check "no lock or temporary file stays" test -z "$(leftovers)"

finish
