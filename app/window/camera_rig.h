#pragma once
// The gameplay camera of the gameplay scene: the view outside cut-scenes.
//
// Which body it follows. The body the player controls (FrameView::controlled). While the story holds the
// controls with no camera of its own on (a hand-over, a pause, a level end behind its panels) it stays
// on the body it followed last while that is still on, else on the player's car (the traffic system's
// player), else on the hero (`Gangster1`); with none of them on it follows nothing.
//
// How. A car from behind and above: the rig turns with the car's heading, stands farther back and looks
// farther ahead the faster the car goes. The hero on foot from behind on a string: the rig keeps its own
// heading and is pulled along, so walking sideways swings it round instead of spinning the view. Its
// distances are those of the `FollowCamera` on the director's `drivocam` (car) and `thirdpersoncamera`
// (hero) when they carry one. Solid scenery between the body and the rig pulls the camera in front of
// it at once (a physics ray); it eases back out when the way is clear. The followed body is always in
// the view: a look-ahead that would leave it out gives way to looking at the body.
//
// Time. Smoothing runs on the frame's real length (unscaled seconds), so the view settles while the
// game is paused, and the same frame lengths give the same views. The rig snaps to its place, without
// smoothing, on its first frame, after reset() (a cut-scene's camera showed, a new scene), once the body
// it followed is gone (its scene was replaced) and when the body jumps (a level end parks the car at the
// origin).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/ref.h"

namespace cr {

class GameObject;
struct FrameView;

/// Where the view stands and looks, in world axes.
struct CameraView {
  Vec3 position{0, 20, -30};
  Quat rotation{1, 0, 0, 0};
  float fovDegrees = 60;
  /// The camera object used, or the gameplay camera the rig stands for; empty for the fallback views.
  std::string cameraName;
};

/// How far along the segment `from` -> `to` (world units) solid scenery starts, as a share 0..1;
/// nullopt when the way is clear.
using SceneryRay = std::function<std::optional<float>(Vec3 from, Vec3 to)>;

/// What one frame gives the camera.
struct CameraFrame {
  double seconds = 0;           // the frame's real (unscaled) length
  float aspect = 16.0f / 9.0f;  // image width / height
  SceneryRay scenery;           // empty: nothing is ever in the way
};

/// A follow camera's distances, world units, and how fast it catches up (1/s; 0 snaps every frame).
struct FollowSettings {
  float distance = 8;
  float height = 3.5f;
  float lookHeight = 1;
  float follow = 6;
};

/// Camera objects are named so: the name ends in "cam" or "camera", any case. A camera of a cut-scene
/// (or another scripted shot, such as the waiter scene's `GangsterCamera`) is any camera object other
/// than the director's gameplay cameras `drivocam` and `thirdpersoncamera`; while one is on, the story
/// has the view (FrameView::storyCamera).
bool isCameraName(std::string_view name);

/// The gameplay camera (see the file comment). Valid for one scene at a time: reset() on a new one.
class CameraRig {
 public:
  enum class Mode { Driving, OnFoot };

  /// This frame's gameplay view of the gameplay scene `game` shows; nullopt when there is nothing to
  /// follow.
  std::optional<CameraView> view(const FrameView& game, const CameraFrame& frame);
  /// One frame of following `body`; `speed` is its speed along its heading, m/s (Driving only).
  CameraView follow(GameObject& body, Mode mode, const FollowSettings& settings, float speed,
                    const CameraFrame& frame);
  /// The next frame snaps to its place.
  void reset() { placed_ = false; }
  /// The body followed in the last frame (null: none yet, or gone).
  const GameObject* target() const { return target_.get(); }

 private:
  bool placed_ = false;
  Mode mode_ = Mode::OnFoot;
  Ref<GameObject> target_;
  Vec3 position_{0, 0, 0};  // smoothed place, before scenery pulls it in
  float yaw_ = 0;           // heading it looks along, radians (0 along +z, positive toward +x)
  float reach_ = 0;         // metres from the pivot the camera stands, after scenery
};

}  // namespace cr
