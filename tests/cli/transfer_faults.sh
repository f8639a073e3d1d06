#!/usr/bin/env bash
# import and export under failing system calls: each call of the kinds a
# write makes is failed in turn (EIO, ENOSPC) or the tool is killed at it
# (SIGKILL). Afterwards every file the command writes is the old one (or
# absent, when there was none) or the new one byte for byte, a failure never
# exits 0, and no temporary or lock file stays (after a kill: after the next
# run of the same command).
set -u
tool=$(realpath "${1:?path to mivola-disk}")
. "$(dirname "$0")/disk_fixtures.bash"
need_strace
enter_scratch_folder

# PCM WAVE sources only: their play time comes from their headers, so no
# GStreamer child runs under the tracer.
mkdir -p pristine/src pristine/out
wave 8000 8 1 3000 90 >pristine/src/1.wav
wave 8000 8 1 2000 91 >pristine/src/2.wav
mkdisk pristine/old.dsk "OLD" 82:1500:10:1:four:d.wav
mkdisk pristine/e.dsk "Vol" 82:3000:10:1:one:a.wav 77:2000:30:2:two:b.mid
printf 'an earlier file\n' >"pristine/out/01 one.wav"
printf 'an earlier list\n' >"pristine/out/Vol.m3u8"
setup() { rm -rf run && cp -a pristine run; }
listing() { (cd run && find . | sort); }

total=0

# name|arguments (run inside run/)|the files the command writes, split by ":"
while IFS='|' read -r name args files; do
    setup
    if ! (cd run && "$tool" $args >/dev/null 2>&1); then
        echo "FAIL: $name does not succeed untraced" >&2
        fails=$((fails + 1))
        continue
    fi
    rm -rf new && cp -a run new
    after=$(listing)
    setup
    rm -rf old && cp -a run old
    fault_points $args >points.txt
    check "$name: the calls were found" test -s points.txt
    while read -r call n; do
        for fault in error=EIO error=ENOSPC signal=SIGKILL; do
            setup
            (cd run && strace -f -qq -o /dev/null -e inject="$call:$fault:when=$n" "$tool" $args >/dev/null 2>../err.txt)
            code=$?
            total=$((total + 1))
            what="$name with $call #$n failing ($fault), exit $code"
            IFS=: read -ra written <<<"$files"
            for f in "${written[@]}"; do
                if [ "$code" -eq 0 ]; then
                    check "$what: success means the new $f" same "run/$f" "new/$f"
                elif [ -e "old/$f" ]; then
                    cmp -s "run/$f" "new/$f" || check "$what: $f is the old one or the new one" same "run/$f" "old/$f"
                else
                    [ ! -e "run/$f" ] || check "$what: $f is absent or the new one" same "run/$f" "new/$f"
                fi
            done
            if [ "$fault" = signal=SIGKILL ]; then
                (cd run && "$tool" $args >/dev/null 2>&1)
            fi
            # Only files of the command's own, whole, may be there.
            check "$what: no temporary or lock file stays" bash -c "comm -23 <(cd run && find . | sort) <(echo '$after') | grep -q . && exit 1 || exit 0"
        done
    done <points.txt
done <<'EOF2'
import|import new.dsk src --title T|new.dsk
import --force|import old.dsk src --title T --force|old.dsk
export --force|export e.dsk out --playlist --force|out/01 one.wav:out/02 two.mid:out/Vol.m3u8
EOF2

echo "$total faulty runs"
finish
