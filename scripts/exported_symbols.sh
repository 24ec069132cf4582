#!/bin/sh
# The functions that tovak's shared libraries export, one "<library>
# <symbol>" a line, sorted.
#
#   scripts/exported_symbols.sh LIBRARY...
#       prints the list of the libraries given (libgis.so, libdatetime.so);
#   scripts/exported_symbols.sh --check REFERENCE INCLUDEDIR LIBRARY...
#       fails when the list differs from REFERENCE, or when the libraries
#       export a name that no header of INCLUDEDIR declares as public
#       (G_API, DATETIME_API) or miss one that a header declares.
#
# The reference, scripts/reference_exported_symbols.txt, makes a new export
# a deliberate change: after adding or removing a public function, rewrite
# it with "cmake --build <build> --target update_exported_symbols" and
# commit it with the function.
set -eu

list() {
  for lib in "$@"; do
    name=$(basename "$lib")
    name=${name#lib}
    name=${name%%.so*}
    nm -D --defined-only "$lib" | awk -v lib="$name" 'NF == 3 { print lib, $3 }'
  done | LC_ALL=C sort
}

if [ "${1:-}" != "--check" ]; then
  list "$@"
  exit 0
fi
reference=$2
include=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list "$@" >"$work/exported"
status=0

# Every public declaration names its function just before its first '('.
sed -n '/^\(G_API\|DATETIME_API\) /{s/(.*//;s/.*[ *]//;p;}' "$include"/*.h |
  LC_ALL=C sort -u >"$work/declared"
awk '{ print $2 }' "$work/exported" | LC_ALL=C sort -u >"$work/names"
if ! cmp -s "$work/declared" "$work/names"; then
  echo "The libraries must export exactly the functions that the public headers declare."
  echo "Exported but not declared in $include (internal names to hide):"
  LC_ALL=C comm -13 "$work/declared" "$work/names" | sed 's/^/  /'
  echo "Declared but not exported (not defined, or defined without C linkage):"
  LC_ALL=C comm -23 "$work/declared" "$work/names" | sed 's/^/  /'
  status=1
fi

if ! diff -u "$reference" "$work/exported" >"$work/diff"; then
  echo "The exported symbols differ from $reference:"
  sed '1,2d' "$work/diff"
  echo "If the change is deliberate (a public function added or removed), update the list:"
  echo "  cmake --build <build directory> --target update_exported_symbols"
  echo "and commit it with the change."
  status=1
fi
exit $status
