# Helpers for the command-line tests: disk and audio files written byte by
# byte in plain bash, so the tests need nothing but the tool under test, a
# scratch folder, and the checks that count what passed.
# Sourced by every script in tests/cli; texts here are ASCII.

export LC_ALL=C

# A fresh folder for the test's files, removed when the script ends; the
# script carries on inside it.
enter_scratch_folder() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
}

byte() { printf "\\x$(printf %02x "$1")"; }
le16() { byte $(($1 & 255)); byte $((($1 >> 8) & 255)); }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
zeros() { [ "$1" -gt 0 ] && head -c "$1" /dev/zero; true; }
# A text field: the text, then zero bytes up to the width.
field() { printf '%s' "$1"; zeros $(($2 - ${#1})); }

# tag_record TITLE ARTIST GENRE: a 128-byte ID3v1 record; album, year and
# comment are empty.
tag_record() { printf 'TAG'; field "$1" 30; field "$2" 30; zeros 64; byte "$3"; }

# wave RATE BITS CHANNELS DATABYTES [FILL]: a PCM WAVE file whose samples
# are all the byte FILL (0 unless given).
wave() {
    local rate=$1 bits=$2 channels=$3 n=$4 fill=${5:-0}
    local align=$((channels * bits / 8))
    printf 'RIFF'; le32 $((36 + n)); printf 'WAVEfmt '; le32 16; le16 1; le16 "$channels"
    le32 "$rate"; le32 $((rate * align)); le16 "$align"; le16 "$bits"
    printf 'data'; le32 "$n"; head -c "$n" /dev/zero | tr '\0' "\\$(printf %03o "$fill")"
}

# The bytes of one track: first byte, then size-1 filler bytes. A track of
# type 60..69 ends in an ID3v1 tag holding its title.
track_bytes() {  # first size type title
    local first=$1 size=$2 type=$3 title=$4
    byte "$first"
    if [ "$type" -ge 60 ] && [ "$type" -le 69 ]; then
        head -c $((size - 129)) /dev/zero | tr '\0' 'm'
        tag_record "$title" "" 148
    else
        head -c $((size - 1)) /dev/zero | tr '\0' "$(printf "\\x$(printf %02x $((first ^ 0x20)))")"
    fi
}

# mkdisk OUT TITLE TRACK...; each TRACK is "first:size:type:order:title:source".
mkdisk() {
    local out=$1 title=$2
    shift 2
    local n=$# length=0 desc first size type order t src
    for desc in "$@"; do
        IFS=: read -r first size type order t src <<<"$desc"
        length=$((length + size))
    done
    {
        printf 'DSK'; byte "$n"; le32 "$length"; field "$title" 30
        for desc in "$@"; do
            IFS=: read -r first size type order t src <<<"$desc"
            track_bytes "$first" "$size" "$type" "$t"
        done
        local pos=39
        for desc in "$@"; do
            IFS=: read -r first size type order t src <<<"$desc"
            printf 'D'; byte "$first"; byte "$type"; byte "$order"; le32 "$size"; le32 "$pos"
            le16 7; byte 44; byte 8; byte 2
            field "$t" 30; field "artist" 30; field "$src" 23
            pos=$((pos + size))
        done
    } >"$out"
}

# patch FILE OFFSET BYTE: overwrites one byte.
patch() { byte "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

fails=0
passes=0
fail() {  # what went wrong
    echo "FAIL: $*" >&2
    fails=$((fails + 1))
}
check() {  # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
    else
        fail "$what"
    fi
}

# expect CODE STDOUT-FILE STDERR-FILE -- command...: runs it, keeps its
# output in the files, and checks the exit code.
run() {
    local want=$1 out=$2 err=$3
    shift 4
    "$@" >"$out" 2>"$err"
    local got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAIL: exit $got, expected $want: $*" >&2
        sed 's/^/  stderr: /' "$err" >&2
        fails=$((fails + 1))
        return 1
    fi
    passes=$((passes + 1))
}

same() { cmp -s "$1" "$2"; }
contains() { grep -qF -- "$2" "$1"; }

finish() {
    echo "$passes passed, $fails failed"
    [ "$fails" -eq 0 ]
}

# ---- failing system calls (the fault tests) ---------------------------------

# The calls a write of the tool makes, each failed in turn.
fault_calls="openat pread64 pwrite64 ioctl copy_file_range ftruncate fsync fchmod linkat rename close"

# Exits 77 (CTest shows the test as skipped, not passed) where strace is
# missing or may not trace.
need_strace() {
    if ! command -v strace >/dev/null || ! strace -qq -o /dev/null true 2>/dev/null; then
        echo "SKIP: strace is missing or may not trace here (scripts/install-deps installs it)" >&2
        exit 77
    fi
}

# fault_points ARGS...: runs the tool with ARGS inside run/ under strace and
# prints "call n" for every call of fault_calls it makes once it first opens
# a file of ours (a relative path), not the loader's.
fault_points() {
    (cd run && strace -f -qq -e trace="${fault_calls// /,}" -o ../trace.log "$tool" "$@" >/dev/null 2>&1)
    awk -v calls=" $fault_calls " '{
            name = $2; sub(/\(.*/, "", name)
            if (index(calls, " " name " ") == 0) next
            n[name]++
            if (!started && name == "openat" && $0 !~ /openat\(AT_FDCWD, "\//) started = 1
            if (started) print name, n[name]
        }' trace.log
}
