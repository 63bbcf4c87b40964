// Whether a model's bounding sphere can be on screen: the test drawing makes before it touches
// a single vertex, so that a model out of view costs a few multiplications.
//
// The sphere is carried into the camera's space by the whole model-view matrix (the camera and
// every transform level: positions, rotations, scales and extra matrices), its radius grown by
// the matrix's largest stretch. There the eye is at the origin looking down -z, and the view is
// a cone around that axis: at distance d ahead its radius is R = sqrtApprox(d^2) * cullTangent
// * 1.05. A sphere ahead is visible when its centre lies less than R + r from the axis; a sphere
// behind the eye only when the eye is inside it. A model-view with a projective bottom row has
// no sphere to test and always counts as visible.
//
// sqrtApprox halves the float's exponent and mantissa bits together: never below the true root
// for 1 <= x, within 6 % of it, so the cone is a little wider than the view, never narrower.
// Needs: matrix_math.h.
#pragma once

#include "gfx3d/matrix_math.h"

namespace kestrum {

// The float whose bits are ((bits(x) - 0x3F800000) mod 2^32) / 2 + 0x3F800000 (unsigned).
float sqrtApprox(float x);

// An upper bound of how much the matrix's upper-left 3 x 3 part can lengthen a vector: the
// square root of the largest row sum of |M^T M|, exact for a rotation times an axis scale.
double largestStretch(const Matrix4d& m);

// The bounding sphere (centre in model coordinates, radius) through modelView, against the view
// cone of cullTangent.
bool sphereInViewCone(const Matrix4d& modelView, const float (&centre)[3], float radius,
                      float cullTangent);

}  // namespace kestrum
