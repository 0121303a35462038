#!/bin/sh
# Usage: nightly_split.sh SPLIT_SCRIPT DIURNIX
#
# The nightly split script end to end, with the real DIURNIX, in scratch
# directories: a board that writes to its log before, during and after the
# move and the split loses no entry and gets none split twice, over several
# nights; a log that grew after the move, a failing split and a log ending
# in a piece of a record leave the moved log in place and fail, and the next
# night keeps it and moves nothing; a missing or empty log and a wrong
# layout. The board's writes during a run come from a stand-in for DIURNIX
# that writes for the board just before and just after the real one runs.
set -eu
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"
script=$1 real_diurnix=$2
make_scratch nightly-split

bbs=$work/bbs days=$work/bbs/days log=$work/bbs/CALLER moved=$work/bbs/days/CALLER
mkdir -p "$days" "$work/expect"
# What the board writes, for this script and the stand-in alike.
cat >"$work/board.sh" <<EOF
log='$log'
# record TEXT: one 64-byte record as the board writes it.
record() { printf '%-62.62s\\r\\n' "\$1"; }
# entry DATE NAME: one caller's entry of three records.
entry() {
  record "***** \$2 *****"
  record "\$1 (10:42) \$2 at 2400 bps"
  record "\$2 logged off"
}
EOF
# shellcheck source=/dev/null
. "$work/board.sh"
# log_entry DATE NAME: the board appends an entry to its log, opened by name;
# the entry is expected once in its day file.
log_entry() {
  entry "$1" "$2" >>"$log"
  entry "$1" "$2" >>"$work/expect/$1"
}

# The stand-in runs the hooks $work/before and $work/after, if there, around
# the real DIURNIX, whose standard error it marks first.
cat >"$work/diurnix" <<EOF
#!/bin/sh
. "$work/board.sh"
echo "the split's standard error" >&2
if [ -f "$work/before" ]; then . "$work/before"; fi
status=0
"$real_diurnix" "\$@" 3>&- || status=\$?
if [ -f "$work/after" ]; then . "$work/after"; fi
exit "\$status"
EOF
chmod 755 "$work/diurnix"

# night STATUS [DIURNIX]: one run of the script; it must end with STATUS and
# write nothing on standard output (cron would mail it), nor on standard
# error when it succeeds with the real DIURNIX.
night() {
  status=0
  DIURNIX=${2:-$work/diurnix} sh "$script" "$log" "$days" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$1" ] || {
    cat "$work/err" >&2
    fail "the run ended with status $status, not $1"
  }
  [ ! -s "$work/out" ] || fail "the run wrote on standard output: $(cat "$work/out")"
  if [ "$status" -eq 0 ] && [ -n "${2-}" ] && [ -s "$work/err" ]; then
    fail "the run wrote on standard error: $(cat "$work/err")"
  fi
}
# day_files_as_expected: every day file holds the entries logged for its
# date, each once, in the order logged; no other day file exists.
day_files_as_expected() {
  for file in "$days"/[0-9]*; do
    [ -f "$file" ] || continue
    [ -f "$work/expect/${file##*/}" ] || fail "unexpected day file ${file##*/}"
  done
  for file in "$work/expect"/*; do
    [ -e "$file" ] || continue
    cmp -s "$file" "$days/${file##*/}" || fail "day file ${file##*/} is not as logged"
  done
}
no_file() { [ ! -e "$1" ] || fail "$1 is there"; }
err_says() { grep -qF "$1" "$work/err" || fail "standard error lacks '$1': $(cat "$work/err")"; }

# --- nights 1 and 2: the board writes before, during and after a split -----
log_entry 12-13-88 ANNA
log_entry 12-14-88 BERT
# During the split the board starts a fresh log by name, and keeps writing.
# shellcheck disable=SC2016 # $log expands in the stand-in
echo 'entry 12-14-88 CARL >>"$log"' >"$work/before"
# shellcheck disable=SC2016 # $log expands in the stand-in
echo 'entry 12-15-88 DORA >>"$log"' >"$work/after"
night 0
no_file "$moved"
day_files_as_expected # the two entries logged before the move, once
err_says "the split's standard error"
entry 12-14-88 CARL >"$work/fresh"
entry 12-15-88 DORA >>"$work/fresh"
cmp -s "$work/fresh" "$log" || fail "the fresh log does not hold what the board wrote during the split"
rm "$work/before" "$work/after"
entry 12-14-88 CARL >>"$work/expect/12-14-88"
entry 12-15-88 DORA >>"$work/expect/12-15-88"
night 0 "$real_diurnix"
no_file "$moved"
no_file "$log"
day_files_as_expected

