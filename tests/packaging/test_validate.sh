#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo and the MIME package pass the
# freedesktop tools' own checks.
#
#   test_validate.sh <source folder> <build folder>
set -euo pipefail
data=${1:?source folder}/data
# The metainfo is made from data/*.metainfo.xml.in by the build (its licence,
# version and release date come from the build's settings).
metainfo=${2:?build folder}/doc/io.github.mivola.metainfo.xml
for tool in desktop-file-validate appstreamcli update-mime-database; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing: run scripts/install-deps" >&2; exit 1; }
done
status=0
desktop-file-validate "$data/mivola.desktop" || status=1
appstreamcli validate --no-net --explain "$metainfo" || status=1
# update-mime-database refuses a package that is not well formed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$data/mivola.xml" "$work/mime/packages/"
# It reports a file it cannot read on its error output only; naming the
# folder as a data folder keeps its note about the search path away.
XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work" update-mime-database "$work/mime" 2>"$work/errors" || status=1
if [ -s "$work/errors" ]; then cat "$work/errors" >&2; status=1; fi
grep -qx 'application/x-mivola-disk' "$work/mime/types" || { echo "FAIL: the disk type is not defined" >&2; status=1; }
for c in {a..z}; do
    grep -q ":application/x-mivola-disk:\*\.d_$c$" "$work/mime/globs2" ||
        { echo "FAIL: no glob for *.d_$c" >&2; status=1; }
done
exit $status
