#!/bin/sh
# The test build as a C programmer uses it: installed into a temporary
# prefix, through pkg-config and find_package, and in place through the
# exported build tree (find_package with the build directory).
# Usage: consumers.sh SOURCE_DIR BUILD_DIR  (CFLAGS: the build's flags)
set -eu
src=$1
build=$2
consumer=$src/tests/install/consumer
version=$(sed -n 's/^#define TOVAK_VERSION_STRING "\(.*\)"$/\1/p' "$src/src/include/tovak_version.h")
work=$(mktemp -d /tmp/tovak-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$src/tests/install/consumer_lib.sh"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
for f in include/tovak/gis.h include/tovak/gisdefs.h include/tovak/P_site.h include/tovak/datetime.h \
         include/tovak/P_datetime.h include/tovak/tovak_version.h bin/runcmd \
         "$libdir/pkgconfig/tovak.pc" "$libdir/cmake/Tovak/TovakConfig.cmake"; do
  [ -e "$work/prefix/$f" ] || fail "missing after install: $f"
done

by_pkgconfig "$work/prefix/$libdir/pkgconfig" "installed, pkg-config"
by_cmake "installed, find_package" -DCMAKE_PREFIX_PATH="$work/prefix"
by_cmake "build tree, find_package" -DTovak_DIR="$build"
