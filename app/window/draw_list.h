#pragma once
// What the 3-D view draws, listed from the scene's renderers (the frame gather's list of them).

#include <cstdint>
#include <vector>

#include "app/window/render_frame.h"

namespace cr {

class Renderer;
class Transform;

/// Lists the renderers to draw with their world matrices. Keeps its scratch space between frames; one
/// per frame gather.
class DrawListBuilder {
 public:
  /// Replaces `out` with every enabled Renderer with a material among `renderers` (hierarchy order) on
  /// an object active in the hierarchy, in the same order, each with its object's world matrix composed
  /// parent to child from the local positions, rotations and scales (shear from a rotated parent's
  /// uneven scale included).
  void build(const std::vector<Renderer*>& renderers, std::vector<DrawItem>& out);

 private:
  const glm::mat4& worldOf(const Transform& t);

  // World matrices by the transform's handle slot, valid where the stamp is this build's.
  std::vector<glm::mat4> world_;
  std::vector<uint32_t> stamp_;
  uint32_t build_ = 0;
};

}  // namespace cr
