#pragma once
// The gameplay camera of the gameplay scene: the view outside cut-scenes.
//
// Which body it follows. The body the player controls (FrameView::controlled). While the story holds the
// controls with no camera of its own on (a hand-over, a pause, a level end behind its panels) it stays
// on the body it followed last while that is still on, else on the player's car (the traffic system's
// player), else on the hero (`Gangster1`); with none of them on it follows nothing.
//
// How. A car from behind and above: the rig turns with the car's heading, stands farther back and looks
// farther ahead the faster the car goes. The hero on foot from behind: the rig keeps its own heading, so
// walking sideways (or toward the camera) moves the hero across the view without turning it; it turns
// toward the hero's facing only while the hero walks away from it (within kAheadRadians of its
// heading), and, after the player's own turn, to ease back behind. Its distances are those of the
// `FollowCamera` on the director's `drivocam` (car) and `thirdpersoncamera` (hero) when they carry one.
//
// The player turns. The mouse, a finger or the right stick (CameraTurn, app/window/camera_turn.h) turn
// the rig round the body and raise or lower it within kMinElevation..kMaxElevation above the level of
// the point it looks at. kReturnAfterSeconds after the last turn it eases back behind the body at its
// usual height; on foot it waits while the hero walks sideways or toward it.
//
// Walls. Anything solid between the body and the rig (buildings, walls, cars, people; not trigger
// volumes, not the body itself) pulls the camera in front of it at once: a ball of kCameraRadius swept
// from the point it looks at to its place (PhysicsWorld::solidSweep), stopped kWallGap short of the first
// touch. It eases back out when the way is clear. The followed body is always in the view: a look-ahead
// that would leave it out gives way to looking at the body.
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
#include "platform/object.h"
#include "platform/ref.h"

namespace cr {

class GameObject;
class PhysicsWorld;
struct FrameView;

/// Where the view stands and looks, in world axes.
struct CameraView {
  Vec3 position{0, 20, -30};
  Quat rotation{1, 0, 0, 0};
  float fovDegrees = 60;
  /// The camera object used, or the gameplay camera the rig stands for; empty for the fallback views.
  std::string cameraName;
};

/// How far along the way `from` -> `to` (world units) a ball of `radius` metres first touches something
/// solid that is not the body `ignore`, as a share 0..1; nullopt when the way is clear
/// (PhysicsWorld::solidSweep).
using SolidSweep =
    std::function<std::optional<float>(Vec3 from, Vec3 to, float radius, const GameObject* ignore)>;

/// The physics world's sweep; empty without a world.
SolidSweep solidSweepOf(const PhysicsWorld* physics);

/// The player's own turn of the gameplay camera in one frame.
struct CameraTurn {
  float yawRadians = 0;    // positive turns the view to the right, round the body
  float pitchRadians = 0;  // positive raises the camera, looking down more steeply
  bool held = false;       // a look drag or the stick is held this frame, moving or not
  bool any() const { return held || yawRadians != 0 || pitchRadians != 0; }
};

/// What one frame gives the camera.
struct CameraFrame {
  double seconds = 0;           // the frame's real (unscaled) length
  float aspect = 16.0f / 9.0f;  // image width / height
  SolidSweep solids;            // empty: nothing is ever in the way
  CameraTurn turn;              // the player's turn this frame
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

  static constexpr float kCameraRadius =
      0.25f;                               // metres: the ball swept for walls (wider than the near plane)
  static constexpr float kWallGap = 0.1f;  // metres kept between that ball and what is in the way
  static constexpr float kMinElevation = -0.1f;  // radians the player may lower the camera to (below level)
  static constexpr float kMaxElevation = 1.1f;   // radians the player may raise it to
  static constexpr double kReturnAfterSeconds = 2;  // real seconds after the player's last turn
  static constexpr float kReturnRate = 2.5f;        // 1/s: how fast it eases back behind then
  static constexpr float kAheadRadians = 0.87f;     // on foot: a walk this near its heading is away from it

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
  /// The heading the rig stands behind, radians (0 along +z, positive toward +x), the player's turn in.
  float heading() const { return yaw_ + lookYaw_; }

 private:
  bool placed_ = false;
  Mode mode_ = Mode::OnFoot;
  Ref<GameObject> target_;
  /// Turns the rig by the player's turn of this frame, or eases back behind `facing` when due.
  void turn(const CameraTurn& turn, Mode mode, float facing, bool heldBack, float seconds);

  Vec3 position_{0, 0, 0};  // smoothed place, before walls pull it in
  float yaw_ = 0;           // heading it looks along, radians (0 along +z, positive toward +x)
  float lookYaw_ = 0;       // driving: the player's turn away from the car's heading, radians
  float lookPitch_ = 0;     // the player's raise above the usual elevation, radians
  bool turned_ = false;     // on foot: the player turned the rig and it has not eased back yet
  double sinceTurn_ = 1e9;  // real seconds since the player last turned the rig
  float reach_ = 0;         // metres from the pivot the camera stands, after walls
};

}  // namespace cr
