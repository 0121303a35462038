#!/bin/sh
# Usage: installed_tree.sh CMAKE BUILD_DIR SOURCE_DIR
#
# Installs the build into a new prefix with `cmake --install` and checks that
# exactly the three programs and their three manual pages land there. Then
# runs the installed programs in scratch directories, standard output to a
# file: DIURNIX splits a caller log of two entries into two day files of CR LF
# records, `DIURNIX '?'` writes its help as plain lines and touches no file,
# HEBDOMAX, its clock set to 12-14-88 by libfaketime, gathers the day file
# of yesterday into HEBDOMAX.DAT, and caller-log-split, with no DIURNIX in
# PATH, splits the same log through the DIURNIX installed beside it.
set -eu
cmake=$1 build=$2 source=$3
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"

make_scratch installed-tree
# Every file of a directory, sorted, on one line.
files_of() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '; }
cr=$(printf '\r')
esc=$(printf '\033')

# --- the installed tree ---------------------------------------------------
prefix=$work/prefix
# A DESTDIR in the environment would put the tree somewhere else.
if ! env -u DESTDIR "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install failed"
fi
(cd "$prefix" && find . | LC_ALL=C sort) >"$work/installed"
cat >"$work/expected" <<'LIST'
.
./bin
./bin/DIURNIX
./bin/HEBDOMAX
./bin/caller-log-split
./share
./share/man
./share/man/man1
./share/man/man1/DIURNIX.1
./share/man/man1/HEBDOMAX.1
./share/man/man1/caller-log-split.1
LIST
diff "$work/expected" "$work/installed" >&2 ||
  fail "the installed tree differs from the expected one (< expected, > installed)"
for program in DIURNIX HEBDOMAX caller-log-split; do
  if [ ! -f "$prefix/bin/$program" ] || [ ! -x "$prefix/bin/$program" ]; then
    fail "bin/$program is no executable file"
  fi
done
for page in DIURNIX.1 HEBDOMAX.1 caller-log-split.1; do
  cmp "$source/man/$page" "$prefix/share/man/man1/$page" ||
    fail "share/man/man1/$page is not the page of the source tree"
done
diurnix=$prefix/bin/DIURNIX
hebdomax=$prefix/bin/HEBDOMAX
nightly=$prefix/bin/caller-log-split

# Output to a file is the plain stream: lines end in CR LF, no control
# sequence of a terminal.
expect_line() { # file text
  grep -qxF "$2$cr" "$1" || fail "$1 holds no line '$2' ended by CR LF"
}
expect_plain() { # file
  if grep -q "$esc" "$1"; then fail "$1 holds terminal control sequences"; fi
}

# --- DIURNIX splits two entries -------------------------------------------
# record TEXT TERMINATOR: one 64-byte record, the text blank-padded to 62
# bytes; TERMINATOR is a printf format of two bytes.
record() {
  printf '%-62.62s' "$1"
  # shellcheck disable=SC2059
  printf "$2"
}
split=$work/split
mkdir "$split"
# The log's terminators are anything but CR LF, which the day files must get
# in their place; the record before the first separator is dropped.
{
  record "Log reset by sysop" '\r\n'
  record "***** Node 1 *****" '  '
  record "12-13-88 (10:42) Node 1 at 2400 bps" '  '
  record "ANNA BERG from SPRINGFIELD" '  '
  record "***** Node 2 *****" '\n\r'
  record "12-14-88 (08:05) Node 2 at 1200 bps" '\n\r'
  record "CARL DOE logged off" '\n\r'
} >"$split/CALLER"
cp "$split/CALLER" "$work/CALLER.before"
{
  record "***** Node 1 *****" '\r\n'
  record "12-13-88 (10:42) Node 1 at 2400 bps" '\r\n'
  record "ANNA BERG from SPRINGFIELD" '\r\n'
} >"$work/12-13-88.expected"
{
  record "***** Node 2 *****" '\r\n'
  record "12-14-88 (08:05) Node 2 at 1200 bps" '\r\n'
  record "CARL DOE logged off" '\r\n'
} >"$work/12-14-88.expected"

(cd "$split" && "$diurnix" </dev/null >"$work/split.out" 2>&1) ||
  fail "DIURNIX ended with status $?"
[ "$(files_of "$split")" = "12-13-88 12-14-88 CALLER " ] ||
  fail "DIURNIX made other files than the two day files: $(files_of "$split")"
for day in 12-13-88 12-14-88; do
  cmp "$work/$day.expected" "$split/$day" || fail "day file $day is not as expected"
done
cmp "$work/CALLER.before" "$split/CALLER" || fail "DIURNIX changed CALLER"
expect_line "$work/split.out" "Thank You For Using Diurnix!"
expect_plain "$work/split.out"

# --- DIURNIX '?' ------------------------------------------------------------
help=$work/help
mkdir "$help"
(cd "$help" && "$diurnix" '?' </dev/null >"$work/help.out" 2>&1) ||
  fail "DIURNIX '?' ended with status $?"
[ -z "$(files_of "$help")" ] || fail "DIURNIX '?' made files: $(files_of "$help")"
expect_line "$work/help.out" \
  "will divide the CALLER log file into several different files based on the DATE"
expect_plain "$work/help.out"

# --- HEBDOMAX on 12-14-88 -------------------------------------------------
# The week before 12-14-88 is 12-07-88 to 12-13-88: the day file 12-13-88 is
# collected, that of today stays out.
library=$(faketime_library) || fail "no libfaketime to set HEBDOMAX's clock"
(cd "$split" && LD_PRELOAD=$library FAKETIME='@1988-12-14 12:00:00' "$hebdomax" \
  </dev/null >"$work/collect.out" 2>&1) || fail "HEBDOMAX ended with status $?"
cmp "$work/12-13-88.expected" "$split/HEBDOMAX.DAT" ||
  fail "HEBDOMAX.DAT does not hold the day file of 12-13-88 alone"
cmp "$work/12-14-88.expected" "$split/12-14-88" || fail "HEBDOMAX changed the day file of today"
grep -qF "The Data From 12-13-88 thru 12-07-88" "$work/collect.out" ||
  fail "HEBDOMAX did not report the span 12-13-88 thru 12-07-88"
expect_line "$work/collect.out" "*** All Done ***"
expect_plain "$work/collect.out"

# --- caller-log-split through the DIURNIX beside it -------------------------
# The same log, last written long ago (so its last entry is settled), split
# from outside the day files' directory; PATH holds no DIURNIX.
nightly_days=$work/nightly-days
mkdir "$nightly_days" "$work/empty-path"
cp "$work/CALLER.before" "$work/board-log"
touch -d '1988-12-14 23:00' "$work/board-log"
(cd "$work" && env -u DIURNIX PATH="$work/empty-path" "$nightly" board-log nightly-days \
  </dev/null >"$work/nightly.out" 2>&1) || {
  cat "$work/nightly.out" >&2
  fail "caller-log-split ended with status $?"
}
[ ! -s "$work/nightly.out" ] || fail "caller-log-split wrote on a good night: $(cat "$work/nightly.out")"
for day in 12-13-88 12-14-88; do
  cmp "$work/$day.expected" "$nightly_days/$day" ||
    fail "caller-log-split made day file $day other than DIURNIX does"
done
cmp "$work/CALLER.before" "$work/board-log" || fail "caller-log-split changed the board's log"
"$nightly" --version >"$work/version.out" || fail "caller-log-split --version ended with status $?"
[ "$(cat "$work/version.out")" = "caller-log-split 1.1" ] ||
  fail "caller-log-split --version says: $(cat "$work/version.out")"
echo "installed tree and installed programs as expected"
