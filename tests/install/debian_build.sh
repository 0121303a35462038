#!/bin/sh
# Usage: debian_build.sh SOURCE_DIR PACKAGE_DIR SANITIZED
#
# Builds the Debian packages of the source tree as Debian builds them, with
# tools/build-package (the source package, then the binary packages from
# it alone), into PACKAGE_DIR, for install.debian_package and
# install.lintian, which check them. Skipped (status 77), with no package
# left in PACKAGE_DIR, where the build dependencies are missing
# (debhelper, say), where the source tree is no git checkout (an unpacked
# source package: the upstream tarball is made from git's list of files),
# and in the sanitizer build (SANITIZED is ON): the package is built with
# dpkg-buildflags' flags alone, whatever the build tree's, and the plain
# build's tests check it.
set -eu
source=$1 packages=$2 sanitized=$3
rm -rf "$packages"
if [ "$sanitized" = ON ]; then
  echo "the sanitizer build makes no package of its own: the plain build's tests check it"
  exit 77
fi
if ! command -v dpkg-checkbuilddeps >/dev/null; then
  echo "dpkg-dev is not installed: no Debian package is built"
  exit 77
fi
if ! missing=$(cd "$source" && dpkg-checkbuilddeps 2>&1); then
  echo "$missing"
  echo "the Debian package's build dependencies are missing: no package is built"
  exit 77
fi
if ! git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  echo "$source is no git checkout: its upstream tarball cannot be made"
  exit 77
fi
"$source/tools/build-package" "$packages"
ls "$packages"
