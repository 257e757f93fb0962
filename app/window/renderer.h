#pragma once
// The 3-D view: the scene's Renderer components drawn with OpenGL 3.3 core from the active camera.
//
// Cameras. The engine has no camera component, so a camera is any object whose name ends in "cam" or
// "camera" (any case: "drivocam", "thirdpersoncamera", "GangsterCamera"). A camera looks along its
// object's forward axis (+z) with its up axis (+y), 60 degrees of vertical field of view.
//   - In the gameplay scene (a live level director): of the cut-scene and scripted cameras active in the
//     hierarchy (every camera but the director's `drivocam` and `thirdpersoncamera`), the one switched on
//     most recently is used; with none on, the gameplay camera (CameraRig, app/window/camera_rig.h)
//     follows what the player controls; with nothing to follow the view stays where it was.
//   - Elsewhere: of the cameras active in the hierarchy, the one switched on most recently is used; with
//     none, the view follows the first active car (vehicle controller), else the first active on-foot
//     hero, from behind and above, else looks at the world origin from above.
// Among cameras switched on in the same frame (a scene start) the first in hierarchy order wins.
//
// Shapes, before the transform's scale (world units): "box" 1 x 1 x 1 and "sphere" 1 across, both
// centred; "cylinder" and "capsule" 1 across and 2 tall along y, centred (the capsule's size matches
// the default CapsuleCollider); "plane" 1 x 1 in x and z facing +y. Unknown shapes draw as boxes.
// Only renderers that are enabled on objects active in the hierarchy are drawn, lit by one sun and a
// sky ambient, in the material's main colour plus its "_EmissionColor"; a main colour with alpha below
// 1 is blended. Faces turned away from the view are culled, except on blended shapes; a plane is
// seen from its +y side only. Objects wholly outside the view are skipped, and round shapes more than
// 40 m away are drawn with fewer faces.
//
// Needs a current OpenGL 3.3 core context for its whole life (construct after the context, destroy
// before it).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/camera_rig.h"
#include "app/window/look/models.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace cr {

class Scene;

/// Picks the camera each frame by the rules above; remembers when each camera was switched on. Call
/// pick() once per frame: the gameplay camera advances by the frame's length.
class CameraPicker {
 public:
  static bool isCameraName(std::string_view name) { return cr::isCameraName(name); }
  /// The view for this frame of `scene`.
  CameraView pick(Scene& scene, const CameraFrame& frame = {});

 private:
  struct Seen {
    Ref<GameObject> object;
    uint64_t since;  // pick() call in which it was first seen active
  };
  std::vector<Seen> active_;
  uint64_t calls_ = 0;
  const Scene* scene_ = nullptr;
  CameraRig rig_;
  std::optional<CameraView> last_;  // the gameplay scene's view of the last frame
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// False when the shaders did not build; error() says why.
  bool ok() const { return program_ != 0; }
  const std::string& error() const { return error_; }

  /// Chooses this frame's view of `scene` (once per frame, after the engine's frame). Draws after it,
  /// the screenshot's among them, show that view.
  void chooseView(Scene& scene, const CameraFrame& frame);
  /// Clears and draws `scene` into the bound framebuffer of `width` x `height` pixels, from the view
  /// chosen for this frame (chosen here, on a frame of no length, when chooseView() was not called).
  void draw(Scene& scene, int width, int height);

  struct Stats {
    size_t objectsDrawn = 0;
    size_t objectsCulled = 0;  // wholly outside the view
    size_t drawCalls = 0;
    std::string camera;
  };
  const Stats& stats() const { return stats_; }
  /// The view of the last frame (input steers the hero relative to it).
  const CameraView& lastView() const { return lastView_; }

 private:
  struct Mesh {
    unsigned vao = 0, vertices = 0, indices = 0, instances = 0;
    int indexCount = 0;
  };
  struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float emission[3];
  };
  void buildMesh(Mesh& mesh, const std::vector<float>& vertexData, const std::vector<unsigned>& indexData);
  void drawBatch(Mesh& mesh, const std::vector<Instance>& batch);

  std::string error_;
  unsigned program_ = 0;
  int viewProjLocation_ = -1, eyeLocation_ = -1;
  static constexpr int kMeshes = 8;
  Mesh meshes_[kMeshes];  // box, sphere, cylinder, capsule, plane; coarse sphere, cylinder, capsule
  CameraPicker cameras_;
  Stats stats_;
  CameraView lastView_;
  bool viewChosen_ = false;  // chooseView() has run: draw() uses lastView_
  std::vector<Instance> opaque_[kMeshes], mirrored_[kMeshes], blended_[kMeshes];
  look::Models models_;
  look::Parts parts_;
};

}  // namespace cr

namespace cr {

/// Whether `point` (world axes) lies inside the view of `view` for an image `aspect` = width / height
/// wide: in front of the camera, within its field of view and nearer than the far plane (2000 m).
bool inView(const CameraView& view, Vec3 point, float aspect);

}  // namespace cr
