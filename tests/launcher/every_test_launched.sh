#!/bin/sh
# Usage: every_test_launched.sh CTEST BUILD_DIR LAUNCHER
#
# Every test of the build tree runs under the launcher: its command, as
# ctest lists it, begins with LAUNCHER. Names the tests that do not.
set -eu
ctest=$1 build=$2 launcher=$3
listing=$("$ctest" --test-dir "$build" -N -V)
# "N: Test command: PROGRAM ARGUMENTS" comes before "  Test #N: NAME".
left_out=$(printf '%s\n' "$listing" | awk -v launcher="$launcher" '
  /^[0-9]+: Test command: / {
    number = $1; sub(/:$/, "", number)
    command = $0; sub(/^[0-9]+: Test command: /, "", command)
    launched[number] = (index(command, launcher " ") == 1)
    next
  }
  /^ *Test +#[0-9]+: / {
    number = $2; sub(/^#/, "", number); sub(/:$/, "", number)
    name = $3
    tests++
    if (!(number in launched) || !launched[number]) print name
  }
  END { if (tests == 0) print "(no test listed)" }
')
if [ -n "$left_out" ]; then
  echo "FAIL: these tests do not run under $launcher:" >&2
  printf '%s\n' "$left_out" | sed 's/^/  /' >&2
  exit 1
fi
echo "every test runs under $launcher"
