# Building the C consumer (consumer/main.c) against a tovak, sourced by the
# install tests.  Set before use: consumer (the consumer source directory),
# work (a scratch directory), version (the version the headers must carry);
# CFLAGS and GENERATOR are passed on when set.

fail() { echo "FAIL: $*"; exit 1; }

# run_consumer PROGRAM HOW: it must print the easting and the version.
run_consumer() {
  out=$("$1") || fail "$2 consumer failed: $out"
  [ "$out" = "-0 $version" ] || fail "$2 consumer printed '$out', not '-0 $version'"
  echo "ok: $2"
}

# by_pkgconfig PC_DIR HOW [--static]: cc with the flags of tovak.pc in PC_DIR.
by_pkgconfig() {
  pc_dir=$1 how=$2
  shift 2
  flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config "$@" --cflags --libs tovak) || fail "$how: pkg-config"
  pc_version=$(PKG_CONFIG_PATH=$pc_dir pkg-config --modversion tovak)
  libdir=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir tovak)
  # shellcheck disable=SC2086  # the flags are words
  cc ${CFLAGS:-} -DPACKAGE_VERSION="\"$pc_version\"" -o "$work/by-pkgconfig" "$consumer/main.c" \
     $flags -Wl,-rpath,"$libdir" || fail "$how: cc $flags"
  run_consumer "$work/by-pkgconfig" "$how"
}

# by_cmake HOW CMAKE_ARGS...: the consumer project with find_package(Tovak).
by_cmake() {
  how=$1
  shift
  rm -rf "$work/cmake-build"
  cmake -S "$consumer" -B "$work/cmake-build" -G "${GENERATOR:-Ninja}" \
        -DCMAKE_C_FLAGS="${CFLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${CFLAGS:-}" "$@" \
        >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "$how: configure"; }
  cmake --build "$work/cmake-build" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "$how: build"; }
  run_consumer "$work/cmake-build/consumer" "$how"
}
