/*
 * Turns a car's throttle, brake, steering and handbrake into wheel forces on a Bullet raycast
 * vehicle. The constructor builds the ray caster, the vehicle and four wheels, then registers the
 * vehicle as a world action, so Bullet updates it while the world steps. beforeStep must therefore
 * run ahead of the step, as it stores the forces, brakes and steering that the action uses, and
 * afterStep follows it to report the result. The world and the chassis are held by reference and
 * must outlive the model.
 */
#include "engine/vehicle_model.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/audio.h"
#include "platform/packages.h"

namespace cr {

namespace {

constexpr int kRightAxis = 0, kUpAxis = 1, kForwardAxis = 2;

float clampUnit(float v, float lo = -1) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, lo, 1.0f);
}

/// Wheel rays: hit only solid bodies, never the car's own chassis or a trigger volume (a volume would
/// otherwise hide the road under it and drop the car through).
class GroundRaycaster final : public btVehicleRaycaster {
 public:
  GroundRaycaster(btDynamicsWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
      Closest(const btVector3& a, const btVector3& b, const btCollisionObject& s)
          : ClosestRayResultCallback(a, b), self(&s) {}
      // Runs for each candidate body ahead of the base class's collision group test. The upcast
      // gives null for anything that is not a rigid body, which castRay could not return.
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse() || !btRigidBody::upcast(o)) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject* self;
    };
    Closest hit(from, to, self_);
    world_.rayTest(from, to, hit);
    // Null tells the vehicle that this wheel has no ground under it.
    if (!hit.hasHit()) return nullptr;
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
    result.m_distFraction = hit.m_closestHitFraction;
    // The vehicle reads the ground as a rigid body (its velocity and mass enter the friction).
    return const_cast<btRigidBody*>(btRigidBody::upcast(hit.m_collisionObject));
  }

 private:
  btDynamicsWorld& world_;
  const btCollisionObject& self_;
};

}  // namespace

// Members are destroyed in reverse order, so the vehicle goes before the ray caster it points to.
// Keep raycaster declared above vehicle.
struct VehicleModel::Impl {
  btDynamicsWorld& world;
  btRigidBody& chassis;
  VehicleTuning tuning;
  std::unique_ptr<GroundRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  float lastThrottle = 0;

  Impl(btDynamicsWorld& w, btRigidBody& c, VehicleTuning t) : world(w), chassis(c), tuning(t) {}

  // Bullet stores the inverse mass, which is 0 for a static body. The result is then 0, and so are
  // the forces and brake impulses computed from it.
  float mass() const { return chassis.getInvMass() > 0 ? 1 / chassis.getInvMass() : 0; }
  btVector3 forwardAxis() const { return chassis.getWorldTransform().getBasis().getColumn(kForwardAxis); }
};

