#!/usr/bin/env bash
# Rewrites under failing system calls. Every call the tool makes of each kind
# is failed in turn (EIO, ENOSPC) or the tool is killed at it; afterwards the
# disk file must be the old one or the new one byte for byte, a failure must
# never exit 0, and a later rewrite leaves no temporary file in the folder.
# The in-place writes (the directory write-back) are only held to the last
# two rules: they write their few bytes where they stand.
set -u
tool=${1:?path to mivola-disk}
. "$(dirname "$0")/disk_fixtures.bash"
if ! command -v strace >/dev/null || ! strace -qq -o /dev/null true 2>/dev/null; then
    # 77: CTest shows the test as skipped, not passed.
    echo "skipped: strace is missing or may not trace here (scripts/install-deps installs it)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

setup() {
    rm -rf run && mkdir run
    mkdisk run/d.dsk "V" 82:3000:10:2:one:a.wav 77:2000:30:1:two:b.mid 255:1000:62:3:three:c.mp3
    mkdisk run/a.dsk "A" 83:1500:10:1:four:d.wav
}

calls="openat pread64 pwrite64 copy_file_range ftruncate fsync fchmod linkat rename close"
kills="pwrite64 copy_file_range fsync linkat rename"

# name|arguments (run inside run/)|atomic or inplace
while IFS='|' read -r name args kind; do
    setup
    (cd run && "$tool" $args >/dev/null 2>&1) || { echo "FAIL: $name does not succeed untraced" >&2; fails=$((fails + 1)); continue; }
    cp run/d.dsk new.dsk
    setup
    cp run/d.dsk old.dsk
    # The calls of the rewrite itself: those after the tool first opens a
    # file of ours (a relative path), not the loader's.
    (cd run && strace -f -qq -e trace="${calls// /,}" -o ../trace.log "$tool" $args >/dev/null 2>&1)
    awk -v calls=" $calls " '{
            name = $2; sub(/\(.*/, "", name)
            if (index(calls, " " name " ") == 0) next
            n[name]++
            if (!started && name == "openat" && $0 !~ /openat\(AT_FDCWD, "\//) started = 1
            if (started) print name, n[name]
        }' trace.log >points.txt
    while read -r call n; do
        faults="error=EIO"
        case $call in pwrite64 | copy_file_range | fsync) faults="$faults error=ENOSPC" ;; esac
        case " $kills " in *" $call "*) faults="$faults signal=SIGKILL" ;; esac
        for fault in $faults; do
            setup
            (cd run && strace -f -qq -o /dev/null -e inject="$call:$fault:when=$n" "$tool" $args >/dev/null 2>&1) 2>/dev/null
            code=$?
            what="$name with $call #$n failing ($fault), exit $code"
            if [ "$code" -eq 0 ]; then
                check "$what: success means the new file" same run/d.dsk new.dsk
            elif [ "$kind" = atomic ]; then
                check "$what: the old file or the new one" bash -c "cmp -s run/d.dsk old.dsk || cmp -s run/d.dsk new.dsk"
            fi
            # A failed call leaves no temporary file; a killed rewrite's
            # leftover is cleared by the next rewrite of the same file.
            if [ "$fault" = signal=SIGKILL ]; then
                (cd run && "$tool" create d.dsk --force >/dev/null 2>&1)
            fi
            check "$what: no temporary file stays" same <(ls -A run) <(printf '%s\n' a.dsk d.dsk)
        done
    done <points.txt
    check "$name: the rewrite's calls were found" test -s points.txt
done <<'EOF'
delete|delete d.dsk 2|atomic
merge|merge d.dsk a.dsk|atomic
create|create d.dsk --force --title N|atomic
move|move d.dsk 1 down|inplace
EOF

finish
