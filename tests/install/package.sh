#!/bin/sh
# tovak as a distribution packager and another CMake project use it.  One
# library-only build, configured with the packager's line of the README
# (no tests, no examples; GoogleTest, libpng, Google Benchmark and
# pkg-config are hidden from it to show that it needs none of them), serves
# the stages that install; each stage configures it again with its own
# directories and library kind, which relinks but compiles nothing.
#
# Usage: package.sh STAGE SOURCE_DIR DIR  (CC, CXX and GENERATOR are used
# when set).  Stages:
#   build       configure and build DIR/build
#   libdirs     install with the libdir lib, lib64 and lib/x86_64-linux-gnu,
#               move the tree, build the consumer through pkg-config and
#               find_package each time; then absolute directories
#   static      BUILD_SHARED_LIBS=OFF: static libraries only, consumers
#               through pkg-config --static and find_package
#   deb         cpack -G DEB: the package holds every installed file, has the
#               headers' version, and works unpacked with dpkg -x; it is
#               left in DIR/deb for a real install (system_install.sh)
#   subproject  another project adds tovak with add_subdirectory and links it,
#               with its own tests on and tovak's off
set -eu
stage=$1
src=$(cd "$2" && pwd)
top=$3
build=$top/build
consumer=$src/tests/install/consumer
version=$(sed -n 's/^#define TOVAK_VERSION_STRING "\(.*\)"$/\1/p' "$src/src/include/tovak_version.h")
mkdir -p "$top"
# Scratch outside the source tree, which CMake keeps install paths out of.
work=$(mktemp -d "/tmp/tovak-package-$stage-XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$src/tests/install/consumer_lib.sh"

# None of these may be needed without the tests and the examples; without
# GDAL the tovak command is left out and the rest builds as before.
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_GDAL=ON"

# configure ARGS...: the packager's line of the README, warnings as errors;
# the directories that a stage may have changed are set back.  (The prefix
# never changes: GNUInstallDirs would take a libdir of "lib" given with a
# new prefix for the old prefix's default and replace it.)
configure() {
  # shellcheck disable=SC2086  # $hidden is words
  cmake -S "$src" -B "$build" -G "${GENERATOR:-Ninja}" --no-warn-unused-cli $hidden \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
        -DTOVAK_BUILD_EXAMPLES=OFF -DTOVAK_WERROR=ON -DCMAKE_INSTALL_INCLUDEDIR=include \
        -DCMAKE_INSTALL_BINDIR=bin -DCMAKE_INSTALL_DATAROOTDIR=share "$@" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configure $*"; }
  cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build $*"; }
}

# install_to PREFIX: installs, and fails if a file lands outside PREFIX.
install_to() {
  cmake --install "$build" --prefix "$1" >/dev/null
  outside=$(grep -v "^$1/" "$build/install_manifest.txt" || true)
  [ -z "$outside" ] || fail "installed outside $1: $outside"
}

# expect_files ROOT FILES...
expect_files() {
  root=$1
  shift
  for f in "$@"; do
    [ -e "$root/$f" ] || fail "missing: $root/$f"
  done
}

case $stage in
build)
  configure -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=ON
  [ ! -e "$build/src/libgis_testing.a" ] || fail "the test archives were built"
  echo "ok: library-only build"
  ;;