VehicleModel::VehicleModel(btDynamicsWorld& world, btRigidBody& chassis, Vec3 chassisMin, Vec3 chassisMax,
                           VehicleTuning tuning)
    : impl_(std::make_unique<Impl>(world, chassis, tuning)) {
  Impl& m = *impl_;
  const float mass = m.mass();
  btRaycastVehicle::btVehicleTuning bt;
  bt.m_suspensionStiffness = tuning.suspensionStiffness;
  bt.m_suspensionCompression = tuning.suspensionDampingCompression;
  bt.m_suspensionDamping = tuning.suspensionDampingRelaxation;
  bt.m_frictionSlip = tuning.frictionSlip;
  // Bullet wants centimetres here: a rest length of 0.3 m gives 45.
  bt.m_maxSuspensionTravelCm = tuning.suspensionRestLength * 100 * 1.5f;
  // The suspension force is per unit of mass in the vehicle, but its cap is absolute.
  bt.m_maxSuspensionForce = std::max(mass, 1.0f) * 60;
  m.raycaster = std::make_unique<GroundRaycaster>(world, chassis);
  m.vehicle = std::make_unique<btRaycastVehicle>(bt, &chassis, m.raycaster.get());
  // Bullet's vehicle otherwise takes z as up and y as forward.
  m.vehicle->setCoordinateSystem(kRightAxis, kUpAxis, kForwardAxis);
  // A sleeping chassis would stop responding to the wheels, so it is kept awake for good.
  chassis.setActivationState(DISABLE_DEACTIVATION);

  const float r = tuning.wheelRadius;
  // The wheels attach 0.1 m above the box's floor, or a quarter of its height if that is less: a
  // box 0.2 m high gives 0.05 m.
  const float y = chassisMin.y + std::min(0.1f, (chassisMax.y - chassisMin.y) * 0.25f);
  // The share of the box's size keeps left and right wheels apart on a narrow chassis. With a
  // radius of 0.36 m, a width of 1.8 m gives 0.18 m, and a width of 0.8 m gives 0.16 m.
  const float inset = std::min(r * 0.5f, (chassisMax.x - chassisMin.x) * 0.2f);
  const float along = std::min(r * 1.3f, (chassisMax.z - chassisMin.z) * 0.25f);
  // Bullet takes a wheel's forward direction as up cross axle. With up at +y, an axle along -x
  // gives +z, the chassis's forward axis; +x would turn it backwards.
  const btVector3 down(0, -1, 0), axle(-1, 0, 0);
  const float xs[2] = {chassisMin.x + inset, chassisMax.x - inset};
  const float zs[2] = {chassisMax.z - along, chassisMin.z + along};  // front pair first
  // Wheels 0 and 1 are the front pair and 2 and 3 the rear. steeringDegrees relies on wheel 0
  // being a front one.
  for (int axleIndex = 0; axleIndex < 2; ++axleIndex)
    for (float x : xs) {
      btWheelInfo& w = m.vehicle->addWheel(btVector3(x, y, zs[axleIndex]), down, axle,
                                           tuning.suspensionRestLength, r, bt, axleIndex == 0);
      w.m_suspensionStiffness = tuning.suspensionStiffness;
      w.m_wheelsDampingRelaxation = tuning.suspensionDampingRelaxation;
      w.m_wheelsDampingCompression = tuning.suspensionDampingCompression;
      w.m_frictionSlip = tuning.frictionSlip;
      // btVehicleTuning has no field for this, so it can only be set on the wheel.
      w.m_rollInfluence = tuning.rollInfluence;
    }
  // The world keeps a plain pointer to the vehicle, so the destructor must take it out before
  // impl_ frees it.
  world.addAction(m.vehicle.get());
}

VehicleModel::~VehicleModel() { impl_->world.removeAction(impl_->vehicle.get()); }

