# shellcheck shell=sh
# Sourced by the install tests.

# fail MESSAGE...: says why the test failed and ends it.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# make_scratch NAME: sets work to a new scratch directory, removed at exit.
make_scratch() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# faketime_library: prints what to preload to set a program's clock: the
# build's choice when the test is given it (FAKE_CLOCK_PRELOAD; a 32-bit build
# puts a library of its own first), else the path of libfaketime.so.1 for this
# machine's architecture, or fails. The tests preload it (LD_PRELOAD with
# FAKETIME) rather than start the faketime wrapper, which refuses to run once a
# killed wrapper left its shared-memory name behind.
faketime_library() {
  if [ -n "${FAKE_CLOCK_PRELOAD:-}" ]; then
    echo "$FAKE_CLOCK_PRELOAD"
    return 0
  fi
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null ||
    gcc -print-multiarch 2>/dev/null || true)
  for candidate in "/usr/lib/$multiarch/faketime/libfaketime.so.1" \
    /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
    if [ -f "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  echo "libfaketime.so.1 is not installed (Debian package libfaketime)" >&2
  return 1
}

# built_package PACKAGE_DIR: prints the path of the one package of the
# programs that install.debian_build made into PACKAGE_DIR; where it made
# none (it was skipped), says so and fails.
built_package() {
  set -- "$1" "$1"/caller-log-tools_*.deb
  if [ $# -ne 2 ] || [ ! -f "$2" ]; then
    echo "no package in $1: install.debian_build built none (see its reason)"
    return 1
  fi
  echo "$2"
}
