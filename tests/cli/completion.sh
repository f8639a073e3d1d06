#!/usr/bin/env bash
# The bash completion of mivola-disk, driven as bash drives it: the words of
# a command line in COMP_WORDS, the offers read back from COMPREPLY.
set -u
script=$(realpath "$(dirname "$0")/../../data/mivola-disk.bash-completion")
. "$(dirname "$0")/disk_fixtures.bash"
enter_scratch_folder
. "$script" || { echo "FAIL: the completion script does not load" >&2; exit 1; }

mkdir album
touch a.dsk B.D_C song.wav c.d_ab notes.txt
# offers LINE: what completing the last word of LINE offers, sorted, one a line.
offers() {
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _mivola_disk mivola-disk
    printf '%s\n' "${COMPREPLY[@]}" | sort | sed '/^$/d' | tr '\n' ' '
}
# line|what it must offer
while IFS='|' read -r line want; do
    got=$(offers "$line")
    check "'$line' offers '$want' (got '$got')" test "$got" = "$want"
done <<'CASES'
mivola-disk im|import 
mivola-disk ex|export extract 
mivola-disk import x.dsk --s|--skip-unrecognised 
mivola-disk export a.dsk out --|--force --id3v2 --json --playlist 
mivola-disk export |B.D_C a.dsk album 
mivola-disk info |B.D_C a.dsk album 
mivola-disk export a.dsk |album 
mivola-disk move a.dsk 2 |down up 
mivola-disk import --title |
mivola-disk import new.dsk s|song.wav 
CASES
finish
