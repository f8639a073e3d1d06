#!/usr/bin/env bash
# What a listener hears, on a private PulseAudio and a private PipeWire in
# turn (scripts/sound-server), each with one null sink recorded by parec:
# play after a wait, a stop and a rate change, and dropouts under two
# CPU-bound processes (bench/sound_timing.cpp says how each is measured).
# Run by scripts/run-bench with the build folder.
#
# Settings: MIVOLA_BENCH_SOUND_SERVERS ("pulse pipewire"), and those of
# sound_timing (MIVOLA_BENCH_ROUNDS, MIVOLA_BENCH_WAITS, MIVOLA_BENCH_RUNS,
# MIVOLA_BENCH_SECONDS). Dropouts run on PulseAudio only unless
# MIVOLA_BENCH_DROPOUTS_ON names more servers.
set -uo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")/.." && pwd)
timing=$build/bench/sound_timing
[ -x "$timing" ] || { echo "(no $timing: build the benchmarks first)"; exit 1; }

status=0
for server in ${MIVOLA_BENCH_SOUND_SERVERS:-pulse pipewire}; do
  echo "-- $server"
  exports=$("$here/scripts/sound-server" start "$server")
  rc=$?
  if [ $rc -eq 77 ]; then echo "($server is not installed: skipped)"; continue; fi
  [ $rc -eq 0 ] || { echo "($server did not start)"; status=1; continue; }
  (
    eval "$exports"
    echo "server: $(pactl info | sed -n 's/^Server Name: //p') $(pactl info | sed -n 's/^Server Version: //p')"
    rc=0
    modes="wait stop"
    case " ${MIVOLA_BENCH_DROPOUTS_ON:-pulse} " in *" $server "*) modes="$modes dropouts" ;; esac
    for mode in $modes; do
      "$timing" "$mode" 2> >(grep -v 'Broken pipe' >&2) || rc=1
    done
    "$here/scripts/sound-server" stop "$MIVOLA_SOUND_DIR"
    exit $rc
  ) || status=1
done
exit $status
