#!/bin/sh
# Usage: debian_package.sh CPACK BUILD_DIR SOURCE_DIR VERSION
#
# Makes the Debian package of this build into a new directory and checks it
# with dpkg-deb: exactly the two programs and the two gzipped manual pages
# under /usr, owned by root, and control fields that dpkg accepts and that
# name the package, its version, section and libraries. Then unpacks it into
# a scratch root (nothing is installed on this machine) and runs the packaged
# DIURNIX. Skipped (status 77) where dpkg-deb is missing.
set -eu
cpack=$1 build=$2 source=$3 version=$4
if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb is not installed: no package check"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/debian-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
set -- "$work/out"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then fail "cpack made no single .deb: $*"; fi
deb=$1
case ${deb##*/} in
caller-log-tools_"$version"-1_*.deb) ;;
*) fail "unexpected package file name ${deb##*/}" ;;
esac

# Mode, owner and path of every member.
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' >"$work/contents"
cat >"$work/expected" <<'LIST'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/DIURNIX
-rwxr-xr-x root/root ./usr/bin/HEBDOMAX
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/DIURNIX.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/HEBDOMAX.1.gz
LIST
diff "$work/expected" "$work/contents" >&2 ||
  fail "the package's members differ from the expected ones (< expected, > package)"

dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I refuses the control data"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = caller-log-tools ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Maintainer)" = "Caller Log Tools project" ] || fail "Maintainer: $(field Maintainer)"
if command -v dpkg >/dev/null; then
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture: $(field Architecture)"
fi
[ -n "$(field Description | head -n 1)" ] || fail "no Description summary"
[ "$(field Description | wc -l)" -ge 2 ] || fail "no long Description"
depends=$(field Depends)
for library in libc6 libstdc++6 libtinfo6; do
  # Each dependency is "name" or "name (>= version)", the list comma-separated.
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$library" ||
    fail "Depends lacks $library: $depends"
done

# The packaged files work: the pages are the source's, DIURNIX runs.
dpkg-deb -x "$deb" "$work/root"
for page in DIURNIX.1 HEBDOMAX.1; do
  gzip -dc "$work/root/usr/share/man/man1/$page.gz" | cmp - "$source/man/$page" ||
    fail "$page.gz does not hold the page of the source tree"
done
mkdir "$work/run"
(cd "$work/run" && "$work/root/usr/bin/DIURNIX" '?' </dev/null >"$work/help.out" 2>&1) ||
  fail "the packaged DIURNIX ? ended with status $?"
grep -qF "will divide the CALLER log file" "$work/help.out" ||
  fail "the packaged DIURNIX ? shows no help"
echo "package ${deb##*/} as expected"
