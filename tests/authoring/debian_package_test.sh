#!/usr/bin/env bash
# The runtime as a Debian package: made by cpack, its contents and dependencies listed, unpacked
# with dpkg -x into a temporary root, and the example game built against that root through
# find_package and pkg-config and checked from its recording.
#   debian_package_test.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build="$1"
source="$2"
# shellcheck source=package_support.sh
. "$source/tests/authoring/package_support.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb="$(ls "$work"/package/kestrum_*.deb)"

dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents.txt"
for file in ./usr/include/kestrum/kestrum.h ./usr/include/kestrum/frame/frame_commands.h \
  ./usr/lib/libkestrum_runtime.a ./usr/lib/libkestrum_platform.a \
  ./usr/lib/cmake/Kestrum/KestrumConfig.cmake ./usr/lib/cmake/Kestrum/KestrumTargets.cmake \
  ./usr/lib/pkgconfig/kestrum.pc ./usr/bin/kestrum-new ./usr/bin/kestrum-media-archive \
  ./usr/share/kestrum/smalfont.bmp ./usr/share/kestrum/template/CMakeLists.txt \
  ./usr/share/doc/kestrum/commands.md; do
  grep -qxF "$file" "$work/contents.txt" || fail "the package lacks $file"
done
# Beside the template's game, no source file: the runtime ships as its libraries and headers.
stray="$(grep -v '^./usr/share/kestrum/template/' "$work/contents.txt" | grep '\.cpp$\|_test' || true)"
[ -z "$stray" ] || fail "the package holds source files: $stray"
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libsdl2-dev libgl-dev libx11-dev libpng-dev zlib1g-dev liblzo2-dev libmpv-dev \
  pkg-config; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = kestrum ] || fail "the package is not named kestrum"

dpkg -x "$deb" "$work/root"
build_example_with_cmake "$work/root/usr" "$source" "$work"
build_example_with_pkg_config "$work/root/usr/lib/pkgconfig" "$source" "$work"
echo "Debian package: $(basename "$deb"), $(wc -l < "$work/contents.txt") entries, built against"
