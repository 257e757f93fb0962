#include "app/window/look/car_model.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/vehicle_model.h"
#include "platform/object.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace cr::look {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kGravity = 9.81f;  // the physics world's, m/s²

const Color kTyre{0.05f, 0.05f, 0.055f, 1};
const Color kRim{0.55f, 0.56f, 0.58f, 1};
const Color kSpoke{0.28f, 0.29f, 0.31f, 1};
const Color kTrim{0.09f, 0.09f, 0.1f, 1};
const Color kChrome{0.8f, 0.81f, 0.84f, 1};
const Color kGlass{0.1f, 0.14f, 0.19f, 1};
const Color kHeadLamp{0.95f, 0.95f, 0.86f, 1};
const Color kTailLamp{0.55f, 0.04f, 0.04f, 1};

/// A body's proportions. Heights are shares of the body's height (bottom 0 .. top 1); places along the
/// car are shares of its length (rear 0 .. front 1).
struct Profile {
  float belt;       // top of the lower body, where the glass starts
  float roof;       // top of the roof
  float rearBase;   // rear screen's foot (the boot ends here)
  float rearTop;    // rear screen's top (the roof starts here)
  float frontTop;   // windscreen's top (the roof ends here)
  float frontBase;  // windscreen's foot (the bonnet starts here)
};

Profile profileOf(CarShape s) {
  switch (s) {
    case CarShape::Luxury:
      return {0.56f, 0.97f, 0.17f, 0.28f, 0.58f, 0.68f};
    case CarShape::Sports:
      return {0.4f, 0.92f, 0.1f, 0.38f, 0.54f, 0.74f};
    case CarShape::Police:
      return {0.52f, 0.93f, 0.2f, 0.32f, 0.6f, 0.72f};
    case CarShape::Hatchback:
      return {0.52f, 0.96f, 0.05f, 0.2f, 0.62f, 0.74f};
    case CarShape::Van:
      return {0.46f, 1.0f, 0.0f, 0.0f, 0.74f, 0.84f};
    case CarShape::Taxi:
      return {0.52f, 0.9f, 0.2f, 0.32f, 0.6f, 0.72f};
    case CarShape::Pickup:
      return {0.5f, 1.0f, 0.42f, 0.43f, 0.62f, 0.74f};
    case CarShape::Saloon:
      break;
  }
  return {0.52f, 1.0f, 0.21f, 0.33f, 0.6f, 0.72f};
}

CarShape shapeOfModel(std::string_view model) {
  if (model == "car:boss") return CarShape::Luxury;
  if (model == "car:chase") return CarShape::Sports;
  if (model == "car:police") return CarShape::Police;
  return CarShape::Saloon;
}

/// The digits a name ends with ("TrafficCar12" -> 12); other names hash to a number.
uint64_t numberOf(std::string_view name) {
  size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  if (i < name.size() && name.size() - i <= 18) {
    uint64_t n = 0;
    for (size_t k = i; k < name.size(); ++k) n = n * 10 + static_cast<uint64_t>(name[k] - '0');
    return n;
  }
  uint64_t h = 1469598103934665603ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

float wrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

const BoxCollider* solidBox(const GameObject& o) {
  for (const BoxCollider* b : o.getComponents<BoxCollider>())
    if (!b->isTrigger) return b;
  return nullptr;
}

/// Builds parts in the car's own frame and places them in the world.
class Builder {
 public:
  Builder(const glm::mat4& world, Parts& out) : world_(world), out_(out) {}

  /// An axis-aligned box between two corners.
  size_t box(Vec3 lo, Vec3 hi, Color c, Surface s = Surface::Plain) {
    const Vec3 size = glm::max(hi - lo, Vec3(0.005f));
    return add(Shape::Box, glm::scale(glm::translate(glm::mat4(1.0f), (lo + hi) * 0.5f), size), c, s);
  }
  /// A slab `width` across and `thick` thick from (y0, z0) to (y1, z1), tilted about x.
  size_t slab(float x, float width, float y0, float z0, float y1, float z1, float thick, Color c,
              Surface s = Surface::Plain) {
    const float dy = y1 - y0, dz = z1 - z0;
    const float len = std::max(std::sqrt(dy * dy + dz * dz), 0.005f);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(x, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f));
    m = glm::rotate(m, std::atan2(dz, dy), Vec3(1, 0, 0));
    return add(Shape::Box, glm::scale(m, Vec3(width, len, thick)), c, s);
  }
  size_t add(Shape shape, const glm::mat4& local, Color c, Surface s = Surface::Plain) {
    Part p;
    p.shape = shape;
    p.transform = world_ * local;
    p.color = c;
    p.surface = s;
    out_.push_back(p);
    return out_.size() - 1;
  }
  Part& at(size_t i) { return out_[i]; }

 private:
  glm::mat4 world_;
  Parts& out_;
};

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

}  // namespace

