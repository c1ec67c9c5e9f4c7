#!/bin/sh
# Builds the Debian source and binary packages with dpkg-buildpackage in a copy
# of the tree, and leaves them (.deb, .dsc, .changes and the rest) in OUT_DIR.
# The source package is native: its debian/ is kept in the tree, as
# packaging/debian. The copy holds the files git tracks, as they stand in the
# working tree, or outside a git checkout every file but the build trees.
# SOURCE_DATE_EPOCH is the last commit's time, so that a build of the same
# commit gives the same packages wherever and whenever it runs.
# DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are passed on (nocheck leaves the
# tests out).
# usage: packaging/build_package.sh OUT_DIR   (from the top of the tree)
set -eu
mkdir -p "$1"
out=$(cd "$1" && pwd)
version=$(sed -n '1s/^dostools (\([^ )-]*\).*/\1/p' packaging/debian/changelog)
[ -n "$version" ] || { echo "no version at the head of packaging/debian/changelog" >&2; exit 1; }

work=$out/package
rm -rf "$work"
mkdir -p "$work/dostools-$version"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  : "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct)}"
  export SOURCE_DATE_EPOCH
  git ls-files -z | xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\n" "$f"; done' sh |
    tar -cf - --no-recursion -T - | tar -xf - -C "$work/dostools-$version"
else
  tar -cf - --exclude='./build*' --exclude='./obj-*' . | tar -xf - -C "$work/dostools-$version"
fi

cp -R "$work/dostools-$version/packaging/debian" "$work/dostools-$version/debian"

profiles=
case " ${DEB_BUILD_OPTIONS:-} " in *" nocheck "*) profiles=-Pnocheck ;; esac
(cd "$work/dostools-$version" && dpkg-buildpackage -us -uc $profiles)

rm -f "$out"/dostools_* "$out"/dostools-dbgsym_*
find "$work" -maxdepth 1 -type f -name 'dostools*' -exec mv {} "$out" \;
rm -rf "$work"
ls "$out"/dostools*_*
