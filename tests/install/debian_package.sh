#!/bin/sh
# Usage: debian_package.sh PACKAGE_DIR SOURCE_DIR VERSION
#
# Checks the Debian package that install.debian_build made into PACKAGE_DIR
# with dpkg-buildpackage: exactly the three programs, the three gzipped
# manual pages, the documents and examples and lintian's overrides under
# /usr, owned by root, and no maintainer script (nothing is enabled or
# started on install); control fields that dpkg accepts and that name the
# package, its version (that of debian/changelog, of upstream version
# VERSION, the project's), maintainer, section and libraries, and a
# description that names every program. The programs are hardened
# (position-independent, relro, bind-now, stack protector, fortified calls)
# and their debugging symbols are in the -dbgsym package. Then unpacks the
# package into a scratch root (nothing is installed on this machine), finds
# each document where Debian puts it with what it must hold (the manual
# pages and the README naming the maintainer's address for bugs), and runs
# the packaged DIURNIX and caller-log-split.
# Skipped (status 77) where install.debian_build built no package.
set -eu
packages=$1 source=$2 version=$3
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"
deb=$(built_package "$packages") || {
  echo "$deb"
  exit 77
}
make_scratch debian-package
debian_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "${debian_version%-*}" = "$version" ] ||
  fail "debian/changelog's newest entry is of version $debian_version, the project's is $version"
case ${deb##*/} in
caller-log-tools_"$debian_version"_*.deb) ;;
*) fail "unexpected package file name ${deb##*/}" ;;
esac

# Mode, owner and path of every member.
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' >"$work/contents"
cat >"$work/expected" <<'LIST'
drwxr-xr-x root/root ./
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/DIURNIX
-rwxr-xr-x root/root ./usr/bin/HEBDOMAX
-rwxr-xr-x root/root ./usr/bin/caller-log-split
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/caller-log-tools/
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/README.md.gz
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/copyright
drwxr-xr-x root/root ./usr/share/doc/caller-log-tools/examples/
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/examples/caller-log-collect.service
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/examples/caller-log-collect.timer
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/examples/caller-log-split.service
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/examples/caller-log-split.timer
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/examples/caller-log-tools.sysusers
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/examples/caller-log-tools.tmpfiles
-rw-r--r-- root/root ./usr/share/doc/caller-log-tools/examples/crontab
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/DIURNIX.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/HEBDOMAX.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/caller-log-split.1.gz
LIST
diff "$work/expected" "$work/contents" >&2 ||
  fail "the package's members differ from the expected ones (< expected, > package)"
dpkg-deb --ctrl-tarfile "$deb" | tar -t | LC_ALL=C sort | tr '\n' ' ' >"$work/control-members"
[ "$(cat "$work/control-members")" = "./ ./control ./md5sums " ] ||
  fail "the package has maintainer scripts or other control files: $(cat "$work/control-members")"

dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I refuses the control data"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = caller-log-tools ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$debian_version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
# A name and an address, as Debian's policy wants it.
maintainer=$(field Maintainer)
echo "$maintainer" | grep -qE '^[^<>]*[^ <>] <[^@<> ]+@[^@<> ]+\.[^@<> ]+>$' ||
  fail "Maintainer is no name with an address: $maintainer"
if command -v dpkg >/dev/null; then
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture: $(field Architecture)"
fi
[ -n "$(field Description | head -n 1)" ] || fail "no Description summary"
[ "$(field Description | wc -l)" -ge 2 ] || fail "no long Description"
for program in DIURNIX HEBDOMAX caller-log-split; do
  field Description | grep -qw -- "$program" || fail "the Description does not name $program"
done
depends=$(field Depends)
for library in libc6 libstdc++6 libtinfo6; do
  # Each dependency is "name" or "name (>= version)", the list comma-separated.
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$library" ||
    fail "Depends lacks $library: $depends"
done

# The packaged files, unpacked: the pages and the README are the source's,
# the copyright file carries LICENSE, the changelog is debian/changelog, the
# examples are the source's, DIURNIX runs.
dpkg-deb -x "$deb" "$work/root"
# Bugs go to the maintainer: every page and the README give that address.
address=$(echo "$maintainer" | sed 's/.*<\(.*\)>$/\1/')
for page in DIURNIX.1 HEBDOMAX.1 caller-log-split.1; do
  gzip -dc "$work/root/usr/share/man/man1/$page.gz" | cmp - "$source/man/$page" ||
    fail "$page.gz does not hold the page of the source tree"
  sed 's/\\-/-/g' "$source/man/$page" | grep -qF "<$address>" ||
    fail "$page does not name the maintainer's address $address for bugs"
