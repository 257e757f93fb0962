#pragma once
// The shapes the renderer draws, built in code: a box, a sphere, a cylinder, a capsule and a plane (see
// renderer.h for their sizes), and coarser round shapes for things far from the view.

#include <vector>

#include "platform/math.h"

namespace cr::gfx {

constexpr int kBox = 0, kSphere = 1, kCylinder = 2, kCapsule = 3, kPlane = 4;
// Coarser round shapes for objects far from the view, where the difference is a pixel or two.
constexpr int kFarSphere = 5, kFarCylinder = 6, kFarCapsule = 7;
constexpr int kMeshes = 8;

/// The coarse version of `shape`, or `shape` itself when it has none.
int farShape(int shape);
/// Radius of a sphere around each of the five shapes before scaling (box corners, cylinder rims, capsule
/// ends).
float boundingRadius(int shape);

/// Vertex data, position xyz and normal xyz per vertex, and triangles by index.
struct MeshData {
  std::vector<float> v;
  std::vector<unsigned> i;
  unsigned add(Vec3 p, Vec3 n);
  void quad(unsigned a, unsigned b, unsigned c, unsigned d) { i.insert(i.end(), {a, b, c, a, c, d}); }
  Vec3 position(unsigned k) const { return {v[6 * k], v[6 * k + 1], v[6 * k + 2]}; }
  Vec3 normal(unsigned k) const { return {v[6 * k + 3], v[6 * k + 4], v[6 * k + 5]}; }
  /// Orders every triangle counter-clockwise seen from outside (by its normals), so faces can be culled.
  void outward();
};

/// Shape `k` (0 to kMeshes - 1), its triangles wound outward.
MeshData shapeMesh(int k);

}  // namespace cr::gfx
