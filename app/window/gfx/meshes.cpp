// Meshes built in code.

#include "app/window/gfx/meshes.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace cr::gfx {
namespace {

// Builds vertex and index lists for each drawable shape in its own unscaled space. shapeMesh()
// picks a builder and its detail, the builder appends vertices through MeshData::add() and
// triangles by the indices it returned, and outward() then settles the winding. The builders may
// therefore list corners in either direction, but their normals must point out of the shape.
constexpr float kPi = std::numbers::pi_v<float>;

// Each face gets four vertices of its own, 24 in all, because the faces meeting at a corner need
// different normals. a and b span the face: for n = (1, 0, 0), a is the y axis, b the z axis, and
// the corners are (0.5, ±0.5, ±0.5).
MeshData boxMesh() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    const Vec3 a = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 b = glm::cross(n, a);
    const unsigned q0 = m.add(0.5f * (n - a - b), n), q1 = m.add(0.5f * (n + a - b), n);
    const unsigned q2 = m.add(0.5f * (n + a + b), n), q3 = m.add(0.5f * (n - a + b), n);
    m.quad(q0, q1, q2, q3);
  }
  return m;
}

// A latitude-longitude sphere of radius 0.5. With `middle` > 0 the top half moves up and the bottom
// half down by middle / 2, and the equator row is doubled, so the band between them is a capsule's
// straight part.
MeshData roundMesh(float middle, int kSlices, int kStacks) {
  // kStacks must be even, so that row kStacks / 2 lies on the equator. With 8 stacks and middle 1,
  // row 4 is added twice, at shifts 0.5 and -0.5, and the poles end at y = 1 and -1.
  MeshData m;
  std::vector<std::pair<int, float>> rows;  // stack index, vertical shift
  for (int s = 0; s <= kStacks; ++s) {
    if (middle > 0 && s == kStacks / 2) {
      rows.push_back({s, 0.5f * middle});
      rows.push_back({s, -0.5f * middle});
    } else {
      rows.push_back({s, middle > 0 ? (s < kStacks / 2 ? 0.5f : -0.5f) * middle : 0.0f});
    }
  }
  for (auto [s, shift] : rows) {
    const float phi = kPi * static_cast<float>(s) / kStacks;  // 0 at the top
    const float y = std::cos(phi), r = std::sin(phi);
    for (int k = 0; k <= kSlices; ++k) {
      const float theta = 2 * kPi * static_cast<float>(k) / kSlices;
      const Vec3 n{r * std::cos(theta), y, r * std::sin(theta)};
      m.add(0.5f * n + Vec3{0, shift, 0}, n);
    }
  }
  for (size_t s = 0; s + 1 < rows.size(); ++s)
    for (int k = 0; k < kSlices; ++k) {
      // A row holds kSlices + 1 vertices, its first point repeated at the end to close the ring.
      // With 14 slices, row 2 and slice 3 give a = 33 and b = 48.
      const auto a = static_cast<unsigned>(s * (kSlices + 1) + static_cast<size_t>(k));
      const auto b = a + kSlices + 1;
      m.quad(a, b, b + 1, a + 1);
    }
  return m;
}

MeshData cylinderMesh(int kSlices) {
  MeshData m;
  for (int k = 0; k < kSlices; ++k) {
    const float t0 = 2 * kPi * static_cast<float>(k) / kSlices,
                t1 = 2 * kPi * static_cast<float>(k + 1) / kSlices;
    const Vec3 n0{std::cos(t0), 0, std::sin(t0)}, n1{std::cos(t1), 0, std::sin(t1)};
    const unsigned a = m.add(0.5f * n0 + Vec3{0, -1, 0}, n0), b = m.add(0.5f * n1 + Vec3{0, -1, 0}, n1);
    const unsigned c = m.add(0.5f * n1 + Vec3{0, 1, 0}, n1), d = m.add(0.5f * n0 + Vec3{0, 1, 0}, n0);
    m.quad(a, b, c, d);
    // The ends have vertices of their own, with vertical normals, to keep the rim a sharp edge.
    // Both ends list e before f, so one of them faces inward until outward() turns it.
    for (float y : {1.0f, -1.0f}) {
      const Vec3 up{0, y, 0};
      const unsigned centre = m.add(up, up);
      const unsigned e = m.add(0.5f * n0 + up, up), f = m.add(0.5f * n1 + up, up);
      m.i.insert(m.i.end(), {centre, e, f});
    }
  }
  return m;
}

MeshData planeMesh() {
  MeshData m;
  const Vec3 n{0, 1, 0};
  // The add calls may run in any order, but each returns its own vertex's index, so the corners
  // still go round in turn.
  m.quad(m.add({-0.5f, 0, -0.5f}, n), m.add({0.5f, 0, -0.5f}, n), m.add({0.5f, 0, 0.5f}, n),
         m.add({-0.5f, 0, 0.5f}, n));
  return m;
}

}  // namespace

int farShape(int shape) {
  switch (shape) {
    case kSphere:
      return kFarSphere;
    case kCylinder:
      return kFarCylinder;
    case kCapsule:
      return kFarCapsule;
    default:
      return shape;
  }
}

float boundingRadius(int shape) {
  // Rounded up so the sphere never cuts a corner: the cylinder's rim is at sqrt(0.25 + 1) =
  // 1.11803, stored as 1.1181. There are entries for shapes 0 to 4 only, so pass the full shape,
  // not its far version.
  constexpr float kRadius[] = {0.8661f, 0.5f, 1.1181f, 1.0f, 0.7072f};
  return kRadius[shape];
}

unsigned MeshData::add(Vec3 p, Vec3 n) {
  v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  return static_cast<unsigned>(v.size() / 6 - 1);
}

void MeshData::outward() {
  for (size_t t = 0; t + 2 < i.size(); t += 3) {
    const Vec3 a = position(i[t]), b = position(i[t + 1]), c = position(i[t + 2]);
    const Vec3 n = normal(i[t]) + normal(i[t + 1]) + normal(i[t + 2]);
    // A negative dot product means the triangle is clockwise seen from outside, and swapping two
    // corners reverses it. The plane's first triangle has cross product (0, -1, 0) against upward
    // normals, so it is swapped.
    if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(i[t + 1], i[t + 2]);
  }
}

MeshData shapeMesh(int k) {
  MeshData m;
  switch (k) {
    case kSphere:
      m = roundMesh(0, 14, 8);
      break;
    case kCylinder:
      m = cylinderMesh(14);
      break;
    case kCapsule:
      m = roundMesh(1, 14, 8);
      break;
    case kPlane:
      m = planeMesh();
      break;
    case kFarSphere:
      m = roundMesh(0, 8, 4);
      break;
    case kFarCylinder:
      m = cylinderMesh(8);
      break;
    case kFarCapsule:
      m = roundMesh(1, 8, 4);
      break;
    default:
      m = boxMesh();
      break;
  }
  m.outward();
  return m;
}

}  // namespace cr::gfx
