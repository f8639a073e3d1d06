#!/usr/bin/env bash
# Debian's package checker finds no error and no warning in the package that
# `make package` builds, beyond those its override file
# (/usr/share/lintian/overrides/mivola, with a reason on each) accepts; and
# every override there is still needed.
#
#   test_lintian.sh <build folder>
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
command -v lintian >/dev/null || { echo "SKIP: lintian is missing: run scripts/install-deps"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
    { tail -n 20 "$work/cpack.log" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
deb=$(ls "$work"/mivola_*.deb)
# Informational tags are shown too: among them is the one that names an
# override nothing matched any more. (--show-overrides is left out: with it
# lintian also fails on what was overridden.)
status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.out" 2>"$work/lintian.err" || status=$?
# As root lintian warns about that on its error output; it is not a finding.
grep -v '^running with root privileges' "$work/lintian.err" >&2 || true
cat "$work/lintian.out"
if [ $status -ne 0 ]; then
    echo "FAIL: lintian found errors or warnings (status $status): mend them, or override one in" \
         "data/mivola.lintian-overrides.in with the reason" >&2
    exit 1
fi
if grep -q 'unused-override\|mismatched-override' "$work/lintian.out"; then
    echo "FAIL: an override no longer matches what lintian says: drop it or mend its context" >&2
    exit 1
fi
echo "PASS: lintian accepts $(basename "$deb")"
