#!/bin/sh
# Installs the build tree into a temporary prefix, moves the whole tree
# elsewhere, and runs a C program against the moved library: it must find
# the colour ramps installed with it.  Then, with the ramps taken out of
# the moved tree, it must not find them anywhere else.
# Usage: ramps.sh BUILD_DIR C_PROGRAM  (CFLAGS: the build's flags)
set -eu
build=$1
program=$2
work=$(mktemp -d /tmp/tovak-ramps-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for ramp in grey elevation bluered rainbow viridis; do
  [ -f "$work/prefix/share/tovak/colors/$ramp" ] || { echo "missing after install: $ramp"; exit 1; }
done
mv "$work/prefix" "$work/moved"
prefix=$work/moved
cc ${CFLAGS:-} -o "$work/color_files_c" "$program" -I"$prefix/include/tovak" \
   -L"$prefix/lib" -lgis -lm -Wl,-rpath,"$prefix/lib"
"$work/color_files_c"

rm -r "$prefix/share/tovak/colors"
if "$work/color_files_c" >"$work/out" 2>&1; then
  echo "the ramps were found after they were taken out of the moved tree"; exit 1
fi
grep -q "grey" "$work/out" || { cat "$work/out"; exit 1; }
echo "the moved tree found its ramps"
