// The part of stencil shadows that needs no GL: which triangles of a part meet across each edge
// (the edge table), which triangles face a point light, and which edges lie on the silhouette
// that light sees.
//
// Corners meet by position, not by record: every corner of frame 0's triangle list gets as its
// identity the first packed record of frame 0 whose decoded position lies within 1e-5 of it on
// every axis (-1 when none does, as for a corner that is not a finite point), and two edges meet
// when the identities of their ends are equal in either order. An edge shared by more than two
// triangles (a fin, a doubled face) is linked as a scan from the first triangle to the last
// links it: the edges of the first triangle that has it point to the last triangle that has it,
// every other one to the first. Nothing here compares triangles pairwise: identities and edges
// are found through hash tables, so a 20,000-triangle part takes milliseconds, not seconds.
//
// A triangle faces the light when the light lies on the side from which its corners run
// clockwise, seen from the triangle itself (so a point light close to a large part, a floor or
// a level, is on the right side of every triangle, wherever the part's origin is).
// Needs: the records, decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/mesh_records.h"

namespace kestrum {

// Two corners count as one position within this distance on every axis.
inline constexpr float kCornerTolerance = 1e-5f;

// |a - b| <= kCornerTolerance on all three axes (never for a coordinate that is not a number).
bool cornersCoincide(const float (&a)[3], const float (&b)[3]);

// The identity of every corner of frame 0's triangle list, in order (empty without frames).
std::vector<int32_t> cornerIdentities(const MeshObject& mesh);

// The edge table of triangles whose corners have these identities (three per triangle; a
// trailing one or two are ignored): one record per corner, its neighbour the triangle across the
// edge from that corner to the next one of its triangle, or -1. Silhouette flags are 0.
void linkEdges(const std::vector<int32_t>& identities, std::vector<EdgeRecord>& edges);

// The part's edge table from frame 0 (emptied when the part has no frames).
void buildEdgeTable(MeshObjectX& part);

// Per triangle of the list (three vertices each, triangleCount of them), 1 when it faces the
// light at light (the same space as the positions), else 0.
void computeFacing(const MeshVertex* triangles, size_t triangleCount, const float (&light)[3],
                   std::vector<uint8_t>& facing);

// Marks the silhouette, with corners frame 0's triangle list (where the edge table's corners
// are): the edges of lit triangles that the volume's sides must start from so that it closes.
// Where two triangles share an edge, wound alike, that is an edge of a triangle that faces the
// light whose neighbour does not; an edge with no neighbour (or one beyond the facing list) is
// on it when its triangle faces the light. Where more triangles share an edge, the lit ones
// that run each way cancel in pairs and the rest are marked; a flat triangle folded onto an
// edge runs both ways and changes nothing. Records past the facing list are cleared.
void markSilhouettes(std::vector<EdgeRecord>& edges, const std::vector<uint8_t>& facing,
                     const MeshVertex* corners);

}  // namespace kestrum
