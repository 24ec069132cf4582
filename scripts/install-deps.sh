#!/usr/bin/env bash
# Installs what tovak needs to build, test, package and run its demo on
# Debian, with apt-get, and only what is missing: quiet when everything is
# there.  (A build of the libraries and runcmd alone needs only cmake and
# g++; the rest serves the tests, the examples and the checks.)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config        # the build
  libzstd-dev                             # compressed raster rows
  dpkg-dev                                # the Debian package (dpkg-shlibdeps)
  libgtest-dev libgmock-dev               # unit tests
  libbenchmark-dev                        # benchmarks
  libgdal-dev proj-data                   # the benchmarks' reference and the EGM96 geoid grid
  libpng-dev                              # the demo's picture
  locales                                 # a comma locale for the formatting tests
  libgeographiclib-dev                    # reference for the geodesic tests
  clang                                   # fuzz targets (libFuzzer, below)
  libgdal-dev                             # the tovak command, its tests and benchmark
  proj-data                               # the EGM96 geoid grid of those tests and demo.sh --real
)
# The checks of scripts/check.sh (coverage, analysis, valgrind) need more.
if [ "${1:-}" = "--checks" ]; then
  packages+=(gcovr clang-tidy clang-format cppcheck valgrind)
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=no

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  if [ $updated = no ]; then
    $SUDO apt-get update -qq
    updated=yes
  fi
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install_missing "${packages[@]}"

# libFuzzer comes with the compiler runtime of clang's own version
# (libclang-rt-14-dev beside clang 14 on Debian 12), so the package is
# named after the clang that is installed.
clang_major=$(clang --version | sed -n '1s/.*clang version \([0-9]*\).*/\1/p')
install_missing "libclang-rt-$clang_major-dev"
