#!/bin/sh
# Runs autopkgtest on the packages built in BUILD_DIR (their .changes) in a
# Debian 12 chroot made for the run with debootstrap, from the Debian archive
# that apt is configured with, and removed afterwards: the package is
# installed only inside it. Needs root, for debootstrap and chroot. The log
# and the summary are left in BUILD_DIR/autopkgtest.
# usage: packaging/run_autopkgtest.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
suite=bookworm
[ "$(id -u)" = 0 ] || { echo "autopkgtest's chroot needs root: sudo make autopkgtest" >&2; exit 1; }
changes=$(ls "$build"/dostools_*.changes)

# The first archive of the suite in apt's sources, deb822 or one-line.
mirror=${MIRROR:-$(
  { cat /etc/apt/sources.list.d/*.sources 2>/dev/null; echo; } |
    awk -v suite="$suite" '
      /^URIs:/ { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
      /^$/ { if (found && uri != "") { print uri; exit } uri = ""; found = 0 }'
)}
[ -n "$mirror" ] || mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
                             awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }')
[ -n "$mirror" ] || { echo "no $suite archive in apt's sources; name one with MIRROR=" >&2; exit 1; }

chroot=$(mktemp -d /var/tmp/dostools-autopkgtest.XXXXXX)
cleanup() {
  for mount in dev/pts dev proc; do
    mountpoint -q "$chroot/$mount" && umount "$chroot/$mount"
  done
  rm -rf --one-file-system "$chroot"
}
trap cleanup EXIT INT TERM

echo "debootstrap $suite from $mirror into $chroot"
debootstrap --variant=minbase "$suite" "$chroot" "$mirror" >"$build/autopkgtest-debootstrap.log" 2>&1 ||
  { tail -20 "$build/autopkgtest-debootstrap.log"; exit 1; }
# The end-to-end tests run the programs on pseudo-terminals.
mount -t proc proc "$chroot/proc"
mount --bind /dev "$chroot/dev"
mount --bind /dev/pts "$chroot/dev/pts"
cp /etc/resolv.conf "$chroot/etc/resolv.conf"

rm -rf "$build/autopkgtest"
status=0
autopkgtest --output-dir "$build/autopkgtest" "$changes" -- chroot "$chroot" || status=$?
echo "autopkgtest summary:"
cat "$build/autopkgtest/summary"
exit "$status"
