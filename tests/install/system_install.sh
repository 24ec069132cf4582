#!/bin/sh
# Installs the Debian package into this machine for real with apt-get, as
# on a clean machine, then builds a C program with nothing but
# `pkg-config --cflags --libs tovak` and a CMake project with nothing but
# find_package(Tovak), runs both and runcmd, and removes the package again.
# For CI and throwaway machines: it needs root and refuses to touch a tovak
# that is already installed.
# Usage: system_install.sh DEB SOURCE_DIR
set -eu
deb=$(realpath "$1")
src=$(cd "$2" && pwd)
consumer=$src/tests/install/consumer
version=$(sed -n 's/^#define TOVAK_VERSION_STRING "\(.*\)"$/\1/p' "$src/src/include/tovak_version.h")
work=$(mktemp -d /tmp/tovak-system-XXXXXX)
. "$src/tests/install/consumer_lib.sh"

[ "$(id -u)" -eq 0 ] || fail "installing a package needs root"
if dpkg-query -W -f='${Status}' tovak 2>/dev/null | grep -q 'install ok installed'; then
  fail "a tovak package is installed already; not replacing it"
fi
trap 'apt-get purge -y -qq tovak >/dev/null 2>&1; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install $deb"; }
echo "ok: apt-get install $(basename "$deb")"

# shellcheck disable=SC2046  # the flags are words
cc -o "$work/prog" "$consumer/main.c" $(pkg-config --cflags --libs tovak) || fail "cc with pkg-config"
run_consumer "$work/prog" "installed package, pkg-config"
by_cmake "installed package, find_package"
[ "$(runcmd echo runs)" = runs ] || fail "runcmd on the PATH"
echo "ok: runcmd"
