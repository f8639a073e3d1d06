#!/usr/bin/env bash
# mivola-disk add: audio files recognised by the probe become the last track,
# with the play time GStreamer reports, and the refusals change nothing.
set -u
tool=${1:?path to mivola-disk}
. "$(dirname "$0")/disk_fixtures.bash"
enter_scratch_folder
o=out.txt e=err.txt

# A WAVE file of 2.5 seconds: 8 kHz, 8 bits, mono, 20,000 samples.
wave 8000 8 1 20000 128 >t.wav
printf 'not audio at all' >junk.mp3
"$tool" create d.dsk --title "VOL" >/dev/null
cp d.dsk empty.dsk

# Refusals that need no probe: an unrecognised file, a bad option value.
run 1 $o $e -- "$tool" add d.dsk junk.mp3
check "an unrecognised file is refused" contains $e "junk.mp3: not an audio file"
run 1 $o $e -- "$tool" add d.dsk t.wav --seconds 0
run 1 $o $e -- "$tool" add d.dsk t.wav --title "1234567890123456789012345678901"
check "a 31-byte title is refused" contains $e "31 bytes"
check "the refusals left the disk" same d.dsk empty.dsk

# Adding is what this test is about: without a probe that recognises the
# WAVE file the refusals alone must pass, and then the test counts as skipped
# (77), not passed.
if ! "$tool" probe t.wav >/dev/null 2>&1; then
    finish || exit 1
    echo "skipped: the probe of this build recognises no audio file; only the refusals were tested"
    exit 77
fi

# A WAVE file into the empty disk: position 39, 38 + size + 100 bytes, and
# GStreamer's 2.5 seconds rounded half to even.
run 0 $o $e -- "$tool" add d.dsk t.wav --title "Wave" --artist "Me"
check "the disk grows by the file and one entry" test "$(stat -c %s d.dsk)" -eq $((38 + 20044 + 100))
check "the file's bytes follow the header" same <(tail -c +39 d.dsk | head -c 20044) t.wav
run 0 $o $e -- "$tool" info d.dsk --json
check "the entry is a WAVE track at position 39" contains $o '"check_byte": 82, "type_code": 10, "size": 20044, "position": 39, "seconds": 2, "media": [8, 4, 1], "title": "Wave", "artist": "Me", "source_name": "t.wav"'

# --seconds overrides; more than 32,767 seconds do not fit.
run 0 $o $e -- "$tool" add d.dsk t.wav --seconds 7
run 0 $o $e -- "$tool" info d.dsk --json
check "--seconds is stored" contains $o '"slot": 2, "order": 2, "marker": "D", "check_byte": 82, "type_code": 10, "size": 20044, "position": 20083, "seconds": 7'
cp d.dsk two.dsk
run 1 $o $e -- "$tool" add d.dsk t.wav --seconds 32768
check "32,768 seconds are refused" contains $e "32767"
check "the refusal left the disk" same d.dsk two.dsk

# The play time comes from GStreamer in a module beside the tool, but a PCM
# WAVE file's header tells it exactly and needs no module. A tool without
# the module still adds any other file, says why, and takes the time the
# file's header gives (here a WAVE header whose byte rate is not its
# blocks': 20,000 bytes at 4,000 a second, 5 seconds).
mkdir alone && cp "$tool" alone/
cp empty.dsk lone.dsk
run 0 $o $e -- alone/mivola-disk add lone.dsk t.wav
check "a PCM WAVE file needs no module" test ! -s $e
run 0 $o $e -- "$tool" info lone.dsk --json
check "its header's exact time is rounded as GStreamer's" contains $o '"size": 20044, "position": 39, "seconds": 2'
{ printf 'RIFF'; le32 20036; printf 'WAVEfmt '; le32 16; le16 1; le16 1; le32 8000; le32 4000
  le16 1; le16 8; printf 'data'; le32 20000; head -c 20000 /dev/zero | tr '\0' '\200'; } >odd.wav
run 0 $o $e -- alone/mivola-disk add lone.dsk odd.wav
check "a missing play-time module is named" contains $e "mivola-playtime.so not found"
run 0 $o $e -- "$tool" info lone.dsk --json
check "the header's play time is stored instead" contains $o '"size": 20044, "position": 20083, "seconds": 5'

# MPEG audio: --tag gives an untagged file the provisional tag.
if command -v lame >/dev/null; then
    lame --quiet --resample 44.1 -b 64 t.wav plain.mp3
    lame --quiet --resample 44.1 -b 64 --id3v1-only --tt "Tagged" --ta "Singer" t.wav tagged.mp3
    size=$(stat -c %s plain.mp3)
    run 0 $o $e -- "$tool" add d.dsk plain.mp3 --tag --title "Prov" --artist "Art"
    run 0 $o $e -- "$tool" info d.dsk --json
    check "the provisional tag raises the type and the size" \
        contains $o "\"type_code\": 62, \"size\": $((size + 128)), "
    check "the provisional tag holds title, artist and no genre (255)" \
        contains $o '"tag": {"title": "Prov", "artist": "Art", "album": "", "year": "", "comment": "", "genre": 255}'
    check "the tag follows the file's bytes" same <(tail -c +$((38 + 40088 + 1)) d.dsk | head -c "$size") plain.mp3
    run 1 $o $e -- "$tool" add d.dsk tagged.mp3 --tag
    check "--tag is refused for a tagged file" contains $e "--tag"
    run 0 $o $e -- "$tool" add d.dsk tagged.mp3
    run 0 $o $e -- "$tool" info d.dsk --json
    check "title and artist come from the file's tag" contains $o '"title": "Tagged", "artist": "Singer"'
    run 0 $o $e -- "$tool" verify d.dsk
fi

# Ten tracks at most.
while [ "$("$tool" info d.dsk --json | grep -c '"slot"')" -lt 10 ]; do
    "$tool" add d.dsk t.wav --seconds 1 >/dev/null || break
done
cp d.dsk full.dsk
run 1 $o $e -- "$tool" add d.dsk t.wav --seconds 1
check "an eleventh track is refused" contains $e "full"
check "the full disk is unchanged" same d.dsk full.dsk
run 0 $o $e -- "$tool" verify d.dsk

finish
