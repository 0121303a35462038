#!/bin/sh
# Usage: example_crontab.sh EXAMPLES_DIR BIN_DIR
#
# The commands of the example crontab run as cron runs them (sh -c, in the
# home directory), the board's directory /srv/bbs moved to a scratch one and
# PATH set to the built programs: the nightly line splits the board's log
# into the day files, leaving the log as it was, and the weekly line, its
# clock set to 12-14-88, collects the week, both without a word on either
# stream; when either fails, standard error (what cron mails) tells the exit
# status. The log's last write lies hours back, so its last entry is settled.
set -eu
examples=$1 bin=$2
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"
make_scratch example-crontab
library=$(faketime_library) || fail "no libfaketime to set HEBDOMAX's clock"

mkdir -p "$work/bin" "$work/home" "$work/srv/bbs/days"
ln -s "$bin/caller-log-split" "$bin/DIURNIX" "$bin/HEBDOMAX" "$work/bin/"
# The job lines: minute, hour, day of month, month, weekday, command.
split_job="" collect_job=""
while read -r minute hour day month weekday command; do
  case $minute in '#'* | '' | *=*) continue ;; esac
  command=$(printf '%s\n' "$command" | sed "s#/srv/bbs#$work/srv/bbs#g")
  case "$minute $hour $day $month $weekday" in
  "0 1 * * *") split_job=$command ;;
  "30 1 * * 1") collect_job=$command ;;
  *) fail "unexpected schedule: $minute $hour $day $month $weekday" ;;
  esac
done <"$examples/crontab"
[ -n "$split_job" ] || fail "no nightly split at 01:00"
[ -n "$collect_job" ] || fail "no weekly collection on Mondays at 01:30"

# job COMMAND [ENV...]: runs one job as cron would, its output kept.
job() {
  command=$1
  shift
  (cd "$work/home" && env PATH="$work/bin:/usr/bin:/bin" "$@" sh -c "$command") \
    >"$work/out" 2>"$work/err" || true
}
quiet() { # what
  if [ -s "$work/out" ] || [ -s "$work/err" ]; then
    cat "$work/out" "$work/err" >&2
    fail "$1 wrote output that cron would mail"
  fi
}
record() { printf '%-62.62s\r\n' "$1"; }
{
  record "***** Node 1 *****"
  record "12-13-88 (10:42) Node 1 at 2400 bps"
  record "ANNA BERG logged off"
} >"$work/entry"
cp "$work/entry" "$work/srv/bbs/CALLER"
touch -d '1988-12-13 23:00' "$work/srv/bbs/CALLER"

job "$split_job"
quiet "the nightly split"
cmp -s "$work/entry" "$work/srv/bbs/days/12-13-88" || fail "the nightly split made no day file 12-13-88"
cmp -s "$work/entry" "$work/srv/bbs/CALLER" || fail "the nightly split changed the board's log"
[ ! -e "$work/srv/bbs/days/CALLER" ] || fail "the nightly split left its staging log behind"

job "$collect_job" LD_PRELOAD="$library" FAKETIME='@1988-12-14 01:30:00'
quiet "the weekly collection"
cmp -s "$work/entry" "$work/srv/bbs/days/HEBDOMAX.DAT" ||
  fail "the weekly collection did not gather 12-13-88 into HEBDOMAX.DAT"

# Failures: a directory in the place of a day file, and of the week file.
mkdir "$work/srv/bbs/days/12-14-88"
record "***** Node 2 *****" >>"$work/srv/bbs/CALLER"
record "12-14-88 (08:05) Node 2 at 1200 bps" >>"$work/srv/bbs/CALLER"
touch -d '1988-12-14 09:00' "$work/srv/bbs/CALLER"
job "$split_job"
[ ! -s "$work/out" ] || fail "the failed split wrote on standard output"
grep -qF "exit status 75" "$work/err" || fail "the failed split does not tell its status: $(cat "$work/err")"
rm "$work/srv/bbs/days/HEBDOMAX.DAT"
mkdir "$work/srv/bbs/days/HEBDOMAX.DAT"
job "$collect_job" LD_PRELOAD="$library" FAKETIME='@1988-12-14 01:30:00'
[ ! -s "$work/out" ] || fail "the failed collection wrote on standard output"
grep -qF "exit status 75" "$work/err" ||
  fail "the failed collection does not tell its status: $(cat "$work/err")"
echo "example crontab as expected"
