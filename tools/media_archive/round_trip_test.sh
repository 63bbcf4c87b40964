#!/usr/bin/env bash
# Packs a handful of files with the archive tool (both offset signs, with and without a
# carrier), then reads every entry back with the tool and through the runtime's resolver.
#   round_trip_test.sh MEDIA_ARCHIVE ROUND_TRIP_CHECK
set -euo pipefail
tool="$(realpath "$1")"; check="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$work/src/gfx" "$work/tmp" "$work/empty" "$work/out"
cd "$work/src"
head -c 70000 /dev/urandom > noise.bin
for i in $(seq 2000); do echo "line $i of a data file"; done > data.txt
: > empty.wav
head -c 3000 /dev/zero > gfx/hero.png
head -c 5000 /dev/urandom > "$work/carrier.exe"

names=(noise.bin data.txt empty.wav gfx/hero.png)
for variant in positive negative carrier; do
  archive="$work/$variant.dat"
  case "$variant" in
    positive) "$tool" pack "$archive" "${names[@]}" --as renamed.txt data.txt ;;
    negative) "$tool" pack --negative "$archive" "${names[@]}" --as renamed.txt data.txt ;;
    carrier)  "$tool" pack --negative --carrier "$work/carrier.exe" "$archive" "${names[@]}" \
                --as renamed.txt data.txt
              cmp -n 5000 "$work/carrier.exe" "$archive" ;;
  esac
  listing="$("$tool" list "$archive")"
  for name in "${names[@]}" renamed.txt; do
    grep -q " $name\$" <<<"$listing" || { echo "$variant: $name not listed"; exit 1; }
  done
  for name in "${names[@]}"; do
    "$tool" extract "$archive" "$name" "$work/out/x"
    cmp "$name" "$work/out/x"
    (cd "$work/empty" && "$check" "$archive" "$name" "$work/src/$name")
  done
  (cd "$work/empty" && "$check" "$archive" "RENAMED.TXT" "$work/src/data.txt")
done

# What is not an archive is refused with a message, not a crash.
if "$tool" list "$work/carrier.exe" 2>/dev/null; then echo "carrier listed as an archive"; exit 1; fi
if "$tool" extract "$work/positive.dat" missing.png "$work/out/y" 2>/dev/null; then
  echo "missing entry extracted"; exit 1
fi
echo "round trip ok"
