#!/usr/bin/env bash
# The model tool's round trip: a textured OBJ cube in two frames becomes a .ddd of 12 triangles;
# written as text and back, it gives the same bytes; every command answers --help.
#   round_trip_test.sh MODEL_TOOL
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

cube() {  # cube SCALE: a cube of side 2 * SCALE with one texture square per face
  local s="$1"
  for x in -1 1; do for y in -1 1; do for z in -1 1; do
    echo "v $((x * s)) $((y * s)) $((z * s))"
  done; done; done
  printf 'vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n'
  # corners: 1 (-,-,-) 2 (-,-,+) 3 (-,+,-) 4 (-,+,+) 5 (+,-,-) 6 (+,-,+) 7 (+,+,-) 8 (+,+,+)
  printf 'f 5/1 7/2 8/3 6/4\nf 1/1 2/2 4/3 3/4\nf 3/1 4/2 8/3 7/4\n'
  printf 'f 1/1 5/2 6/3 2/4\nf 2/1 6/2 8/3 4/4\nf 1/1 3/2 7/3 5/4\n'
}
cube 1 > small.obj
cube 3 > large.obj

"$tool" import-obj cube.ddd small.obj large.obj | grep -q '2 frames, 12 triangles a frame'
"$tool" info cube.ddd | grep -q '12 triangles a frame, 2 colour entries, 30 texture coordinates'
"$tool" to-text cube.ddd cube.txt 2> warnings.txt
[ ! -s warnings.txt ] || { cat warnings.txt; exit 1; }
head -1 cube.txt | grep -q '^DDDA 1.1$'
"$tool" to-ddd cube.txt again.ddd
cmp cube.ddd again.ddd
"$tool" to-text again.ddd again.txt
cmp cube.txt again.txt

for command in info to-text to-ddd import-obj; do
  "$tool" "$command" --help | grep -q "model_tool $command"
done
"$tool" --help | grep -q usage
if "$tool" info small.obj 2> refused.txt; then exit 1; fi
grep -q 'neither a .ddd file nor a DDDA text' refused.txt
echo "model_tool round trip: ok"
