#pragma once
// People sized to their capsule: "person:hero", "person:gangster", "person:waiter", "person:dancer",
// "person:lady", "person:pedestrian". Pose and motion follow the animator of the renderer's object or
// its parent, and the body's speed.
//
// A person is built in its own frame, in metres: feet on the ground at y = 0, x to the right, y up, z
// forward (the object's facing). PersonLooks::append() sizes that frame to the renderer's collider (or
// its own capsule) and places it in the world.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/window/look/part.h"

namespace cr {
class Renderer;
}

namespace cr::look {

enum class PersonKind : uint8_t { Hero, Gangster, Waiter, Dancer, Lady, Pedestrian };

/// The kind a "person:..." model name names.
std::optional<PersonKind> personKindNamed(std::string_view model);

/// What the body does: the animator's state read together with the body's speed.
enum class Move : uint8_t {
  Stand,
  Walk,
  Run,
  Dance,
  Listen,
  Wave,
  FrontFlip,
  Flipsecond,
  Butterflyflip,
  InvertedDoublekick,
  HitReaction,
  Fall,    // a ragdoll: falls over and lies where it fell
  Seated,  // a passenger or driver of a car
};

/// Below this speed (m/s) a person stands; from kRunSpeed on they run.
inline constexpr float kStandSpeed = 0.15f;
inline constexpr float kRunSpeed = 3.3f;

/// The move for an animator state ("" when there is no animator) at a speed in m/s. Unknown states and
/// "Idle"/"Walk" go by speed.
Move moveFor(std::string_view state, float speed);

/// Joint angles in radians, all 0 in the upright rest pose (arms and legs hanging straight down).
/// Index 0 is the left limb, 1 the right.
struct Pose {
  std::array<float, 2> hipPitch{};       // + swings the thigh forward
  std::array<float, 2> hipRoll{};        // + spreads the leg out to its side
  std::array<float, 2> knee{};           // + bends the shin back
  std::array<float, 2> shoulderPitch{};  // + swings the arm forward (pi: straight up)
  std::array<float, 2> shoulderRoll{};   // + raises the arm out to its side
  std::array<float, 2> elbow{};          // + bends the forearm forward
  float spinePitch = 0;                  // + leans the upper body forward
  float spineRoll = 0;                   // + tilts it to the right
  float spineYaw = 0;                    // + turns it toward its right
  float headPitch = 0;                   // + looks down
  float headRoll = 0;
  float headYaw = 0;
  float bodyPitch = 0;  // the whole body about the pelvis: + tips forward (flips)
  float bodyRoll = 0;   // the whole body about the pelvis, sideways
  float bodyYaw = 0;    // the whole body about the vertical, + toward its right (spins)
  float lift = 0;       // height above the ground, in body heights (jumps)
  float lie = 0;        // 0 upright .. 1 lying on the back (a fall, pivoting on the feet)
};

/// The pose of `move` after `seconds` in it, at `speed` m/s with the stride at `phase` (in cycles: one
/// cycle is a left and a right step). `seconds` drives the moves and the dance; `phase` the walk.
Pose poseFor(Move move, float seconds, float speed, float phase);

/// `a` turning into `b`, `t` 0..1; whole-body turns are taken the short way round.
Pose blend(const Pose& a, const Pose& b, float t);

/// Stride length (one cycle) of a person `height` metres tall at `speed` m/s.
float strideLength(float height, float speed);

/// Proportions and clothes.
struct Build {
  float shoulders = 0.245f;  // shoulder width, in heights
  float hips = 0.185f;       // hip width, in heights
  float girth = 1.0f;        // limb and torso thickness factor
  Color skin{0.85f, 0.66f, 0.52f, 1};
  Color hair{0.2f, 0.14f, 0.1f, 1};
  Color top{0.5f, 0.5f, 0.5f, 1};      // torso
  Color sleeves{0.5f, 0.5f, 0.5f, 1};  // upper and lower arms
  Color legs{0.2f, 0.2f, 0.25f, 1};    // thighs and shins
  Color shoes{0.08f, 0.07f, 0.06f, 1};
  Color front{0.9f, 0.9f, 0.9f, 1};  // shirt front, tie or T-shirt under an open top
  bool shirtFront = false;
  bool tie = false;
  bool apron = false;
  bool skirt = false;     // a dress's skirt from the hips to the knees
  bool coatTail = false;  // a coat's hem below the hips
  bool longHair = false;
  bool bareShins = false;  // skin below the skirt
};

/// The build of a kind. `main` is the renderer's material colour when it has one (the pedestrian's coat,
/// the dancer's outfit, the suit, the jacket, the waistcoat, the dress); `seed` varies the pedestrians'
/// skin, hair and trousers.
Build buildFor(PersonKind kind, std::optional<Color> main, uint32_t seed);

/// Parts in the order every person has them; the nose and then the extras of its kind (shirt front, tie,
/// apron, skirt, coat hem, long hair) follow from kExtras on.
enum PersonPart : uint8_t {
  kHead,
  kHair,
  kNeck,
  kTorso,
  kPelvis,
  kUpperArmL,
  kUpperArmR,
  kForearmL,
  kForearmR,
  kHandL,
  kHandR,
  kThighL,
  kThighR,
  kShinL,
  kShinR,
  kFootL,
  kFootR,
  kExtras,
};

/// Appends the parts of a person `height` metres tall in `pose`, placed by `frame` (person frame ->
/// world, without scale). Upright poses put the lower foot's sole on the ground (y = 0 of the frame);
/// lying and airborne poses keep every part at or above it.
void buildPerson(const Build& build, const Pose& pose, float height, const glm::mat4& frame, Parts& out);

/// The lowest and highest world y of a part (its unit shape's box, transformed).
std::pair<float, float> partHeightRange(const Part& part);

/// The people of a scene, with what each keeps from frame to frame.
class PersonLooks {
 public:
  /// Appends the parts of the person model `renderer.model` in world space; false for a name it does not
  /// know.
  bool append(const Renderer& renderer, const glm::mat4& world, const LookFrame& frame, Parts& out);
  static bool known(std::string_view model);

 private:
  struct Motion {
    Vec3 lastPosition{0, 0, 0};
    double lastTime = -1;
    float speed = 0;       // smoothed horizontal speed, m/s
    float phase = 0;       // stride cycles walked
    double fallenAt = -1;  // when it became a ragdoll; -1 while it is not one
    // The animator cuts from state to state; the look eases from the pose last shown into the new move.
    std::string state;  // the animator's state when last drawn
    Move move = Move::Stand;
    double moveSince = -1;
    Pose from, shown;
  };
  std::unordered_map<const Renderer*, Motion> motion_;
};

}  // namespace cr::look
