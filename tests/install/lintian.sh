#!/bin/sh
# Usage: lintian.sh PACKAGE_DIR
#
# Runs lintian on the source package and the binary packages that
# dpkg-buildpackage made into PACKAGE_DIR, at every level of its tags down
# to the pedantic ones: none may show but those that the package overrides,
# each with its reason. Its experimental tags, which lintian itself does not
# trust yet, are shown too but fail nothing. Skipped (status 77) where
# lintian is missing or install.debian_build built no package.
set -eu
packages=$1
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (Debian package lintian): the package is not linted"
  exit 77
fi
found=$(built_package "$packages") || {
  echo "$found"
  exit 77
}
make_scratch lintian

set -- "$packages"/*.dsc "$packages"/*.deb
# lintian's own remarks (such as on running as root) go to standard error.
status=0
lintian --pedantic --display-info --display-experimental --show-overrides "$@" \
  >"$work/tags" 2>"$work/lintian.err" || status=$?
if [ "$status" -ne 0 ] && ! grep -q '^[EWIP]: ' "$work/tags"; then
  cat "$work/lintian.err" >&2
  fail "lintian ended with status $status"
fi
cat "$work/tags"
if grep -q '^[EWIP]: ' "$work/tags"; then
  fail "lintian finds tags that are not overridden in $(for file; do printf '%s ' "${file##*/}"; done)"
fi
echo "lintian finds nothing but the overridden tags in $(for file; do printf '%s ' "${file##*/}"; done)"
