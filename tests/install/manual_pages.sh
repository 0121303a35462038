#!/bin/sh
# Usage: manual_pages.sh MAN_DIR
#
# Every manual page renders without a single warning: groff with every
# warning on, mandoc's lint down to its style remarks, and man at 80 columns
# when man is installed, where no line of the page, examples included, is
# wider than those 80 columns. groff, mandoc and man may end with status 0 even
# when they warn, so any output on standard error (mandoc: any output) fails.
set -eu
# shellcheck source=tests/install/support.sh
. "$(dirname "$0")/support.sh"
dir=$1
make_scratch manual-pages
status=0
complain() { # what, file with the complaint
  echo "FAIL: $1:" >&2
  cat "$2" >&2
  status=1
}
for page in DIURNIX.1 HEBDOMAX.1 caller-log-split.1; do
  if ! groff -ww -z -man "$dir/$page" 2>"$work/groff.err" || [ -s "$work/groff.err" ]; then
    complain "groff -ww -z -man $page" "$work/groff.err"
  fi
  if command -v mandoc >/dev/null; then
    if ! mandoc -T lint -W style "$dir/$page" >"$work/mandoc.out" 2>&1 || [ -s "$work/mandoc.out" ]; then
      complain "mandoc -T lint -W style $page" "$work/mandoc.out"
    fi
  else
    echo "mandoc is not installed: $page not linted by mandoc"
  fi
  if command -v man >/dev/null; then
    if ! MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$dir/$page" \
      >"$work/page.txt" 2>"$work/man.err" || [ -s "$work/man.err" ]; then
      complain "man --warnings -l $page" "$work/man.err"
    fi
    # A page that renders to nothing would pass the warning checks.
    grep -q "^NAME" "$work/page.txt" || {
      echo "FAIL: man -l $page shows no NAME section" >&2
      status=1
    }
    # Characters, not bytes, are counted: the locale is UTF-8.
    if LC_ALL=C.UTF-8 grep -nE '^.{81}' "$work/page.txt" >"$work/wide.txt"; then
      complain "man -l $page at 80 columns: lines wider than 80 columns" "$work/wide.txt"
    fi
  else
    echo "man is not installed: $page checked with groff only"
  fi
done
exit "$status"
