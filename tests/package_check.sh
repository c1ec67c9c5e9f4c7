#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and runs each
# program from there once, on a pseudo-terminal where it needs one.
# usage: package_check.sh BUILD_DIR
set -euo pipefail
build=$1
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/dostools_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends
for f in usr/bin/mongrid usr/bin/zerotik usr/bin/vuosiko usr/share/man/man1/mongrid.1.gz \
         usr/share/man/man1/zerotik.1.gz usr/share/man/man1/vuosiko.1.gz usr/share/doc/dostools/README.md; do
  [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
LC_ALL=C "$root/usr/bin/mongrid" 7 1994 2>/dev/null | grep -q 'July 1994' || { echo "mongrid did not print July 1994"; exit 1; }
script -qec "$root/usr/bin/zerotik /?" /dev/null | grep -q 'A simple countdown timer' || { echo "zerotik /? gave no help"; exit 1; }
script -qec "$root/usr/bin/vuosiko ?" /dev/null | grep -q 'Ikikalenteri' || { echo "vuosiko ? gave no description"; exit 1; }
echo "package installs and runs"
