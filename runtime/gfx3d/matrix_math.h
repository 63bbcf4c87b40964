// 4 x 4 matrices as GL keeps them: column-major, element (row r, column c) at c * 4 + r, so a
// matrix goes to glLoadMatrix / glMultMatrix as it is. The 3D engine composes its camera and
// object transforms here on the CPU, in double precision, and hands GL the float result: what
// GL draws with and what model drawing, collisions and shadows compute with is then one matrix.
// Needs: nothing.
#pragma once

#include <array>

namespace kestrum {

using Matrix4 = std::array<float, 16>;
using Matrix4d = std::array<double, 16>;

Matrix4d identityMatrix();
// a x b: a vertex is transformed by b first, as glMultMatrix(b) on top of a.
Matrix4d multiplyMatrices(const Matrix4d& a, const Matrix4d& b);

Matrix4d translationMatrix(double x, double y, double z);
Matrix4d scaleMatrix(double x, double y, double z);
// glRotate's matrix: angle in degrees, counter-clockwise about the axis (x, y, z) seen from its
// tip. The axis is normalised; a zero or non-finite axis gives the identity (no rotation).
Matrix4d rotationMatrix(double angleDegrees, double x, double y, double z);

// m = m x translation, m x scale, m x rotation, without a full product: composing a transform
// stack is a run of these, once per model drawn.
void postTranslate(Matrix4d& m, double x, double y, double z);
void postScale(Matrix4d& m, double x, double y, double z);
void postMultiply(Matrix4d& m, const Matrix4d& b);
void postRotate(Matrix4d& m, const Matrix4d& rotation);  // rotation: a matrix of rotationMatrix

Matrix4 toFloatMatrix(const Matrix4d& m);
Matrix4d toDoubleMatrix(const float* m);

// The inverse of m; false (out untouched) when m is singular or not finite.
bool invertMatrix(const Matrix4d& m, Matrix4d& out);

// m x (x, y, z, w).
std::array<double, 4> transformVector(const Matrix4d& m, const std::array<double, 4>& v);

}  // namespace kestrum
