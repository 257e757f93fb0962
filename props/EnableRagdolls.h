#pragma once
// EnableRagdolls: a pedestrian that walks back and forth along its facing and falls as a ragdoll when a
// car, the player or "Lalo" hits it.
//
// While walking it shuttles between the far limit `distanceToMove` and the near limit
// `Ditancetobackforward`, both measured from where it stood when the script started. Its body is then
// animated: the limbs' colliders are off and their rigid bodies kinematic, the walking collider is on and
// the pedestrian's own rigid body is physics-driven. A hit swaps all of that over (ragdoll on) and stops
// the walk for good; switching the object off and on again stands it up where it fell (ragdoll off).

#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/declare.h"
#include "platform/physics.h"

namespace cr {

class EnableRagdolls final : public Component {
  CR_COMPONENT(EnableRagdolls)

 public:
  // Fields, in declaration order.
  /// The collider used while walking; off while a ragdoll.
  Ref<BoxCollider> mainCollider;
  /// Root of the skeleton whose limbs become the ragdoll.
  Ref<GameObject> ThisGuyRig;
  /// Drives the body while walking; off while a ragdoll.
  Ref<Animator> ThiHGuyAnimator;
  /// Every collider on the rig and its active children, gathered at each switch-on.
  std::vector<Ref<Collider>> ragdollcolliders;
  /// Every rigid body on the rig and its active children, gathered at the same time.
  RefArray<RigidBody> limbsRigidBodies;
  /// Plays when the pedestrian falls.
  Ref<AudioSource> Screaming;
  float speed = 5;  // world units per second
  /// World position when the script started; the walk is measured from here.
  Vec3 startingPosition{0, 0, 0};
  /// True while walking away from the start, false while walking back.
  bool movingForward = true;
  float distanceToMove = 0;        // world units: turn back once farther than this
  float Ditancetobackforward = 0;  // world units: turn outwards once this near or nearer
  /// Walks only while true; cleared when the pedestrian falls.
  bool AllowMoving = false;

  /// Makes the pedestrian a physics-driven ragdoll: scream, stop walking, limbs on, body off.
  void RagDollModeOn();

  void onEnable() override;
  void start() override;
  void update() override;
  void onCollisionEnter(GameObject& other) override;

  static void describe(Declaration<EnableRagdolls>& d);

 private:
  void gatherRagdoll();
  void ragdollOff();
  void walk();
  void turnAround();
  /// The rigid body on the pedestrian's own object; absent reads as a missing reference when used.
  Ref<RigidBody> ownBody() const;
};

}  // namespace cr
