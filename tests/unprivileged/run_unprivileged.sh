#!/usr/bin/env bash
# Runs the tests that need a user whom file permissions stop (a folder
# that may be written but not read, one that may not be written) as such a
# user. Run by root, as
# CI runs the suite, they would only skip; here root hands them to the
# unprivileged user "nobody" instead. Exit 77 (skipped) when that user
# cannot reach the test binary or setpriv is missing.
#
#   run_unprivileged.sh <test binary> <gtest filter>
set -euo pipefail
bin=$1
filter=$2
if [ "$(id -u)" -ne 0 ]; then
    exec "$bin" --gtest_filter="$filter"
fi
command -v setpriv >/dev/null || { echo "SKIP: no setpriv to become an unprivileged user"; exit 77; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
work=$(mktemp -d)
chmod 0777 "$work"
trap 'rm -rf "$work"' EXIT
# A build under root's home cannot be reached by that user: the test binary
# (which links nothing from the build tree) runs from a copy instead.
if ! as_nobody test -x "$bin"; then
    cp "$bin" "$work/tests"
    chmod 0755 "$work/tests"
    bin=$work/tests
fi
as_nobody test -x "$bin" || { echo "SKIP: the unprivileged user cannot run $bin"; exit 77; }
out="$work/out.log"
status=0
HOME="$work" TMPDIR="$work" XDG_RUNTIME_DIR="" as_nobody "$bin" --gtest_filter="$filter" >"$out" 2>&1 || status=$?
cat "$out"
[ "$status" -eq 0 ] || exit "$status"
# A test that skipped as nobody too ran nothing.
if grep -q '^\[  SKIPPED \]' "$out"; then exit 77; fi
