#pragma once
// Which camera the 3-D view is seen from, frame by frame.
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

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/window/camera_rig.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace cr {

class Scene;
struct FrameView;

/// Picks the camera each frame by the rules above; remembers when each camera was switched on. Call
/// pick() once per frame: the gameplay camera advances by the frame's length. Valid for any number of
/// scenes in turn: a new scene starts it afresh.
class CameraPicker {
 public:
  static bool isCameraName(std::string_view name) { return cr::isCameraName(name); }
  /// The view for this frame of the frame `game`.
  CameraView pick(const FrameView& game, const CameraFrame& frame = {});

 private:
  struct Seen {
    Ref<GameObject> object;
    uint64_t since;  // pick() call in which it was first seen active
  };
  std::vector<Seen> active_;
  uint64_t calls_ = 0;
  const Scene* scene_ = nullptr;  // the scene of the last pick (compared, never read)
  CameraRig rig_;
  std::optional<CameraView> last_;  // the gameplay scene's view of the last frame
};

/// Whether `point` (world axes) lies inside the view of `view` for an image `aspect` = width / height
/// wide: in front of the camera, within its field of view and nearer than the far plane (2000 m).
bool inView(const CameraView& view, Vec3 point, float aspect);

}  // namespace cr
