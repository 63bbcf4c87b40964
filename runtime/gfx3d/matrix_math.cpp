// Column-major 4 x 4 matrix arithmetic in double precision.
// Needs: nothing.
#include "gfx3d/matrix_math.h"

#include <cmath>
#include <numbers>

namespace kestrum {

// In column-major order the diagonal sits at indices 0, 5, 10 and 15.
Matrix4d identityMatrix() {
  Matrix4d m{};
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}

Matrix4d multiplyMatrices(const Matrix4d& a, const Matrix4d& b) {
  Matrix4d r{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      // Element (row, column) of the product sums a(row, k) at k * 4 + row times b(k, column) at
      // column * 4 + k.
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      r[column * 4 + row] = sum;
    }
  }
  return r;
}

Matrix4d translationMatrix(double x, double y, double z) {
  Matrix4d m = identityMatrix();
  // The translation fills column 3, at indices 12 to 14.
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

Matrix4d scaleMatrix(double x, double y, double z) {
  Matrix4d m = identityMatrix();
  m[0] = x;
  m[5] = y;
  m[10] = z;
  return m;
}

Matrix4d rotationMatrix(double angleDegrees, double x, double y, double z) {
  double length = std::sqrt(x * x + y * y + z * z);
  // !(length > 0) also catches a NaN length, which compares false. An axis of (0, 0, 0) therefore
  // returns the identity instead of dividing by zero.
  if (!(length > 0.0) || !std::isfinite(length)) return identityMatrix();
  x /= length;
  y /= length;
  z /= length;
  // For example 90 degrees about (0, 0, 2): the axis becomes (0, 0, 1), c = 0, s = 1, t = 1. That
  // gives m[1] = 1 and m[4] = -1, so the x axis maps onto y.
  double radians = angleDegrees * std::numbers::pi / 180.0;
  double c = std::cos(radians);
  double s = std::sin(radians);
  double t = 1.0 - c;
  Matrix4d m = identityMatrix();
  m[0] = x * x * t + c;
  m[1] = y * x * t + z * s;
  m[2] = x * z * t - y * s;
  m[4] = x * y * t - z * s;
  m[5] = y * y * t + c;
  m[6] = y * z * t + x * s;
  m[8] = x * z * t + y * s;
  m[9] = y * z * t - x * s;
  m[10] = z * z * t + c;
  return m;
}

void postTranslate(Matrix4d& m, double x, double y, double z) {
  // m x T changes only column 3, which gains x * column 0 + y * column 1 + z * column 2. For the
  // identity and (2, 3, 4), column 3 becomes (2, 3, 4, 1).
  for (int row = 0; row < 4; ++row) m[12 + row] += m[row] * x + m[4 + row] * y + m[8 + row] * z;
}

void postScale(Matrix4d& m, double x, double y, double z) {
  for (int row = 0; row < 4; ++row) {
    // Column 0 is scaled by x, column 1 by y and column 2 by z, while column 3 keeps the
    // translation.
    m[row] *= x;
    m[4 + row] *= y;
    m[8 + row] *= z;
  }
}

// multiplyMatrices builds its result in a fresh matrix, so passing m as both operands is fine.
void postMultiply(Matrix4d& m, const Matrix4d& b) { m = multiplyMatrices(m, b); }

void postRotate(Matrix4d& m, const Matrix4d& rotation) {
  // Only the upper 3 x 3 of a rotation differs from the identity: the first three columns mix.
  double columns[3][4];
  // The new columns are built in a buffer because each one reads all three old columns; writing
  // into m at once would feed updated values into later columns. Column 3 is left alone, which
  // holds only while the rotation's row and column 3 are those of the identity.
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 4; ++row) {
      columns[column][row] = m[row] * rotation[column * 4] + m[4 + row] * rotation[column * 4 + 1] +
                             m[8 + row] * rotation[column * 4 + 2];
    }
  }
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 4; ++row) m[column * 4 + row] = columns[column][row];
  }
}

Matrix4 toFloatMatrix(const Matrix4d& m) {
  Matrix4 r{};
  // Each element is narrowed to float, so precision beyond float's is lost here.
  for (int i = 0; i < 16; ++i) r[i] = static_cast<float>(m[i]);
  return r;
}

// m must point at 16 floats in the same column-major order.
Matrix4d toDoubleMatrix(const float* m) {
  Matrix4d r{};
  for (int i = 0; i < 16; ++i) r[i] = m[i];
  return r;
}

bool invertMatrix(const Matrix4d& m, Matrix4d& out) {
  // The adjugate by cofactors, divided by the determinant.
  Matrix4d inv;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // This is the expansion along column 0 with the cofactors already in inv. out is written only
  // after inv is complete, so invertMatrix(m, m) also works.
  double determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Only an exactly zero or non-finite determinant is refused, so a nearly singular matrix still
  // inverts, into very large values.
  if (determinant == 0.0 || !std::isfinite(determinant)) return false;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / determinant;
  return true;
}

std::array<double, 4> transformVector(const Matrix4d& m, const std::array<double, 4>& v) {
  std::array<double, 4> r{};
  for (int row = 0; row < 4; ++row) {
    // A w of 1 moves a point by the translation, while a w of 0 leaves a direction unmoved by it.
    r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  }
  return r;
}

}  // namespace kestrum
