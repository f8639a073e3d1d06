#!/usr/bin/env bash
# Holds the includes to the one list of parts (src/parts.txt): every folder
# of src/ belongs to a listed part; a part includes only the parts its line
# names, and every part its line names (the build links exactly those, so a
# name with no include behind it is a link with no reason); and a part names
# only parts listed above it, so no include can reach upwards and tie two
# libraries in a circle, which the linker would notice only once a function
# is called.
set -euo pipefail
root=${1:?source folder}
src=$root/src
list=${2:-$src/parts.txt}

declare -A deps=() rank=()
order=()
while IFS= read -r line; do
  line=${line%%#*}
  [[ $line =~ ^[[:space:]]*$ ]] && continue
  part=${line%%:*}
  part=${part//[[:space:]]/}
  rank[$part]=${#order[@]}
  order+=("$part")
  deps[$part]=$(xargs <<<"${line#*:}")
done <"$list"

status=0
fail() {
  echo "$*"
  status=1
}

# The part a path under src/ belongs to: gui/<name> inside the windows,
# else its first folder.
part_of() {
  case $1 in
    gui/*/*) cut -d/ -f1-2 <<<"$1" ;;
    gui/*) echo gui ;;
    */*) cut -d/ -f1 <<<"$1" ;;
    *) echo . ;;
  esac
}

# Every source file lies in a known part.
while IFS= read -r file; do
  rel=${file#"$src"/}
  p=$(part_of "$rel")
  [[ -n ${rank[$p]+x} ]] || fail "$rel lies in $p, which src/parts.txt does not list"
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

for part in "${order[@]}"; do
  [[ -d $src/$part ]] || { fail "src/parts.txt lists $part, which is not a folder of src/"; continue; }
  for d in ${deps[$part]}; do
    [[ -n ${rank[$d]+x} ]] || { fail "$part names $d, which is not a listed part"; continue; }
    ((rank[$d] < rank[$part])) || fail "$part names $d, which is not listed above it"
  done
  declare -A used=()
  while IFS= read -r hit; do
    file=${hit%%:*}
    inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
    [[ $inc == */* ]] || continue  # a header beside the file
    target=$(part_of "$inc")
    [[ $target == "$part" ]] && continue
    used[$target]=1
    [[ " ${deps[$part]} " == *" $target "* ]] ||
      fail "${file#"$src"/} includes $inc, but $part does not name $target"
  done < <(grep -rH '^#include "' "$src/$part" --include='*.h' --include='*.cpp' || true)
  for d in ${deps[$part]}; do
    [[ -n ${used[$d]+x} ]] || fail "$part names $d but includes nothing of it"
  done
  unset used
done
((status == 0)) && echo "every part includes exactly what src/parts.txt names, in its order"
exit $status