libdirs)
  for dir in lib lib64 lib/x86_64-linux-gnu; do
    configure -DCMAKE_INSTALL_LIBDIR=$dir -DBUILD_SHARED_LIBS=ON
    rm -rf "$work/prefix" "$work/moved"
    install_to "$work/prefix"
    expect_files "$work/prefix" "$dir/libgis.so" "$dir/libdatetime.so" "$dir/pkgconfig/tovak.pc" \
                 "$dir/cmake/Tovak/TovakConfig.cmake" include/tovak/gis.h bin/runcmd
    mv "$work/prefix" "$work/moved"
    by_pkgconfig "$work/moved/$dir/pkgconfig" "libdir $dir, moved, pkg-config"
    # Debian's CMake does not look in <prefix>/lib64: there, Tovak_DIR.
    if [ "$dir" = lib64 ] && [ -e /etc/debian_version ]; then
      by_cmake "libdir $dir, moved, find_package" -DTovak_DIR="$work/moved/$dir/cmake/Tovak"
    else
      by_cmake "libdir $dir, moved, find_package" -DCMAKE_PREFIX_PATH="$work/moved"
    fi
  done

  # Absolute directories are where the packager says, and tovak.pc names
  # them as given.  (DESTDIR keeps a stray file out of the real /usr.)
  abs=$work/abs
  configure -DCMAKE_INSTALL_LIBDIR="$abs/lib" -DCMAKE_INSTALL_INCLUDEDIR="$abs/include" \
            -DCMAKE_INSTALL_BINDIR="$abs/bin" -DCMAKE_INSTALL_DATAROOTDIR="$abs/share" -DBUILD_SHARED_LIBS=ON
  DESTDIR=$work/stage cmake --install "$build" >/dev/null
  outside=$(find "$work/stage" ! -type d | grep -v "^$work/stage$abs/" || true)
  [ -z "$outside" ] || fail "installed outside the absolute directories: $outside"
  mv "$work/stage$abs" "$abs"
  expect_files "$abs" lib/libgis.so lib/pkgconfig/tovak.pc lib/cmake/Tovak/TovakConfig.cmake \
               include/tovak/gis.h bin/runcmd
  grep -qx "libdir=$abs/lib" "$abs/lib/pkgconfig/tovak.pc" || fail "absolute libdir in tovak.pc"
  by_pkgconfig "$abs/lib/pkgconfig" "absolute directories, pkg-config"
  by_cmake "absolute directories, find_package" -DTovak_DIR="$abs/lib/cmake/Tovak"
  ;;

static)
  configure -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF
  install_to "$work/prefix"
  expect_files "$work/prefix" lib/libgis.a lib/libdatetime.a bin/runcmd
  ! ls "$work/prefix/lib/"*.so* >/dev/null 2>&1 || fail "a static build installed shared libraries"
  # Without --static the C++ runtime and libm are missing from a C link.
  PKG_CONFIG_PATH=$work/prefix/lib/pkgconfig pkg-config --libs tovak | grep -q -- -lstdc++ &&
    fail "Libs names the C++ runtime, which only a static link needs"
  by_pkgconfig "$work/prefix/lib/pkgconfig" "static, pkg-config --static" --static
  by_cmake "static, find_package" -DCMAKE_PREFIX_PATH="$work/prefix"
  ;;

deb)
  configure -DCMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu -DBUILD_SHARED_LIBS=ON
  rm -rf "$top/deb"
  (cd "$build" && cpack -G DEB -B "$top/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$top"/deb/tovak_*.deb)
  [ "$(dpkg-deb -f "$deb" Package)" = tovak ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
  dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "no library dependencies: $(dpkg-deb -f "$deb" Depends)"

  # Every file that the build installs is in the package (share/tovak too).
  DESTDIR=$work/staged cmake --install "$build" >/dev/null
  (cd "$work/staged" && find . ! -type d | sort) >"$work/installed"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort >"$work/packaged"
  missing=$(comm -23 "$work/installed" "$work/packaged")
  [ -z "$missing" ] || fail "installed but not packaged: $missing"
  grep -qx ./usr/lib/x86_64-linux-gnu/pkgconfig/tovak.pc "$work/packaged" || fail "no tovak.pc"

  dpkg -x "$deb" "$work/root"
  by_pkgconfig "$work/root/usr/lib/x86_64-linux-gnu/pkgconfig" "deb unpacked, pkg-config"
  by_cmake "deb unpacked, find_package" -DCMAKE_PREFIX_PATH="$work/root/usr"
  echo "package: $deb"
  ;;

subproject)
  # shellcheck disable=SC2086  # $hidden is words
  cmake -S "$src/tests/install/subproject" -B "$work/parent" -G "${GENERATOR:-Ninja}" --no-warn-unused-cli \
        $hidden -DTOVAK_SOURCE_DIR="$src" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configure the parent project"; }
  cmake --build "$work/parent" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build the parent project"; }
  tests=$(ctest --test-dir "$work/parent" -N | sed -n 's/^ *Test *#[0-9]*: //p')
  [ "$tests" = "parent_consumer" ] || fail "the parent's tests are not its own alone: $tests"
  ctest --test-dir "$work/parent" --output-on-failure >/dev/null || fail "the parent's test"
  run_consumer "$work/parent/consumer" "add_subdirectory"
  ;;

*)
  fail "unknown stage $stage"
  ;;
esac
