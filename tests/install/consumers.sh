#!/bin/sh
# Installs the build tree into a temporary prefix, then builds and runs a C
# program against it twice: through pkg-config, and through find_package.
# Usage: consumers.sh BUILD_DIR CONSUMER_SOURCE_DIR  (CFLAGS: the build's flags)
set -eu
build=$1
src=$2
work=$(mktemp -d /tmp/tovak-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in include/tovak/gis.h include/tovak/gisdefs.h include/tovak/P_site.h include/tovak/datetime.h include/tovak/P_datetime.h \
         lib/pkgconfig/tovak.pc lib/cmake/Tovak/TovakConfig.cmake; do
  [ -e "$work/prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

# pkg-config
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
export PKG_CONFIG_PATH
cc ${CFLAGS:-} -o "$work/by-pkgconfig" "$src/main.c" $(pkg-config --cflags --libs tovak) \
   -Wl,-rpath,"$work/prefix/lib"
out=$("$work/by-pkgconfig")
[ "$out" = "-0" ] || { echo "pkg-config consumer printed '$out'"; exit 1; }

# find_package
cmake -S "$src" -B "$work/cmake-build" -G "${GENERATOR:-Ninja}" -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DCMAKE_C_FLAGS="${CFLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${CFLAGS:-}" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
out=$("$work/cmake-build/consumer")
[ "$out" = "-0" ] || { echo "find_package consumer printed '$out'"; exit 1; }
echo "both consumers built and ran"
