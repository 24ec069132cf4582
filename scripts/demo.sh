#!/usr/bin/env bash
# Builds the library and the demo, then runs the demo on ./demo-db.
# With --real: builds the tovak command (GDAL) instead and brings a real
# grid through it, the EGM96 geoid of Debian's proj-data: a location from
# the file, the import, a picture (geoid.png) and the export (geoid.tif),
# in the database ./real-db.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ "${1:-}" != "--real" ]; then
  cmake --workflow --preset demo >/dev/null
  exec build/demo/examples/tovak-demo "$@"
fi

cmake --preset demo-real >/dev/null
cmake --build --preset demo-real >/dev/null
tovak=build/demo-real/tools/tovak/tovak
grid=/usr/share/proj/egm96_15.gtx
export GISDBASE=$PWD/real-db LOCATION_NAME=geoid MAPSET=PERMANENT
set -x
[ -d real-db/geoid ] || "$tovak" location create geoid --from "$grid"
"$tovak" import "$grid" geoid
"$tovak" render geoid geoid.png --ramp viridis
"$tovak" export geoid geoid.tif
"$tovak" info geoid
