# Shared by the package tests: building the example game (a copy of examples/minimal_game, so
# nothing of the source tree is near it) against an installed runtime under a prefix, through
# find_package and through pkg-config, and checking it the way its author would: its replay test.
# Sourced by installed_example_test.sh and debian_package_test.sh.

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# build_example_with_cmake PREFIX SOURCE WORK: configures, builds and tests the example.
build_example_with_cmake() {
  local prefix="$1" source="$2" work="$3"
  rm -rf "$work/example"
  cp -r "$source/examples/minimal_game" "$work/example"
  cmake -S "$work/example" -B "$work/example/build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    > "$work/example-configure.log" 2>&1 || { cat "$work/example-configure.log"; fail "configure"; }
  local found
  found="$(sed -n 's/^Kestrum_DIR:PATH=//p' "$work/example/build/CMakeCache.txt")"
  [ "$found" -ef "$prefix/lib/cmake/Kestrum" ] || fail "find_package took Kestrum from $found"
  cmake --build "$work/example/build" > "$work/example-build.log" 2>&1 ||
    { cat "$work/example-build.log"; fail "build"; }
  if grep -rqs -- "$source" "$work/example/build/CMakeFiles/minimal_game.dir"; then
    fail "the example's compile or link line names the source tree $source"
  fi
  [ -f "$work/example/build/smalfont.bmp" ] || fail "the runtime's font is not beside the game"
  ctest --test-dir "$work/example/build" --output-on-failure || fail "the example's replay test"
}

# build_example_with_pkg_config PCDIR SOURCE WORK: compiles the example with the flags
# pkg-config gives, runs it from its recording and compares its last frame.
build_example_with_pkg_config() {
  local pcdir="$1" source="$2" work="$3"
  local flags
  flags="$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs kestrum)" ||
    fail "pkg-config does not know kestrum"
  mkdir -p "$work/by-pkg-config"
  # shellcheck disable=SC2086
  g++ "$source/examples/minimal_game/main.cpp" $flags -o "$work/by-pkg-config/minimal_game" ||
    fail "the example does not build with pkg-config's flags: $flags"
  cp "$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=datadir kestrum)/smalfont.bmp" \
    "$work/by-pkg-config/"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KESTRUM_HEADLESS=1 TMPDIR="$work" \
    KESTRUM_REPLAY="$source/examples/minimal_game/tests/play.rec" \
    KESTRUM_CAPTURE="$work/by-pkg-config/film" timeout 60 \
    "$work/by-pkg-config/minimal_game" > "$work/by-pkg-config/run.log" 2>&1 ||
    { cat "$work/by-pkg-config/run.log"; fail "the game built with pkg-config did not end"; }
  cmp "$source/examples/minimal_game/tests/expected/frame-000039.png" \
    "$work/by-pkg-config/film/frame-000039.png" || fail "its last frame differs"
}
