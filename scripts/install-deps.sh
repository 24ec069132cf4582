#!/usr/bin/env bash
# Installs what tovak needs to build, test and run its demo on Debian, with
# apt-get, and only what is missing: quiet when everything is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config        # the build
  libzstd-dev                             # compressed raster rows
  libgtest-dev libgmock-dev               # unit tests
  libbenchmark-dev                        # benchmarks
  libgdal-dev proj-data                   # the raster benchmark's reference and its geoid grid
  libpng-dev                              # the demo's picture
  locales                                 # a comma locale for the formatting tests
  libgeographiclib-dev                    # reference for the geodesic tests
  clang libclang-rt-14-dev                # fuzz targets (libFuzzer)
)
# The checks of scripts/check.sh (coverage, analysis, valgrind) need more.
if [ "${1:-}" = "--checks" ]; then
  packages+=(gcovr clang-tidy cppcheck valgrind)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
