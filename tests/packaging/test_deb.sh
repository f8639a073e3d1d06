#!/usr/bin/env bash
# The Debian package that `make package` builds holds the binaries, the demo
# disk, the desktop entry, the MIME package, the icons, the metainfo, the
# manual pages, the bash completion, the copyright file and the changelog,
# depends on what the program loads at run time and recommends the MIDI
# soundfont.
#
#   test_deb.sh <build folder>
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
command -v dpkg-deb >/dev/null || { echo "FAIL: dpkg-deb is missing: run scripts/install-deps" >&2; exit 1; }
# CPack's dependency lookup (dpkg-shlibdeps) asks `file` about every binary.
command -v file >/dev/null || { echo "FAIL: file is missing: run scripts/install-deps" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
    { tail -n 20 "$work/cpack.log" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
deb=$(ls "$work"/mivola_*.deb)
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
status=0
for f in /usr/bin/mivola /usr/bin/mivola-disk /usr/share/mivola/demo.dsk \
         /usr/share/applications/mivola.desktop /usr/share/mime/packages/mivola.xml \
         /usr/share/metainfo/io.github.mivola.metainfo.xml \
         /usr/share/man/man1/mivola.1.gz /usr/share/man/man1/mivola-disk.1.gz \
         /usr/share/doc/mivola/copyright /usr/share/doc/mivola/changelog.gz \
         /usr/share/lintian/overrides/mivola \
         /usr/share/bash-completion/completions/mivola-disk \
         /usr/share/icons/hicolor/scalable/apps/mivola.svg \
         /usr/share/icons/hicolor/scalable/mimetypes/application-x-mivola-disk.svg; do
    grep -qx "$f" "$work/files" || { echo "FAIL: the package lacks $f" >&2; status=1; }
done
grep -q '^/usr/lib/.*mivola/mivola-playtime.so$' "$work/files" ||
    { echo "FAIL: the package lacks the tool's play-time module" >&2; status=1; }
for size in 16 22 24 32 48 64 128 256; do
    for f in apps/mivola mimetypes/application-x-mivola-disk; do
        grep -qx "/usr/share/icons/hicolor/${size}x${size}/$f.png" "$work/files" ||
            { echo "FAIL: the package lacks the ${size}px $f icon" >&2; status=1; }
    done
done
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 qt6-qpa-plugins gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-alsa fonts-ipafont-gothic; do
    [[ $depends == *"$p"* ]] || { echo "FAIL: the package does not depend on $p: $depends" >&2; status=1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *timgm6mb-soundfont* ]] ||
    { echo "FAIL: the package does not recommend the MIDI soundfont: $recommends" >&2; status=1; }
# The metainfo names a licence that allows redistribution, and the copyright
# file is in the form Debian's tools read.
dpkg-deb -x "$deb" "$work/root"
spdx=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' \
       "$work/root/usr/share/metainfo/io.github.mivola.metainfo.xml")
[[ $spdx != LicenseRef-* && -n $spdx ]] || { echo "FAIL: the metainfo names no free licence: '$spdx'" >&2; status=1; }
head -n1 "$work/root/usr/share/doc/mivola/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "FAIL: the copyright file is not in Debian's machine-readable format" >&2; status=1; }
exit $status
