#!/bin/sh
# Usage: example_units.sh EXAMPLES_DIR MAN_DIR
#
# The example systemd units pass `systemd-analyze verify` without a word: in
# a scratch root that holds the system's own units, the three programs in
# /usr/bin where the services expect them and the manual pages that the units
# name. Each service is hardened to an exposure of 2.0 or lower in
# `systemd-analyze security --offline=yes`, and may write in the directory
# it works in: the split's day files' directory (its last argument, where
# its state lives), the collection's working directory. The example
# sysusers and tmpfiles files make the user the services run as and the
# directories they write, owned by that user. Skipped (status 77)
# where systemd-analyze is missing or cannot review unit files offline.
set -eu
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"
examples=$1 man=$2
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed (Debian package systemd): units not verified"
  exit 77
fi
# --offline came with systemd 250.
if ! systemd-analyze security --help 2>/dev/null | grep -q -- '--offline'; then
  echo "systemd-analyze $(systemd-analyze --version | sed -n '1s/^systemd //p') cannot review unit files offline: units not verified"
  exit 77
fi
make_scratch example-units

root=$work/root
mkdir -p "$root/usr/lib/systemd" "$root/usr/bin" "$root/etc/systemd/system" "$work/man/man1"
system_units=/usr/lib/systemd/system
[ -d "$system_units" ] || system_units=/lib/systemd/system
cp -R "$system_units" "$root/usr/lib/systemd/system"
for program in caller-log-split DIURNIX HEBDOMAX; do
  printf '#!/bin/sh\n' >"$root/usr/bin/$program"
  chmod 755 "$root/usr/bin/$program"
  cp "$man/$program.1" "$work/man/man1/"
done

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

# The board's user and directories of the examples, made in a root of their
# own: the user the units run as, owning the day files' directory they name.
mkdir -p "$work/made/etc"
systemd-sysusers --root="$work/made" "$examples/caller-log-tools.sysusers" >/dev/null 2>&1 ||
  fail "systemd-sysusers refuses caller-log-tools.sysusers"
user=$(sed -n 's/^User=//p' "$examples/caller-log-split.service")
uid=$(awk -F: -v user="$user" '$1 == user { print $3 }' "$work/made/etc/passwd")
[ -n "$uid" ] || fail "the example sysusers file makes no user $user"
# Giving the directories to that user needs root.
if [ "$(id -u)" -eq 0 ]; then
  systemd-tmpfiles --root="$work/made" --create "$examples/caller-log-tools.tmpfiles" ||
    fail "systemd-tmpfiles refuses caller-log-tools.tmpfiles"
  for service in caller-log-split.service caller-log-collect.service; do
    directory=$(sed -n 's/^ReadWritePaths=//p' "$examples/$service")
    [ "$(stat -c %u "$work/made$directory")" = "$uid" ] ||
      fail "the example tmpfiles file does not make $directory, owned by $user, for $service"
  done
else
  echo "not root: the example tmpfiles file is not tried (it gives directories to $user)"
fi

# setting UNIT KEY: the value of KEY in the unit's file (its last setting).
setting() { sed -n "s/^$2=//p" "$examples/$1" | tail -n 1; }
split_days=$(setting caller-log-split.service ExecStart | awk '{ print $NF }')
[ "$(setting caller-log-split.service ReadWritePaths)" = "$split_days" ] ||
  fail "the split service may not write in its day files' directory $split_days"
collect_days=$(setting caller-log-collect.service WorkingDirectory)
[ "$(setting caller-log-collect.service ReadWritePaths)" = "$collect_days" ] ||
  fail "the collection service may not write in its working directory $collect_days"

for service in caller-log-split.service caller-log-collect.service; do
  if ! systemd-analyze security --offline=yes --root="$root" "$service" \
    >"$work/security.out" 2>&1; then
    cat "$work/security.out" >&2
    fail "systemd-analyze security cannot review $service"
  fi
  score=$(sed -n "s/^.*Overall exposure level for $service: \([0-9.]*\) .*$/\1/p" "$work/security.out")
  [ -n "$score" ] || {
    cat "$work/security.out" >&2
    fail "systemd-analyze security gives no exposure level for $service"
  }
  if ! awk -v score="$score" 'BEGIN { exit !(score <= 2.0) }'; then
    grep '✗' "$work/security.out" >&2 || true
    fail "$service is exposed at $score, above 2.0"
  fi
  echo "$service: exposure $score"
done
echo "example units verified and hardened"
