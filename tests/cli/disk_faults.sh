#!/usr/bin/env bash
# Every command that changes a file, under failing system calls. Each call of
# the kinds a rewrite makes is failed in turn (EIO, ENOSPC) or the tool is
# killed at it (SIGKILL). Afterwards the file is the old one or the new one
# byte for byte; a failure never exits 0; a failure that left the new file
# says the change is in place; and no temporary file stays after the failed
# run (after a kill: after the next run of the same command).
set -u
tool=$(realpath "${1:?path to mivola-disk}")
. "$(dirname "$0")/disk_fixtures.bash"
need_strace
enter_scratch_folder

# The files every run starts from.
mkdir pristine
mkdisk pristine/d.dsk "V" 82:3000:10:2:one:a.wav 77:2000:30:1:two:b.mid 255:1000:62:3:three:c.mp3
mkdisk pristine/a.dsk "A" 83:1500:10:1:four:d.wav
wave 8000 8 1 2000 128 >pristine/s.wav
{ printf '\xff\xfb\x90\x64'; zeros 3996; } >pristine/u.mp3
{ printf '\xff\xfb\x90\x64'; zeros 3996; tag_record Old "" 17; } >pristine/t.mp3
printf 'an earlier file\n' >pristine/out.wav
names=$(ls -A pristine)
setup() { rm -rf run && cp -a pristine run; }

total=0

# name|arguments (run inside run/)|the file the command changes
while IFS='|' read -r name args file; do
    setup
    if ! (cd run && "$tool" $args >/dev/null 2>&1); then
        echo "FAIL: $name does not succeed untraced" >&2
        fails=$((fails + 1))
        continue
    fi
    cp "run/$file" new.bin
    setup
    cp "run/$file" old.bin
    check "$name changes its file" bash -c "! cmp -s old.bin new.bin"
    fault_points $args >points.txt
    check "$name: the rewrite's calls were found" test -s points.txt
    while read -r call n; do
        for fault in error=EIO error=ENOSPC signal=SIGKILL; do
            setup
            (cd run && strace -f -qq -o /dev/null -e inject="$call:$fault:when=$n" "$tool" $args >/dev/null 2>../err.txt)
            code=$?
            total=$((total + 1))
            what="$name with $call #$n failing ($fault), exit $code"
            if [ "$code" -eq 0 ]; then
                check "$what: success means the new file" same "run/$file" new.bin
            elif cmp -s "run/$file" new.bin; then
                if [ "$fault" != signal=SIGKILL ]; then
                    check "$what: a failure that left the new file says so" contains err.txt "the change is in place"
                fi
            else
                check "$what: the old file or the new one" same "run/$file" old.bin
            fi
            if [ "$fault" = signal=SIGKILL ]; then
                # A killed rewrite's leftover is cleared by the next one.
                (cd run && "$tool" $args >/dev/null 2>&1)
            fi
            check "$what: no temporary file stays" same <(ls -A run) <(echo "$names")
        done
    done <points.txt
done <<'EOF'
add|add d.dsk s.wav --title T --seconds 3|d.dsk
merge|merge d.dsk a.dsk|d.dsk
delete|delete d.dsk 2|d.dsk
move|move d.dsk 2 up|d.dsk
set-title|set-title d.dsk NEW|d.dsk
set-track|set-track d.dsk 3 --title New --artist Who|d.dsk
set-track --sync-tag|set-track d.dsk 3 --title New --sync-tag|d.dsk
create --force|create d.dsk --force --title N|d.dsk
tag|tag t.mp3 --title New|t.mp3
tag --add|tag u.mp3 --add --title New|u.mp3
extract -o --force|extract d.dsk 1 -o out.wav --force|out.wav
EOF

echo "$total faulty runs"
finish
