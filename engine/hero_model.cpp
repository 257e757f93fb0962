/*
 * Moves the hero by writing velocity and yaw straight into its Bullet body before a physics step
 * instead of applying forces. Horizontal speed is replaced each time while vertical speed is
 * carried over, which leaves falling to gravity.
 */
#include "engine/hero_model.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/packages.h"

namespace cr {

HeroModel::HeroModel(btRigidBody& body, HeroTuning tuning) : body_(body), tuning_(tuning) {
  body_.setAngularFactor(btVector3(0, 0, 0));  // never tips over; the model sets the facing
  body_.setFriction(0);                        // slides along walls instead of sticking to them
  body_.setRestitution(0);
  // Bullet puts resting bodies to sleep, and setting a velocity does not wake them.
  body_.setActivationState(DISABLE_DEACTIVATION);
}

void HeroModel::beforeStep(const CharacterController& input, float seconds) {
  Vec3 dir{input.moveInput.x, 0, input.moveInput.z};
  if (std::isnan(dir.x) || std::isnan(dir.z)) dir = Vec3(0);
  float amount = glm::length(dir);
  // With the default dead zone an input of length 0.03 gives no speed, 0.5 gives half, and a
  // diagonal of 1.4 is capped at full speed below.
  if (amount < tuning_.deadZone) amount = 0;
  const float speed = std::max(0.0f, input.run ? input.runSpeed : input.walkSpeed);
  requestedSpeed_ = amount > 0 ? speed * std::min(amount, 1.0f) : 0;

  const btVector3 v = body_.getLinearVelocity();
  btVector3 horizontal(0, 0, 0);
  if (amount > 0) {
    dir /= amount;
    horizontal = btVector3(dir.x, 0, dir.z) * requestedSpeed_;
    // Turn toward the walking direction at a bounded rate (yaw 0 faces +z, positive turns toward +x).
    btTransform t = body_.getWorldTransform();
    const btVector3 facing = t.getBasis().getColumn(2);
    const float current = std::atan2(static_cast<float>(facing.x()), static_cast<float>(facing.z()));
    const float target = std::atan2(dir.x, dir.z);
    // remainder() picks the shorter way round: from 170 to -170 degrees the raw difference of -340
    // becomes +20. At the default 720 degrees per second, a 1/60 s step then turns at most 12 of
    // them.
    float delta = std::remainder(target - current, 2 * glm::pi<float>());
    const float maxTurn = glm::radians(tuning_.turnDegreesPerSecond) * seconds;
    delta = std::clamp(delta, -maxTurn, maxTurn);
    t.setRotation(btQuaternion(btVector3(0, 1, 0), current + delta));
    body_.setWorldTransform(t);
    body_.setInterpolationWorldTransform(t);
  }
  body_.setLinearVelocity(btVector3(horizontal.x(), v.y(), horizontal.z()));
  body_.setAngularVelocity(btVector3(0, 0, 0));
}

void HeroModel::stand() {
  requestedSpeed_ = 0;
  const btVector3 v = body_.getLinearVelocity();
  body_.setLinearVelocity(btVector3(0, v.y(), 0));
  body_.setAngularVelocity(btVector3(0, 0, 0));
}

}  // namespace cr