bool CarLooks::known(std::string_view model) {
  return model == "car:gang" || model == "car:boss" || model == "car:chase" || model == "car:police" ||
         model == "car:traffic";
}

CarShape CarLooks::trafficShape(uint64_t number) {
  static constexpr CarShape kShapes[] = {CarShape::Hatchback, CarShape::Saloon, CarShape::Van, CarShape::Taxi,
                                         CarShape::Pickup};
  return kShapes[number % std::size(kShapes)];
}

float CarLooks::driveRideHeight(float height) {
  // The vehicle model hangs its wheels from just above the chassis bottom; at rest the four springs
  // carry the car's weight: stiffness (per unit of mass) x compression x 4 = g.
  const VehicleTuning t;
  const float attach = std::min(0.1f, height * 0.25f);
  const float compression = kGravity / (t.suspensionStiffness * 4);
  return t.suspensionRestLength - compression + t.wheelRadius - attach;
}

bool CarLooks::append(const Renderer& renderer, const glm::mat4& world, const LookFrame& frame, Parts& out,
                      CarMarks* marks) {
  if (!known(renderer.model)) return false;
  const GameObject& object = renderer.gameObject();
  const bool traffic = renderer.model == "car:traffic";
  const CarShape shape = traffic ? trafficShape(numberOf(object.name())) : shapeOfModel(renderer.model);
  const Profile pf = profileOf(shape);

  Vec3 size{1.8f, 1.4f, 4.2f}, centre{0, 0, 0};
  if (const BoxCollider* box = solidBox(object)) {
    size = glm::max(box->size, Vec3(0.2f));
    centre = box->center;
  }
  const auto* controller = object.getComponent<VehicleController>();
  const auto* body = object.getComponent<RigidBody>();
  const bool driven = controller && body && !body->isKinematic;

  // ---- where it stands and its wheels ----
  const float W = size.x, H = size.y, L = size.z;
  const float bottom = centre.y - H / 2, top = centre.y + H / 2;
  const float zRear = centre.z - L / 2, zFront = centre.z + L / 2;
  float ground, r, wheelX, wheelZ;
  const float tyreW = std::min(0.25f, W * 0.13f);
  if (driven) {  // where the vehicle model's wheels are (engine/vehicle_model.cpp)
    const VehicleTuning t;
    r = t.wheelRadius;
    ground = bottom - driveRideHeight(H);
    wheelX = W / 2 - std::min(r * 0.5f, W * 0.2f);
    wheelZ = L / 2 - std::min(r * 1.3f, L * 0.25f);
  } else {
    r = std::min({0.36f, H * 0.23f, L * 0.085f});
    ground = traffic ? 0.0f : bottom;
    wheelX = W / 2 - tyreW / 2 - 0.03f;
    wheelZ = L / 2 - std::clamp(L * 0.2f, r * 1.3f, L * 0.3f);
  }
  const float wheelY = ground + r;
  const float bodyTop = traffic ? ground + H : top;
  // A driven car's sills hang a little below its collider, toward the wheels' axles.
  const float bodyLow = driven ? bottom - std::min(0.13f, H * 0.09f) : ground + std::max(r * 0.55f, 0.12f);
  const float E = bodyTop - bodyLow;
  const float zF = zFront, zR = zRear;
  const float xC = centre.x;
  const float zC = (zF + zR) / 2;
  const float wzF = zC + wheelZ, wzR = zC - wheelZ;
  auto heightAt = [&](float share) { return bodyLow + E * share; };
  auto along = [&](float share) { return zR + L * share; };

  // ---- motion since the last frame ----
  Motion& m = motion_[&renderer];
  // Drawn again within the same frame (a second pass): the motion is already counted.
  const bool again = m.placed && frame.dt > 0 && frame.time == m.seen;
  m.seen = frame.time;
  const Vec3 pos(world[3]);
  Vec3 fwd = Vec3(world * glm::vec4(0, 0, 1, 0));
  fwd.y = 0;
  const float fl = glm::length(fwd);
  fwd = fl > 1e-5f ? fwd / fl : Vec3(0, 0, 1);
  const float yaw = std::atan2(fwd.x, fwd.z);
  const float moved = glm::length(pos - m.position);
  // First seen, put somewhere new, or a position that is not a number (a simulation blown up).
  const bool placedAnew = !m.placed || !std::isfinite(moved) || moved > std::max(6.0f, 80.0f * frame.dt);
  if (again) {
    // nothing moved since
  } else if (placedAnew) {
    m.placed = true;
    m.speed = 0;
    m.brakeHold = 0;
  } else {
    const float advance = glm::dot(pos - m.position, fwd);
    m.spin = std::fmod(m.spin + advance / r, 2 * kPi);
    if (frame.dt > 0) {
      const float dt = frame.dt;
      const float before = m.speed;
      m.speed += (advance / dt - m.speed) * std::min(1.0f, dt * 8);
      const float slowing = (std::abs(before) - std::abs(m.speed)) / dt;  // m/s²
      if (slowing > 2.0f && std::abs(before) > 0.5f)
        m.brakeHold = 0.3f;
      else
        m.brakeHold = std::max(0.0f, m.brakeHold - dt);
      if (!controller) {  // kinematic cars: the front axle follows the turn it is making
        const float yawRate = wrapAngle(yaw - m.yaw) / dt;
        float target = m.steer;
        if (std::abs(m.speed) > 0.5f) target = std::atan(yawRate * (wzF - wzR) / m.speed);
        target = std::clamp(target, -0.6f, 0.6f);
        m.steer += (target - m.steer) * std::min(1.0f, dt * 6);
      }
    }
  }
  m.position = pos;
  m.yaw = yaw;
  if (controller) {  // as the vehicle model turns its wheels: less lock at speed
    const VehicleTuning t;
    const float steering =
        std::isfinite(controller->steering) ? std::clamp(controller->steering, -1.0f, 1.0f) : 0;
    const float kmh = controller->currentSpeedKmh();
    const float share = controller->maxSpeedKmh > 0 && std::isfinite(kmh)
                            ? std::clamp(kmh / controller->maxSpeedKmh, 0.0f, 1.0f)
                            : 0;
    m.steer =
        glm::radians(steering * (t.maxSteerDegrees + (t.highSpeedSteerDegrees - t.maxSteerDegrees) * share));
  }
  const bool braking = (controller && controller->brake > 0) || m.brakeHold > 0;
  if (frame.time - lastSweep_ > 5 || frame.time < lastSweep_) {  // forget cars no longer drawn
    lastSweep_ = frame.time;
    std::erase_if(motion_, [&](const auto& e) { return std::abs(frame.time - e.second.seen) > 5; });
  }

  // ---- the parts ----
  CarMarks local;
  CarMarks& mk = marks ? *marks : local;
  mk = CarMarks{};
  mk.shape = shape;
  Builder b(world, out);
  const size_t first = out.size();
  Color paint = renderer.material ? renderer.material->mainColor : Color{0.7f, 0.7f, 0.7f, 1};
  paint.a = 1;
  const Color trim = shape == CarShape::Luxury ? kChrome : kTrim;
  const float x0 = xC - W / 2, x1 = xC + W / 2;
  const float belt = heightAt(pf.belt);
  const float lid = std::min(0.05f, E * 0.04f);
  const float roofTop = heightAt(pf.roof);
  const float roofLow = roofTop - std::min(0.07f, E * 0.05f);
  const float arch = r + 0.04f;
  const float archTop = std::min(wheelY + r + 0.05f, belt - 0.04f);
  const float bumper = std::min(0.12f, L * 0.03f);

  // Lower body in five pieces, open over the wheels.
  b.box({x0, bodyLow, zR + bumper * 0.5f}, {x1, belt, wzR - arch}, paint);
  b.box({x0, bodyLow, wzR + arch}, {x1, belt, wzF - arch}, paint);
  b.box({x0, bodyLow, wzF + arch}, {x1, belt, zF - bumper * 0.5f}, paint);
  b.box({x0, archTop, wzR - arch}, {x1, belt, wzR + arch}, paint);
  b.box({x0, archTop, wzF - arch}, {x1, belt, wzF + arch}, paint);
  // Underfloor between the wheels, so nothing shows through under the arches.
  b.box({x0 + tyreW + 0.1f, bodyLow, wzR - arch}, {x1 - tyreW - 0.1f, archTop, wzF + arch}, kTrim);
  // Bumpers.
  const float bumperTop = bodyLow + std::min(0.26f, (belt - bodyLow) * 0.45f);
  b.box({x0 - 0.01f, bodyLow, zF - bumper}, {x1 + 0.01f, bumperTop, zF}, trim);
  b.box({x0 - 0.01f, bodyLow, zR}, {x1 + 0.01f, bumperTop, zR + bumper}, trim);

  // Bonnet and boot lids.
  const float zBase = along(pf.frontBase), zTopF = along(pf.frontTop);
  const float zRearBase = along(pf.rearBase), zRearTop = along(pf.rearTop);
  b.box({x0 + 0.02f, belt, zBase}, {x1 - 0.02f, belt + lid, zF - bumper * 0.5f}, paint);
  if (zRearBase - zR > 0.25f && shape != CarShape::Pickup)
    b.box({x0 + 0.02f, belt, zR + bumper * 0.5f}, {x1 - 0.02f, belt + lid, zRearBase}, paint);

  // The glasshouse: side glass, windscreen, rear screen, roof.
  const float glassW = W * 0.86f;
  const float glassLow = belt + lid * 0.5f;
  const float sideRear = shape == CarShape::Van ? along(0.55f) : (zRearBase + zRearTop) / 2;
  const float sideFront = (zBase + zTopF) / 2;
  b.box({xC - glassW / 2 + 0.01f, glassLow, sideRear}, {xC + glassW / 2 - 0.01f, roofLow, sideFront}, kGlass,
        Surface::Glass);
  b.slab(xC, glassW, glassLow, zBase, roofLow, zTopF, 0.06f, kGlass, Surface::Glass);
  if (shape == CarShape::Van) {  // the cargo box, painted, up to the roof
    b.box({x0 + 0.02f, belt, zR + bumper * 0.5f}, {x1 - 0.02f, roofTop, sideRear}, paint);
  } else {
    b.slab(xC, glassW, glassLow, zRearBase, roofLow, zRearTop, 0.06f, kGlass, Surface::Glass);
  }
  const float roofRear = shape == CarShape::Van ? sideRear : zRearTop - 0.03f;
  b.box({xC - glassW / 2, roofLow, roofRear}, {xC + glassW / 2, roofTop, zTopF + 0.03f}, paint);

  // Lights: two at each end.
  const float lampW = W * 0.2f, lampX = W / 2 - W * 0.17f;
  const float headY = belt - std::min(0.1f, E * 0.07f);
  const float headGlow = 1.3f * std::clamp(frame.night, 0.0f, 1.0f);
  for (float side : {-1.0f, 1.0f}) {
    const float x = xC + side * lampX;
    const size_t i = b.box({x - lampW / 2, headY - 0.07f, zF - 0.05f},
                           {x + lampW / 2, headY + 0.05f, zF + 0.01f}, kHeadLamp);
    b.at(i).emission = Vec3(1.0f, 0.95f, 0.8f) * headGlow;
    b.at(i).castsShadow = false;
    mk.headLights.push_back(i);
  }
  const float tailGlow = braking ? 1.6f : 0.12f + 0.4f * std::clamp(frame.night, 0.0f, 1.0f);
  for (float side : {-1.0f, 1.0f}) {
    const float x = xC + side * lampX;
    const size_t i = b.box({x - lampW / 2, headY - 0.08f, zR - 0.01f},
                           {x + lampW / 2, headY + 0.05f, zR + 0.05f}, kTailLamp);
    b.at(i).emission = Vec3(1.0f, 0.08f, 0.05f) * tailGlow;
    b.at(i).castsShadow = false;
    mk.tailLights.push_back(i);
  }

  // What tells the kinds apart.
  switch (shape) {
    case CarShape::Luxury:  // chrome grille and a chrome line along the waist
      b.box({xC - W * 0.16f, bumperTop + 0.02f, zF - 0.06f}, {xC + W * 0.16f, belt - 0.03f, zF + 0.01f},
            kChrome);
      b.box({x0 - 0.005f, belt - 0.05f, wzR + arch}, {x1 + 0.005f, belt - 0.02f, wzF - arch}, kChrome);
      break;
    case CarShape::Sports: {  // a rear wing on a stand
      const float wingY = belt + lid + std::min(0.2f, E * 0.14f);
      b.box({xC - W * 0.3f, belt + lid, zR + 0.12f}, {xC + W * 0.3f, wingY, zR + 0.2f}, kTrim);
      b.box({x0 + 0.05f, wingY, zR + 0.04f}, {x1 - 0.05f, wingY + 0.05f, zR + 0.4f}, paint);
      break;
    }
    case CarShape::Police: {  // door stripe and the light bar, flashing red and blue in turn
      b.box({x0 - 0.01f, belt - 0.2f, wzR + arch}, {x1 + 0.01f, belt - 0.07f, wzF - arch},
            Color{0.08f, 0.15f, 0.5f, 1});
      const float zb0 = along(0.42f), zb1 = along(0.5f);
      b.box({xC - W * 0.36f, roofTop, zb0}, {xC + W * 0.36f, roofTop + 0.03f, zb1}, kTrim);
      const bool redOn = std::fmod(frame.time * 2.5, 1.0) < 0.5;
      const Color lens[2] = {{0.85f, 0.08f, 0.08f, 1}, {0.1f, 0.2f, 0.95f, 1}};
      for (int k = 0; k < 2; ++k) {
        const float xa = k == 0 ? xC - W * 0.34f : xC + 0.02f, xb = k == 0 ? xC - 0.02f : xC + W * 0.34f;
        const size_t i = b.box({xa, roofTop + 0.03f, zb0 + 0.01f}, {xb, bodyTop, zb1 - 0.01f}, lens[k]);
        const bool on = (k == 0) == redOn;
        b.at(i).emission = Vec3(lens[k].r, lens[k].g, lens[k].b) * (on ? 2.2f : 0.05f);
        b.at(i).castsShadow = false;
        mk.beacons.push_back(i);
      }
      break;
    }
    case CarShape::Taxi: {  // the roof sign, lit at night
      const float zs = (zRearTop + zTopF) / 2;
      const size_t i = b.box({xC - W * 0.18f, roofTop, zs - 0.14f}, {xC + W * 0.18f, bodyTop, zs + 0.14f},
                             Color{0.98f, 0.9f, 0.55f, 1});
      b.at(i).emission = Vec3(1.0f, 0.85f, 0.4f) * (0.9f * std::clamp(frame.night, 0.0f, 1.0f));
      break;
    }
    case CarShape::Pickup: {  // an open bed behind the cab
      const float wallTop = belt + std::min(0.16f, E * 0.12f);
      b.box({x0 + 0.02f, belt, zR + bumper * 0.5f}, {x0 + 0.1f, wallTop, zRearBase}, paint);
      b.box({x1 - 0.1f, belt, zR + bumper * 0.5f}, {x1 - 0.02f, wallTop, zRearBase}, paint);
      b.box({x0 + 0.1f, belt, zR + bumper * 0.5f}, {x1 - 0.1f, wallTop, zR + bumper * 0.5f + 0.07f}, paint);
      b.box({x0 + 0.1f, belt - 0.02f, zR + bumper}, {x1 - 0.1f, belt + 0.01f, zRearBase}, shade(paint, 0.5f));
      break;
    }
    case CarShape::Van:  // sliding-door line
      b.box({x0 - 0.005f, bodyLow + 0.1f, along(0.5f)}, {x1 + 0.005f, roofTop - 0.1f, along(0.51f)}, kTrim);
      break;
    case CarShape::Saloon:
    case CarShape::Hatchback:
      break;
  }
  for (size_t i = first; i < out.size(); ++i) mk.body.push_back(i);

  // Wheels: tyre, rim and a spoke that shows them turning; the front pair steers.
  const float wheelXs[2] = {xC - wheelX, xC + wheelX};
  const float wheelZs[2] = {wzF, wzR};
  int n = 0;
  for (int axle = 0; axle < 2; ++axle)
    for (float x : wheelXs) {
      glm::mat4 hub = glm::translate(glm::mat4(1.0f), Vec3(x, wheelY, wheelZs[axle]));
      if (axle == 0) hub = glm::rotate(hub, m.steer, Vec3(0, 1, 0));
      hub = glm::rotate(hub, m.spin, Vec3(1, 0, 0));
      const glm::mat4 across = glm::rotate(glm::mat4(1.0f), kPi / 2, Vec3(0, 0, 1));  // axis along x
      mk.tyres[n] = b.add(Shape::Cylinder,
                          hub * across * glm::scale(glm::mat4(1.0f), Vec3(2 * r, tyreW / 2, 2 * r)), kTyre);
      mk.rims[n] =
          b.add(Shape::Cylinder,
                hub * across * glm::scale(glm::mat4(1.0f), Vec3(1.1f * r, tyreW / 2 + 0.01f, 1.1f * r)),
                shape == CarShape::Luxury ? kChrome : kRim);
      mk.spokes[n] = b.add(
          Shape::Box, hub * glm::scale(glm::mat4(1.0f), Vec3(tyreW + 0.03f, 1.0f * r, 0.18f * r)), kSpoke);
      ++n;
    }
  return true;
}

}  // namespace cr::look
