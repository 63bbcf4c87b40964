#!/usr/bin/env bash
# The runtime as a game author gets it from "cmake --install": installed into a temporary prefix,
# the example game built there through find_package alone and through pkg-config, each played
# from its recording with its frames checked, and a project made by the installed kestrum-new
# building and passing its own test at once.
#   installed_example_test.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build="$1"
source="$2"
# shellcheck source=package_support.sh
. "$source/tests/authoring/package_support.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install"
for file in include/kestrum/kestrum.h lib/libkestrum_runtime.a lib/libkestrum_platform.a \
  lib/cmake/Kestrum/KestrumConfig.cmake lib/pkgconfig/kestrum.pc bin/kestrum-new \
  bin/kestrum-media-archive share/kestrum/smalfont.bmp share/doc/kestrum/commands.md; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done

build_example_with_cmake "$prefix" "$source" "$work"
build_example_with_pkg_config "$prefix/lib/pkgconfig" "$source" "$work"

(cd "$work" && "$prefix/bin/kestrum-new" fresh-game > /dev/null) || fail "kestrum-new"
cmake -S "$work/fresh-game" -B "$work/fresh-game/build" -DCMAKE_PREFIX_PATH="$prefix" \
  > "$work/fresh-configure.log" 2>&1 || { cat "$work/fresh-configure.log"; fail "new project"; }
cmake --build "$work/fresh-game/build" > "$work/fresh-build.log" 2>&1 ||
  { cat "$work/fresh-build.log"; fail "the new project does not build"; }
[ -x "$work/fresh-game/build/fresh-game" ] || fail "the new project's program is missing"
ctest --test-dir "$work/fresh-game/build" --output-on-failure || fail "the new project's test"
echo "installed example: built and checked through find_package and pkg-config; kestrum-new works"