# --- nights 3 to 5: the board had the log open when it was moved ----------
log_entry 12-15-88 EMIL
exec 3>>"$log"
# After the split, the board writes through its open handle into the moved
# log, and a new caller goes into a fresh log.
echo 'entry 12-16-88 FRED >&3' >"$work/after"
# shellcheck disable=SC2016 # $log expands in the stand-in
echo 'entry 12-16-88 GINA >>"$log"' >>"$work/after"
night 1
exec 3>&-
rm "$work/after"
err_says "grew"
entry 12-15-88 EMIL >"$work/moved"
entry 12-16-88 FRED >>"$work/moved"
cmp -s "$work/moved" "$moved" || fail "the moved log does not hold the records written into it"
day_files_as_expected # FRED's entry is in no day file yet
entry 12-16-88 GINA >"$work/fresh"
cmp -s "$work/fresh" "$log" || fail "the fresh log does not hold GINA's entry"

# The next night keeps the moved log and leaves the board's log alone.
entry 12-17-88 HANS >>"$log"
entry 12-17-88 HANS >>"$work/fresh"
night 1
err_says "left from an earlier run"
cmp -s "$work/moved" "$moved" || fail "the next night changed the moved log"
cmp -s "$work/fresh" "$log" || fail "the next night changed the board's log"
day_files_as_expected

# The sysop splits the records that came after the count, as the README
# says, and the night after splits the rest.
(cd "$days" && tail -c +193 CALLER >CALLER.rest && mv CALLER.rest CALLER &&
  "$real_diurnix" </dev/null >/dev/null && rm CALLER) || fail "the README's mending failed"
entry 12-16-88 FRED >>"$work/expect/12-16-88"
entry 12-16-88 GINA >>"$work/expect/12-16-88"
entry 12-17-88 HANS >>"$work/expect/12-17-88"
night 0 "$real_diurnix"
no_file "$moved"
no_file "$log"
day_files_as_expected

# --- a failing split -------------------------------------------------------
# A directory in the place of a day file: DIURNIX fails there (75) after the
# entries before it; the moved log stays whole, and the next night keeps it.
mkdir "$days/12-19-88"
log_entry 12-18-88 IRIS
entry 12-19-88 JENS >>"$log"
cp "$log" "$work/moved"
night 75
err_says "the split's standard error"
err_says "exit status 75"
cmp -s "$work/moved" "$moved" || fail "the failed split changed the moved log"
no_file "$log"
day_files_as_expected
entry 12-20-88 KARL >"$log"
cp "$log" "$work/fresh"
night 1
cmp -s "$work/moved" "$moved" || fail "the night after a failed split changed the moved log"
cmp -s "$work/fresh" "$log" || fail "the night after a failed split moved the board's log"
rm "$moved" "$log"
rmdir "$days/12-19-88"

# --- a log ending in a piece of a record -----------------------------------
log_entry 12-21-88 LENA
printf 'NINA' >>"$log"
cp "$log" "$work/moved"
night 1
err_says "no record"
cmp -s "$work/moved" "$moved" || fail "the moved log with a piece of a record changed"
day_files_as_expected
rm "$moved"

# --- nothing to split, and layouts that cannot work ------------------------
before=$(ls "$days")
night 0 "$real_diurnix" # no log
no_file "$moved"
[ "$(ls "$days")" = "$before" ] || fail "a night without a log changed the day files' directory"
: >"$log"
night 0 "$real_diurnix" # an empty log
no_file "$moved"
no_file "$log"
[ "$(ls "$days")" = "$before" ] || fail "an empty log made files"

entry 12-22-88 OTTO >"$work/inside"
cp "$work/inside" "$days/CALLER.log"
status=0
DIURNIX=$real_diurnix sh "$script" "$days/CALLER.log" "$days" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "a log inside the day files' directory gave status $status, not 2"
cmp -s "$work/inside" "$days/CALLER.log" || fail "a log inside the day files' directory changed"
rm "$days/CALLER.log"
status=0
sh "$script" "$log" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "a missing argument gave status $status, not 2"

# Another file system: a rename cannot move the log there, and mv would
# copy it, losing what the board writes meanwhile.
other=$(mktemp -d /dev/shm/nightly-split.XXXXXX 2>/dev/null) || other=
if [ -n "$other" ] && [ "$(df -P "$other" | sed -n '2s/.*% //p')" != "$(df -P "$bbs" | sed -n '2s/.*% //p')" ]; then
  entry 12-22-88 OTTO >"$other/CALLER"
  status=0
  DIURNIX=$real_diurnix sh "$script" "$other/CALLER" "$days" 2>"$work/err" || status=$?
  cmp -s "$work/inside" "$other/CALLER" || status="$status, the log changed"
  rm -rf "$other"
  [ "$status" = 2 ] || fail "a log on another file system gave status $status, not 2"
else
  [ -z "$other" ] || rm -rf "$other"
  echo "no second file system at /dev/shm: the move across file systems is not tried"
fi
day_files_as_expected
echo "nightly split as expected"
