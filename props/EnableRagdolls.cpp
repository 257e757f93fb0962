/*
 * Walks an object to and fro and, on a collision with one of the listed tags, hands its body over
 * to physics. onEnable fills the two rig lists and then ragdollOff uses them to set the walking
 * state, so the lists must be gathered first. RagDollModeOn later flips the same lists, the
 * animator, the main collider and the object's own body the other way.
 */
#include "props/EnableRagdolls.h"

#include "platform/log.h"
#include "platform/time.h"

namespace cr {

namespace {

// Collects the components of type T on `o` and on each child whose own active flag is on, depth first
// in hierarchy order.
template <class T, class Out>
void collect(const GameObject& o, Out& out) {
  for (T* c : o.getComponents<T>()) out.push_back(Ref<T>(c));
  for (size_t i = 0; i < o.childCount(); ++i) {
    const GameObject& child = o.child(i);
    // The flag is tested before descending, so an inactive child drops its whole subtree. The root
    // passed in first is not tested.
    if (child.activeSelf()) collect<T>(child, out);
  }
}

/// What knocks a pedestrian down, tested in this order: a car, the player, the object tagged "Lalo".
constexpr std::string_view kFelledBy[] = {"Car", "Player", "Lalo"};

}  // namespace

void EnableRagdolls::describe(Declaration<EnableRagdolls>& d) {
  d.field("mainCollider", &EnableRagdolls::mainCollider)
      .field("ThisGuyRig", &EnableRagdolls::ThisGuyRig)
      .field("ThiHGuyAnimator", &EnableRagdolls::ThiHGuyAnimator)
      .privateField("ragdollcolliders", &EnableRagdolls::ragdollcolliders)
      .privateField("limbsRigidBodies", &EnableRagdolls::limbsRigidBodies)
      .field("Screaming", &EnableRagdolls::Screaming)
      .field("speed", &EnableRagdolls::speed)
      .privateField("startingPosition", &EnableRagdolls::startingPosition)
      .field("movingForward", &EnableRagdolls::movingForward)
      .field("distanceToMove", &EnableRagdolls::distanceToMove)
      .field("Ditancetobackforward", &EnableRagdolls::Ditancetobackforward)
      .field("AllowMoving", &EnableRagdolls::AllowMoving)
      .op("RagDollModeOn", &EnableRagdolls::RagDollModeOn);
  // Registering from the same array that onCollisionEnter compares against keeps the declared tags
  // and the tested tags in step.
  for (std::string_view tag : kFelledBy) d.reactsTo(tag);
}

Ref<RigidBody> EnableRagdolls::ownBody() const {
  Ref<RigidBody> body(gameObject().getComponent<RigidBody>());
  body.setName("EnableRagdolls: RigidBody on its own object");
  return body;
}

// Clearing first keeps a second switch-on from listing every limb twice.
void EnableRagdolls::gatherRagdoll() {
  ragdollcolliders.clear();
  limbsRigidBodies.clear();
  const GameObject& rig = ThisGuyRig.require();
  collect<Collider>(rig, ragdollcolliders);
  collect<RigidBody>(rig, limbsRigidBodies);
}

void EnableRagdolls::onEnable() {
  gatherRagdoll();
  ragdollOff();
}

// onEnable leaves this origin alone, so switching the object back on does not move the walk's
// limits.
void EnableRagdolls::start() { startingPosition = transform().position(); }

void EnableRagdolls::update() {
  if (AllowMoving) walk();
}

void EnableRagdolls::onCollisionEnter(GameObject& other) {
  const std::string& tag = other.tag();
  for (std::string_view felling : kFelledBy)
    if (tag == felling) {
      log().info("Attacking");
      RagDollModeOn();
      return;
    }
}

void EnableRagdolls::walk() {
  // The direction is saved before either test, so a turn made by the first test cannot trigger the
  // second in the same frame and cancel itself out.
  const bool wasForward = movingForward;
  transform().translateLocal(kForward * (speed * time().deltaTime()));
  const float fromStart = distance(startingPosition, transform().position());
  // With distanceToMove 10, speed 5 and frames of 0.02 s, each step is 0.1: at exactly 10 the walk
  // goes on, and at 10.1 it turns.
  if (wasForward && fromStart > distanceToMove) {
    log().error("distanceformal");
    turnAround();
    movingForward = false;
  }
  if (!wasForward && fromStart <= Ditancetobackforward) {
    log().error("distanceincomplete");
    turnAround();
    movingForward = true;
  }
}

// Steps always follow local forward, so this half turn alone is what sends the walk back the other
// way.
void EnableRagdolls::turnAround() { transform().rotateLocal(kUp, 180); }

void EnableRagdolls::RagDollModeOn() {
  Screaming->play();
  AllowMoving = false;
  ThiHGuyAnimator->setEnabled(false);
  for (const Ref<Collider>& c : ragdollcolliders) c->setEnabled(true);
  for (const Ref<RigidBody>& b : limbsRigidBodies) b->isKinematic = false;
  // This comes after the loops so that it wins if the main collider is also in the rig's list; the
  // same holds for the own body below.
  mainCollider->setEnabled(false);
  ownBody()->isKinematic = true;
}

// AllowMoving is not set here, so an object that fell earlier stands up without walking.
void EnableRagdolls::ragdollOff() {
  for (const Ref<Collider>& c : ragdollcolliders) c->setEnabled(false);
  for (const Ref<RigidBody>& b : limbsRigidBodies) b->isKinematic = true;
  ThiHGuyAnimator->setEnabled(true);
  mainCollider->setEnabled(true);
  ownBody()->isKinematic = false;
}

}  // namespace cr
