// The collision tests: probes into model space, the bounding-sphere rejections, and the sphere,
// box and ray tests against single triangles. The arithmetic is float, as the triangle lists
// are; only the way into model space is double.
// Needs: the records, the model slots.
#include "models/collision.h"

#include <algorithm>
#include <cmath>

namespace kestrum {

namespace {

// 2 pi * 0.99: a point inside a triangle sees its corners all round, give or take rounding.
constexpr double kInsideAngleSum = 6.220353514028915;
constexpr float kTinySquare = 1e-7f;  // squared lengths at most this count as 0
constexpr float kTinyLength = 1e-8f;

Vector3 operator-(const Vector3& a, const Vector3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vector3 operator+(const Vector3& a, const Vector3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vector3 operator*(const Vector3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float squared(const Vector3& a) { return dot(a, a); }

float lengthOrZero(const Vector3& a) {
  float s = squared(a);
  return s > kTinySquare ? std::sqrt(s) : 0.0f;
}

Vector3 normalisedUnlessTiny(const Vector3& a) {
  float s = squared(a);
  return s > kTinySquare ? a * (1.0f / std::sqrt(s)) : a;
}

Vector3 positionOf(const MeshVertex& vertex) {
  return {vertex.position[0], vertex.position[1], vertex.position[2]};
}

// The placement taken back as a rigid motion: Rt (p - t).
Vector3 pointIntoModelSpace(const PlacementMatrix& m, const Vector3& p) {
  double x = static_cast<double>(p[0]) - m[12];
  double y = static_cast<double>(p[1]) - m[13];
  double z = static_cast<double>(p[2]) - m[14];
  return {static_cast<float>(m[0] * x + m[1] * y + m[2] * z),
          static_cast<float>(m[4] * x + m[5] * y + m[6] * z),
          static_cast<float>(m[8] * x + m[9] * y + m[10] * z)};
}

Vector3 directionIntoModelSpace(const PlacementMatrix& m, const Vector3& v) {
  double x = v[0];
  double y = v[1];
  double z = v[2];
  return {static_cast<float>(m[0] * x + m[1] * y + m[2] * z),
          static_cast<float>(m[4] * x + m[5] * y + m[6] * z),
          static_cast<float>(m[8] * x + m[9] * y + m[10] * z)};
}

double angleBetween(const Vector3& a, float lengthA, const Vector3& b, float lengthB) {
  float lengths = lengthA * lengthB;
  if (lengths <= kTinyLength) return 0.0;
  // Rounding can carry the cosine of a straight angle a hair past 1, where acos has no answer.
  double cosine = std::clamp(static_cast<double>(dot(a, b) / lengths), -1.0, 1.0);
  return std::acos(cosine);
}

// Whether the segment a-b passes nearer than radius to centre.
bool edgeNearer(const Vector3& centre, float radius, const Vector3& a, const Vector3& b) {
  Vector3 edge = b - a;
  float length = std::sqrt(squared(edge));
  Vector3 closest = a;
  if (length >= kTinyLength) {
    float t = dot(centre - a, edge) / length;
    if (t >= length) {
      closest = b;
    } else if (t > 0.0f) {
      closest = a + edge * (t / length);
    }
  }
  return squared(centre - closest) < radius * radius;
}

// Whether the axis separates the box from the triangle.
bool separates(const Vector3& axis, const OrientedBox& box, const Vector3& p0, const Vector3& p1,
               const Vector3& p2) {
  float middle = dot(axis, box.centre);
  float extent = std::fabs(dot(axis, box.axes[0])) + std::fabs(dot(axis, box.axes[1])) +
                 std::fabs(dot(axis, box.axes[2]));
  float a = dot(axis, p0);
  float b = dot(axis, p1);
  float c = dot(axis, p2);
  float lowest = std::min({a, b, c});
  float highest = std::max({a, b, c});
  return highest < middle - extent || lowest > middle + extent;
}

// The frame of a part that a test reads, or null when the part has none to test.
const MeshFrame* testedFrame(const MeshObjectX& part, int32_t frame) {
  if (frame < 0 || static_cast<size_t>(frame) >= part.frames.size()) return nullptr;
  const MeshFrame& tested = part.frames[static_cast<size_t>(frame)];
  return tested.triangles.size() >= 3 ? &tested : nullptr;
}

Vector3 centreOf(const MeshFrame& frame) {
  return {frame.centre[0], frame.centre[1], frame.centre[2]};
}

// Calls test(p0, p1, p2) for each whole triangle of the list until it answers true.
template <typename Test>
bool anyTriangle(const std::vector<MeshVertex>& list, Test test) {
  for (size_t k = 0; k + 2 < list.size(); k += 3) {
    if (test(positionOf(list[k]), positionOf(list[k + 1]), positionOf(list[k + 2]))) return true;
  }
  return false;
}

bool sphereMeetsPart(const MeshObjectX& part, int32_t frame, const Vector3& centre, float radius) {
  const MeshFrame* tested = testedFrame(part, frame);
  if (tested == nullptr) return false;
  float reach = radius + tested->radius;
  if (reach * reach < squared(centre - centreOf(*tested))) return false;
  const std::vector<MeshVertex>& list = tested->triangles;
  if (squared(positionOf(list[0]) - centre) <= radius * radius) return true;
  return anyTriangle(list, [&](const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    return sphereMeetsTriangle(centre, radius, p0, p1, p2);
  });
}

bool boxMeetsPart(const MeshObjectX& part, int32_t frame, const OrientedBox& box,
                  float halfDiagonal) {
  const MeshFrame* tested = testedFrame(part, frame);
  if (tested == nullptr) return false;
  // The box lies within halfDiagonal of its centre, so the two spheres must overlap.
  float reach = tested->radius + halfDiagonal;
  if (reach * reach < squared(box.centre - centreOf(*tested))) return false;
  return anyTriangle(tested->triangles,
                     [&](const Vector3& p0, const Vector3& p1, const Vector3& p2) {
                       return boxMeetsTriangle(box, p0, p1, p2);
                     });
}

float rayMeetsPart(const MeshObjectX& part, int32_t frame, const Vector3& origin,
                   const Vector3& second) {
  const MeshFrame* tested = testedFrame(part, frame);
  if (tested == nullptr) return 0.0f;
  float result = 0.0f;
  anyTriangle(tested->triangles, [&](const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    result = nearerRayResult(result, rayMeetsTriangle(origin, second, p0, p1, p2));
    return false;
  });
  return result;
}

}  // namespace

OrientedBox uprightBox(const Vector3& centre, float width, float height) {
  float half = width / 2.0f;
  return OrientedBox{centre, {{half, 0, 0}, {0, 0, half}, {0, height / 2.0f, 0}}};
}

bool insideByAngles(const Vector3& point, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  Vector3 a = p0 - point;
  Vector3 b = p1 - point;
  Vector3 c = p2 - point;
  float la = lengthOrZero(a);
  float lb = lengthOrZero(b);
  float lc = lengthOrZero(c);
  double sum = angleBetween(a, la, b, lb) + angleBetween(b, lb, c, lc) + angleBetween(c, lc, a, la);
  return sum >= kInsideAngleSum;
}

bool sphereMeetsTriangle(const Vector3& centre, float radius, const Vector3& p0, const Vector3& p1,
                         const Vector3& p2) {
  Vector3 normal = normalisedUnlessTiny(cross(p2 - p0, p1 - p0));
  float distance = dot(normal, centre) - dot(normal, p0);
  if (!(std::fabs(distance) < radius)) return false;
  Vector3 projected = centre - normal * distance;
  if (insideByAngles(projected, p0, p1, p2)) return true;
  return edgeNearer(centre, radius, p0, p1) || edgeNearer(centre, radius, p1, p2) ||
         edgeNearer(centre, radius, p2, p0);
}

bool boxMeetsTriangle(const OrientedBox& box, const Vector3& p0, const Vector3& p1,
                      const Vector3& p2) {
  for (const Vector3& axis : box.axes) {
    if (separates(axis, box, p0, p1, p2)) return false;
  }
  const Vector3 edges[3] = {p1 - p0, p2 - p1, p0 - p2};
  if (separates(cross(edges[0], p2 - p0), box, p0, p1, p2)) return false;
  for (const Vector3& axis : box.axes) {
    for (const Vector3& edge : edges) {
      if (separates(cross(axis, edge), box, p0, p1, p2)) return false;
    }
  }
  return true;
}

float rayMeetsTriangle(const Vector3& origin, const Vector3& second, const Vector3& p0,
                       const Vector3& p1, const Vector3& p2) {
  Vector3 e1 = p1 - p0;
  Vector3 e2 = p2 - p0;
  Vector3 normal = cross(e1, e2);
  if (normal[0] == 0.0f && normal[1] == 0.0f && normal[2] == 0.0f) return 0.0f;
  Vector3 direction = second - origin;
  float denominator = dot(normal, direction);
  if (denominator == 0.0f) return 0.0f;
  float s = -dot(normal, origin - p0) / denominator;
  Vector3 w = (origin + direction * s) - p0;
  float a = dot(e1, e1);
  float b = dot(e1, e2);
  float c = dot(e2, e2);
  float wu = dot(w, e1);
  float wv = dot(w, e2);
  float den = b * b - a * c;
  // A triangle too thin for float has no inside to hit.
  if (den == 0.0f) return 0.0f;
  float u = (b * wv - c * wu) / den;
  if (!(u >= 0.0f && u <= 1.0f)) return 0.0f;
  float v = (b * wu - a * wv) / den;
  return (v >= 0.0f && u + v <= 1.0f) ? s : 0.0f;
}

float nearerRayResult(float a, float b) {
  if (a > 0.0f && b > 0.0f) return std::min(a, b);
  if (a > 0.0f) return a;
  if (b > 0.0f) return b;
  if (a < 0.0f && b < 0.0f) return std::max(a, b);
  if (a < 0.0f) return a;
  if (b < 0.0f) return b;
  return 0.0f;
}

bool sphereMeetsSlot(const ModelSlot& slot, int32_t frame, const PlacementMatrix& placement,
                     const Vector3& centre, float radius) {
  if (!(radius >= 0.0f)) return false;
  Vector3 inModel = pointIntoModelSpace(placement, centre);
  for (const MeshObjectX& part : slot.parts) {
    if (sphereMeetsPart(part, frame, inModel, radius)) return true;
  }
  return false;
}

bool boxMeetsSlot(const ModelSlot& slot, int32_t frame, const PlacementMatrix& placement,
                  const OrientedBox& box) {
  OrientedBox inModel{pointIntoModelSpace(placement, box.centre),
                      {directionIntoModelSpace(placement, box.axes[0]),
                       directionIntoModelSpace(placement, box.axes[1]),
                       directionIntoModelSpace(placement, box.axes[2])}};
  // The farthest corner from the centre, as given (the rigid way into model space keeps
  // lengths); with half-axes at right angles every corner is as far.
  const Vector3& a = box.axes[0];
  const Vector3& b = box.axes[1];
  const Vector3& c = box.axes[2];
  float halfDiagonal = std::sqrt(
      std::max({squared(a + b + c), squared(a + b - c), squared(a - b + c), squared(b + c - a)}));
  for (const MeshObjectX& part : slot.parts) {
    if (boxMeetsPart(part, frame, inModel, halfDiagonal)) return true;
  }
  return false;
}

float rayMeetsSlot(const ModelSlot& slot, int32_t frame, const PlacementMatrix& placement,
                   const Vector3& origin, const Vector3& second) {
  Vector3 from = pointIntoModelSpace(placement, origin);
  Vector3 to = pointIntoModelSpace(placement, second);
  float result = 0.0f;
  for (const MeshObjectX& part : slot.parts) {
    result = nearerRayResult(result, rayMeetsPart(part, frame, from, to));
  }
  return result;
}

}  // namespace kestrum
