// How a packed record stream becomes triangles: the one rule that decoding, normal computation
// and the readers' checks share, so that they always agree on which records form which
// triangle.
// A stream starts with independent triangles. A marker record (its colour entry is a primitive
// code) switches the kind and starts collecting afresh; every other record fills the next of
// three corners. A full set is a triangle; then independent triangles start over, a fan keeps
// its first corner and its last, and a strip keeps its last two corners in an order that gives
// every triangle of the strip the winding of its first: P1..P5 after a strip marker give
// (P1,P2,P3), (P3,P2,P4), (P3,P4,P5); after a fan marker (P1,P2,P3), (P1,P3,P4), (P1,P4,P5).
// Needs: the records (mesh_records.h).
#pragma once

#include <cstdint>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

// The colour entry a record refers to; an index past the table (which no reader lets through)
// counts as white.
inline uint32_t colourEntryOf(const PackedVertex& record, const std::vector<uint32_t>& colours) {
  return record.colourIndex < colours.size() ? colours[record.colourIndex] : kWhite;
}

// Calls emit(a, b, c) with the record indices of each triangle of frame, in order.
template <class Emit>
void assembleTriangles(const MeshFrame& frame, const std::vector<uint32_t>& colours, Emit&& emit) {
  int32_t corner[3] = {0, 0, 0};
  int32_t collected = 0;
  uint32_t kind = kTrianglesCode;
  bool oddStripStep = false;
  const int32_t count = static_cast<int32_t>(frame.packed.size());
  for (int32_t k = 0; k < count; ++k) {
    uint32_t entry = colourEntryOf(frame.packed[k], colours);
    if (isPrimitiveCode(entry)) {
      kind = entry;
      collected = 0;
      if (entry == kStripCode) oddStripStep = false;
      continue;
    }
    corner[collected++] = k;
    if (collected < 3) continue;
    emit(corner[0], corner[1], corner[2]);
    if (kind == kFanCode) {
      corner[1] = corner[2];
      collected = 2;
    } else if (kind == kStripCode) {
      corner[oddStripStep ? 1 : 0] = corner[2];
      collected = 2;
      oddStripStep = !oddStripStep;
    } else {
      collected = 0;
    }
  }
}

// The number of triangles frame decodes into.
inline int64_t countTriangles(const MeshFrame& frame, const std::vector<uint32_t>& colours) {
  int64_t count = 0;
  assembleTriangles(frame, colours, [&count](int32_t, int32_t, int32_t) { ++count; });
  return count;
}

}  // namespace kestrum
