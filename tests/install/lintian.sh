#!/bin/sh
# Usage: lintian.sh CPACK BUILD_DIR HARDENED
#
# Makes the Debian package of this build into a new directory and runs
# lintian on it: no error, no warning, and none of the hardening remarks
# that lintian gives at its level of information (fortify, relro, bind-now,
# stack protector). Skipped (status 77) where lintian is missing, and for a
# build without Debian's hardening flags (HARDENED is not ON): the sanitizer
# and fuzzing builds make no package to ship.
set -eu
cpack=$1 build=$2 hardened=$3
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (Debian package lintian): the package is not linted"
  exit 77
fi
if [ "$hardened" != ON ]; then
  echo "this build has no Debian hardening flags: its package is not linted"
  exit 77
fi
make_scratch lintian

deb=$(make_package "$cpack" "$build" "$work/out") || fail "no package"
# lintian's own remarks (such as on running as root) go to standard error.
status=0
lintian --info --display-level '>=info' "$deb" >"$work/tags" 2>"$work/lintian.err" || status=$?
if [ "$status" -ne 0 ] && ! grep -q '^[EWI]: ' "$work/tags"; then
  cat "$work/lintian.err" >&2
  fail "lintian ended with status $status"
fi
if grep -qE '^[EW]: |^I: [^ ]+ hardening-' "$work/tags"; then
  cat "$work/tags" >&2
  fail "lintian finds errors, warnings or missing hardening in ${deb##*/}"
fi
grep -v '^N:' "$work/tags" || true
echo "lintian finds no error, warning or missing hardening in ${deb##*/}"
