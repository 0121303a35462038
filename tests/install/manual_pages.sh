#!/bin/sh
# Usage: manual_pages.sh MAN_DIR
#
# Both manual pages render without a single warning: groff with every
# warning on, and man at 80 columns when man is installed. groff and man end
# with status 0 even when they warn, so any output on standard error fails.
set -eu
dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/manual-pages.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for page in diurnix.1 hebdomax.1; do
  if ! groff -ww -z -man "$dir/$page" 2>"$work/groff.err" || [ -s "$work/groff.err" ]; then
    echo "FAIL: groff -ww -z -man $page:" >&2
    cat "$work/groff.err" >&2
    status=1
  fi
  if command -v man >/dev/null; then
    if ! MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$dir/$page" \
      >"$work/page.txt" 2>"$work/man.err" || [ -s "$work/man.err" ]; then
      echo "FAIL: man --warnings -l $page:" >&2
      cat "$work/man.err" >&2
      status=1
    fi
    # A page that renders to nothing would pass the warning checks.
    grep -q "^NAME" "$work/page.txt" || {
      echo "FAIL: man -l $page shows no NAME section" >&2
      status=1
    }
  else
    echo "man is not installed: $page checked with groff only"
  fi
done
exit "$status"