// Picks one engine force and one brake impulse for all wheels, then lets the handbrake replace
// both on the rear pair. `seconds` must be the length of the step that follows, because the brake
// impulses scale with it.
void VehicleModel::beforeStep(const VehicleController& input, float seconds) {
  Impl& m = *impl_;
  const VehicleTuning& t = m.tuning;
  const float mass = m.mass();
  const float throttle = clampUnit(input.throttle);
  const float brake = clampUnit(input.brake, 0);
  const float steer = clampUnit(input.steering);
  const float forwardKmh = forwardSpeedKmh();
  const float maxKmh = input.maxSpeedKmh > 0 ? input.maxSpeedKmh : 0;
  const int wheels = m.vehicle->getNumWheels();
  // Brakes are impulse caps per wheel and step: impulse = mass x deceleration x seconds, shared.
  const auto perWheel = [&](float decel, int count) {
    // For 1000 kg, 9 m/s², 1/60 s and 4 wheels this is 37.5 newton-seconds per wheel.
    return mass * decel * seconds / static_cast<float>(count);
  };

  float engine = 0, wheelBrake = 0;
  // The brake wins over the throttle: with both pressed the engine force stays 0.
  if (brake > 0) {
    wheelBrake = perWheel(t.brakeDecelerationMps2 * brake, wheels);
  } else if (throttle != 0) {
    const float dir = throttle > 0 ? 1.0f : -1.0f;
    // Multiplying by dir makes speed along the throttle positive. At 20 km/h forwards with
    // throttle -0.5, -20 is below -1, so the car brakes at half strength; the last 1 km/h is left
    // to the engine, so the change of direction does not stall around zero.
    if (dir * forwardKmh < -1) {
      // Throttle against the motion brakes first.
      wheelBrake = perWheel(t.brakeDecelerationMps2 * std::abs(throttle), wheels);
    } else {
      const float limit = dir > 0 ? maxKmh : std::min(maxKmh, t.reverseMaxKmh);
      // At the limit the push stops and the coasting brake takes over.
      if (dir * forwardKmh < limit)
        engine = throttle * mass * t.accelerationMps2 / static_cast<float>(wheels);
      else
        wheelBrake = perWheel(t.coastDecelerationMps2, wheels);
    }
  } else {
    wheelBrake = perWheel(t.coastDecelerationMps2, wheels);
  }

  // At half the maximum speed the default full lock is 32 + (10 - 32) x 0.5 = 21 degrees. A
  // maximum of 0 would divide by zero, so it counts as standstill.
  const float speedShare = maxKmh > 0 ? std::min(std::abs(forwardKmh) / maxKmh, 1.0f) : 0;
  const float steerDegrees =
      steer * (t.maxSteerDegrees + (t.highSpeedSteerDegrees - t.maxSteerDegrees) * speedShare);
  for (int i = 0; i < wheels; ++i) {
    btWheelInfo& w = m.vehicle->getWheelInfo(i);
    const bool front = w.m_bIsFrontWheel;
    if (front) m.vehicle->setSteeringValue(glm::radians(steerDegrees), i);
    // The count of 2 shares the handbrake between the rear wheels alone, while the front ones keep
    // the engine force or brake chosen above. Grip is written in both branches so that it returns
    // in the first step after release.
    if (input.handbrake && !front) {
      m.vehicle->applyEngineForce(0, i);
      m.vehicle->setBrake(perWheel(t.handbrakeDecelerationMps2, 2), i);
      w.m_frictionSlip = t.handbrakeFrictionSlip;
    } else {
      m.vehicle->applyEngineForce(engine, i);
      m.vehicle->setBrake(wheelBrake, i);
      w.m_frictionSlip = t.frictionSlip;
    }
  }
  m.lastThrottle = throttle;
  if (throttle != 0 || brake != 0 || input.handbrake) m.chassis.activate(true);
}

void VehicleModel::afterStep(VehicleController& controller, AudioSource* engineSound) const {
  controller.setCurrentSpeedKmh(speedKmh());
  if (engineSound) engineSound->setVolume(engineSoundVolume(controller));
}

float VehicleModel::speedKmh() const {
  // Along the road only: the suspension's last push (undone by gravity in the next step) is not speed.
  const btVector3 v = impl_->chassis.getLinearVelocity();
  const btVector3 up = impl_->chassis.getWorldTransform().getBasis().getColumn(kUpAxis);
  // Takes out the part of the velocity along the chassis's up axis, then turns m/s into km/h: 10
  // m/s forwards with 1 m/s upwards reads 36.
  return 3.6f * (v - up * v.dot(up)).length();
}

float VehicleModel::forwardSpeedKmh() const {
  return 3.6f * impl_->chassis.getLinearVelocity().dot(impl_->forwardAxis());
}

int VehicleModel::wheelsOnGround() const {
  int n = 0;
  for (int i = 0; i < impl_->vehicle->getNumWheels(); ++i)
    if (impl_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
  return n;
}

float VehicleModel::steeringDegrees() const {
  return glm::degrees(static_cast<float>(impl_->vehicle->getSteeringValue(0)));
}

AudioSource* VehicleModel::engineSoundOf(const GameObject& car) {
  const std::vector<AudioSource*> sources = car.getComponents<AudioSource>();
  for (AudioSource* s : sources) {
    std::string name = s->clip;
    // The unsigned char matters: std::tolower is undefined for negative values, which plain char
    // can give for non-ASCII names.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (name.find("engine") != std::string::npos) return s;
  }
  return sources.empty() ? nullptr : sources.front();
}

float VehicleModel::engineSoundVolume(const VehicleController& c) {
  // The controller's raw throttle is clamped here too, so the volume stays between the two ends.
  // Idle 0.2, maximum 1 and throttle -0.5 give 0.6.
  const float share = std::abs(clampUnit(c.throttle));
  return c.idleEngineSoundVolume + (c.maxEngineSoundVolume - c.idleEngineSoundVolume) * share;
}

}  // namespace cr
