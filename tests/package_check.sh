#!/usr/bin/env bash
# Builds the Debian package and checks it as a maintainer would before an
# upload: lintian (pedantic, with info tags) must report no error and no
# warning, hardening-check must pass for each program, the man pages must pass
# mandoc's lint; then the package is unpacked into a scratch root and each
# program runs from there once, on a pseudo-terminal where it needs one.
# usage: package_check.sh BUILD_DIR
set -euo pipefail
build=$1
status=0
fail() { echo "FAIL: $*"; status=1; }
for tool in cpack dpkg-deb lintian hardening-check mandoc file script; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (make deps-test)"; exit 1; }
done

rm -f "$build"/dostools_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/dostools_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
echo "package: $(basename "$deb")"
[ "$(basename "$deb")" = "dostools_1.0-1_$(dpkg --print-architecture).deb" ] || fail "unexpected file name $(basename "$deb")"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

# lintian: E and W fail; I and P are shown, and stay only with an override.
lintian_out=$(lintian -I -E --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if grep -qE '^[EW]: ' <<<"$lintian_out"; then fail "lintian reports errors or warnings"; fi

dpkg -x "$deb" "$root"
for f in usr/bin/mongrid usr/bin/zerotik usr/bin/vuosiko usr/share/man/man1/mongrid.1.gz \
         usr/share/man/man1/zerotik.1.gz usr/share/man/man1/vuosiko.1.gz usr/share/doc/dostools/README.md \
         usr/share/doc/dostools/copyright usr/share/doc/dostools/changelog.Debian.gz; do
  [ -e "$root/$f" ] || fail "missing from the package: $f"
done

# Every source of the programs is compiled with the hardening flags.
flags=(-D_FORTIFY_SOURCE -fstack-protector-strong -fstack-clash-protection -fcf-protection)
commands=$(grep -o '"command": "[^"]*"' "$build/compile_commands.json" | grep -E ' -c [^ ]*/(common|platform|sheet|timer|perpetual)/' || true)
[ -n "$commands" ] || fail "no compile commands in $build/compile_commands.json"
for flag in "${flags[@]}"; do
  if grep -v -e "$flag" <<<"$commands" | grep -q .; then fail "compiled without $flag"; fi
done

# hardening-check: every test, for every program. mongrid's fortify test is
# the one exception (see packaging/lintian-overrides): nothing of its own is
# left for fortify to check at run time, and its flags are checked above.
for program in mongrid zerotik vuosiko; do
  options=()
  [ "$program" = mongrid ] && options=(--nofortify)
  hardening-check "${options[@]}" "$root/usr/bin/$program" || fail "hardening-check: $program"
  file "$root/usr/bin/$program" | grep -q 'dynamically linked' || fail "$program is not dynamically linked"
done

# The man pages as installed: mandoc's lint has nothing to say.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  lint=$(mandoc -Tlint "$page" 2>&1) || true
  [ -z "$lint" ] || { echo "$lint"; fail "mandoc -Tlint: $(basename "$page")"; }
done

# Each output is read whole before it is searched: grep -q leaving early would
# end the writer with SIGPIPE, which pipefail counts as a failure.
sheet=$(LC_ALL=C "$root/usr/bin/mongrid" 7 1994 2>/dev/null) || true
grep -q 'July 1994' <<<"$sheet" || fail "mongrid did not print July 1994"
help=$(script -qec "$root/usr/bin/zerotik /?" /dev/null) || true
grep -q 'A simple countdown timer' <<<"$help" || fail "zerotik /? gave no help"
description=$(script -qec "$root/usr/bin/vuosiko ?" /dev/null) || true
grep -q 'Ikikalenteri' <<<"$description" || fail "vuosiko ? gave no description"
[ "$status" = 0 ] && echo "package is clean, installs and runs"
exit "$status"
