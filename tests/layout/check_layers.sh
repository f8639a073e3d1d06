#!/usr/bin/env bash
# The windows' parts may include only the parts below them, the platform and
# the core; the core includes nothing but itself; the GStreamer part (media,
# which the command-line tool loads as a module, never includes) only the
# core; the platform nothing of the windows. An include that reaches upwards would tie two
# libraries in a circle, which the linker only notices once a function is
# called.
set -euo pipefail
src=${1:?source folder}/src

# Each part with what it may include besides itself.
declare -A below=(
  [core]=""
  [media]="core"
  [platform]="core media"
  [gui/shell]="core platform"
  [gui/icon]="core platform gui/shell"
  [gui/dialogs]="core platform gui/shell gui/icon"
  [gui/playback]="core platform gui/shell gui/icon gui/dialogs"
  [gui/disk]="core platform gui/shell gui/icon gui/dialogs gui/playback"
  [gui/files]="core platform gui/shell gui/icon gui/dialogs gui/playback gui/disk"
  [gui/info]="core platform gui/shell gui/icon gui/dialogs gui/playback gui/disk gui/files"
  [gui/mpris]="core platform gui/shell gui/icon gui/dialogs gui/playback gui/disk gui/files gui/info"
  [cli]="core"
)

status=0
for part in "${!below[@]}"; do
  allowed="$part ${below[$part]}"
  while IFS= read -r line; do
    file=${line%%:*}
    inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    [[ $inc == */* ]] || continue  # a header beside the file
    ok=0
    for a in $allowed; do [[ $inc == "$a/"* ]] && ok=1; done
    if ((!ok)); then
      echo "${file#"$src"/} includes $inc, which is not below ${part}"
      status=1
    fi
  done < <(grep -rH '^#include "' "$src/$part" --include='*.h' --include='*.cpp' || true)
done
((status == 0)) && echo "every include follows the parts' order"
exit $status
