#!/bin/sh
# Usage: example_units.sh EXAMPLES_DIR MAN_DIR
#
# The example systemd units pass `systemd-analyze verify` without a word: in
# a scratch root that holds the system's own units, the split script where
# the split service expects it, the two programs in /usr/bin and the manual
# pages that the units name. Skipped (status 77) where systemd-analyze is
# missing.
set -eu
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"
examples=$1 man=$2
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed (Debian package systemd): units not verified"
  exit 77
fi
make_scratch example-units

root=$work/root
mkdir -p "$root/usr/lib/systemd" "$root/usr/bin" "$root/usr/local/bin" \
  "$root/etc/systemd/system" "$work/man/man1"
system_units=/usr/lib/systemd/system
[ -d "$system_units" ] || system_units=/lib/systemd/system
cp -R "$system_units" "$root/usr/lib/systemd/system"
for program in DIURNIX HEBDOMAX; do
  printf '#!/bin/sh\n' >"$root/usr/bin/$program"
  chmod 755 "$root/usr/bin/$program"
  cp "$man/$program.1" "$work/man/man1/"
done
cp "$examples/caller-log-split" "$root/usr/local/bin/"

set --
for unit in caller-log-split.service caller-log-split.timer \
  caller-log-collect.service caller-log-collect.timer; do
  cp "$examples/$unit" "$root/etc/systemd/system/"
  set -- "$@" "$root/etc/systemd/system/$unit"
done
# verify ends with status 0 after some complaints (an unknown key): any
# output fails too.
if ! MANPATH=$work/man systemd-analyze verify --root="$root" "$@" >"$work/verify.out" 2>&1 ||
  [ -s "$work/verify.out" ]; then
  cat "$work/verify.out" >&2
  fail "systemd-analyze verify finds fault with the example units"
fi
echo "example units verified"
