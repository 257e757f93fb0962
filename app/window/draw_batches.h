#pragma once
// Culling and batching: a RenderFrame's items (and the models' parts in their place) sorted into
// per-shape lists of instances for the shadow, opaque and blended passes. Rebuilt every frame; the
// lists are valid until the next build().

#include <array>
#include <cstddef>
#include <vector>

#include "app/window/gfx/meshes.h"
#include "app/window/look/models.h"
#include "app/window/render_frame.h"
#include "platform/math.h"

namespace cr {

/// One shape's placement as the vertex shaders read it (per-instance attributes 2 to 10).
struct Instance {
  float model[16];
  float normal[9];
  float color[4];
  float emission[4];  // w: the look::Surface; for plain shapes, kHazeFree or 0
};

/// What culling needs of the view and the quality step.
struct Culling {
  Vec3 eye{0, 0, 0};
  std::array<glm::vec4, 6> viewPlanes{};   // the view's frustum, inward normals
  std::array<glm::vec4, 6> lightPlanes{};  // the shadow map's box
  float drawDistance = 0;                  // metres: nothing further is drawn
  float smallDistance = 0;                 // metres: small things further than this are skipped
};

/// Counts of one build, for the renderer's stats.
struct BatchCounts {
  size_t drawn = 0;
  size_t culled = 0;   // wholly outside the view
  size_t tooFar = 0;   // beyond the draw distance (small things: beyond the nearer limit)
  size_t casters = 0;  // shadow casters
};

/// The six planes of the frustum (inward normals) of the view-projection matrix `m`.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m);

/// The per-frame lists, and the models whose motion carries on from frame to frame.
class DrawBatches {
 public:
  /// By shape (gfx::kMeshes lists a group) in three groups, each drawn with its program: plain colours,
  /// surfaces, surfaces with windows or glass.
  static constexpr int kPlain = 0, kTextured = 1, kFacades = 2, kGroups = 3;
  static constexpr int kLists = kGroups * gfx::kMeshes;

  /// Sorts `frame`'s items into the lists, nearest first in the opaque ones; `night` (0..1) lights the
  /// models' lamps.
  void build(const RenderFrame& frame, const Culling& culling, float night);
  const BatchCounts& counts() const { return counts_; }

  /// The objective's beacon (RenderFrame::beacon): a see-through column of light kBeaconMetres tall
  /// and kBeaconWidthMetres across, wider far away (kBeaconWidthPerMetre of its ground distance from the
  /// eye) so that it stays a few pixels wide; drawn at any distance and without fog
  /// (Instance::emission.w is kHazeFree), one instance among the blended plain cylinders.
  static constexpr float kBeaconMetres = 90, kBeaconWidthMetres = 3, kBeaconWidthPerMetre = 0.012f;
  static constexpr float kHazeFree = 1;

  std::vector<Instance> opaque[kLists], mirrored[kLists], blended[kLists];  // mirrored: a mirroring scale
  std::vector<Instance> casters[gfx::kMeshes], mirroredCasters[gfx::kMeshes];

 private:
  void add(const Culling& c, int shape, const glm::mat4& world, Color color, Color emission,
           look::Surface surface, bool castsShadow);
  void addBeacon(const Culling& c, Vec3 foot);

  BatchCounts counts_;
  look::Models models_;
  look::Parts parts_;
  double lastTime_ = -1;
  const void* lastScene_ = nullptr;
};

}  // namespace cr