done
grep -qF "<$address>" "$source/README.md" ||
  fail "the README does not name the maintainer's address $address for bugs"
doc=$work/root/usr/share/doc/caller-log-tools
gzip -dc "$doc/README.md.gz" | cmp - "$source/README.md" ||
  fail "README.md.gz does not hold the README of the source tree"
for file in caller-log-split.service caller-log-split.timer \
  caller-log-collect.service caller-log-collect.timer caller-log-tools.sysusers \
  caller-log-tools.tmpfiles crontab; do
  cmp "$source/examples/$file" "$doc/examples/$file" || fail "examples/$file is not the source's"
done

# copyright: machine-readable, the licence's notice and its text line for
# line (continuation lines start with a blank, an empty one is " .").
copyright=$doc/copyright
cmp "$source/debian/copyright" "$copyright" || fail "copyright is not debian/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "copyright is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "copyright names no Expat (MIT) licence"
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qxF "Copyright: $holder" "$copyright" || fail "copyright lacks the notice of LICENSE ($holder)"
sed -n '/^ Permission is hereby granted/,$p' "$copyright" | sed 's/^ //; s/^\.$//' >"$work/licence"
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | cmp - "$work/licence" ||
  fail "copyright does not hold the text of LICENSE"

gzip -dc "$doc/changelog.Debian.gz" | cmp - "$source/debian/changelog" ||
  fail "changelog.Debian.gz does not hold debian/changelog"
[ "$(dpkg-parsechangelog -l "$source/debian/changelog" -S Maintainer)" = "$maintainer" ] ||
  fail "debian/changelog's newest entry names another maintainer than $maintainer"

# Hardened as Debian's own programs are: each is position-independent, its
# relocations read-only and bound at start, and it calls the stack
# protector's check and at least one fortified function (__*_chk; the opens
# of caller-log-split are its checked ones, __open64_2).
for program in DIURNIX HEBDOMAX caller-log-split; do
  file=$work/root/usr/bin/$program
  readelf -hW "$file" | grep -qE 'Type: +DYN' || fail "$program is not position-independent"
  readelf -lW "$file" | grep -q GNU_RELRO || fail "$program has no read-only relocations (relro)"
  readelf -dW "$file" | grep -qE '\((FLAGS|FLAGS_1)\) .*\bNOW\b' ||
    fail "$program is not bound at start (bind-now)"
  readelf --dyn-syms -W "$file" >"$work/symbols"
  grep -q ' __stack_chk_fail' "$work/symbols" || fail "$program has no stack protector"
  grep -qE ' __[a-z0-9_]+_chk(@| )| __open(64)?_2(@| )' "$work/symbols" ||
    fail "$program calls no fortified function"
done

# Their debugging symbols are in the -dbgsym package, which names the build
# of each program.
arch=$(field Architecture)
dbgsym=$packages/caller-log-tools-dbgsym_${debian_version}_$arch.deb
[ -f "$dbgsym" ] || fail "no ${dbgsym##*/}"
for program in DIURNIX HEBDOMAX caller-log-split; do
  readelf -nW "$work/root/usr/bin/$program" | sed -n 's/.*Build ID: *//p'
done | LC_ALL=C sort | tr '\n' ' ' >"$work/build-ids"
dpkg-deb -f "$dbgsym" Build-Ids | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' ' >"$work/dbgsym-ids"
cmp -s "$work/build-ids" "$work/dbgsym-ids" ||
  fail "the -dbgsym package holds the builds $(cat "$work/dbgsym-ids"), the programs are $(cat "$work/build-ids")"

mkdir "$work/run"
(cd "$work/run" && "$work/root/usr/bin/DIURNIX" '?' </dev/null >"$work/help.out" 2>&1) ||
  fail "the packaged DIURNIX '?' ended with status $?"
grep -qF "will divide the CALLER log file" "$work/help.out" ||
  fail "the packaged DIURNIX '?' shows no help"
"$work/root/usr/bin/caller-log-split" --help >"$work/split-help.out" 2>&1 ||
  fail "the packaged caller-log-split --help ended with status $?"
grep -qF "usage: caller-log-split" "$work/split-help.out" ||
  fail "the packaged caller-log-split --help shows no usage"
echo "package ${deb##*/} as expected"
