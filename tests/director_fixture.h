#pragma once
// A gameplay scene built in code around one level director: every reference filled with a fresh object
// named after its field, every referenced scene object switched off (as the shipped scene keeps them),
// cars with a rigid body and a vehicle controller, and the villa door's animator. The chosen level is
// set before the scene starts and put back to 0 afterwards.

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "director/Gamplay.h"
#include "platform/animator.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"

namespace cr::testing {

/// A field reference as the step tables write it, "Car" or "WalkingPeoples[3]": the field's name and
/// the element (0 for a single reference).
inline std::pair<std::string, size_t> fieldAndElement(std::string_view ref) {
  std::string name(ref);
  size_t element = 0;
  if (const size_t open = name.find('['); open != std::string::npos) {
    element = std::stoul(name.substr(open + 1));
    name.resize(open);
  }
  return {name, element};
}

class DirectorScene {
 public:
  explicit DirectorScene(int level) : g(f.add<Gamplay>("Director")) {
    Level_Selection::LevelNO = level;
    f.fillReferences(g);
    for (const char* car : {"Car", "Zemrada", "quenzarcar"}) {
      obj(car).addComponent<RigidBody>();
      obj(car).addComponent<VehicleController>();
    }
    obj("VillaHouseDoor").addComponent<Animator>().addLayer("Base", {"Idle", "GangsterHousedoorclose"});
    for (const FieldInfo& fi : g.type().fields) {
      if (fi.targetType != "GameObject") continue;
      for (size_t e = 0; e < fi.access->count(g); ++e)
        if (auto* o = dynamic_cast<GameObject*>(fi.access->target(g, e))) o->setActive(false);
    }
    // Scene loads land in an empty scene of the requested name.
    f.engine.setSceneSource([](const std::string&) -> std::optional<SceneSource> {
      return SceneSource([](Scene&, std::string&) { return true; });
    });
  }
  ~DirectorScene() { Level_Selection::LevelNO = 0; }
  DirectorScene(const DirectorScene&) = delete;
  DirectorScene& operator=(const DirectorScene&) = delete;

  /// The object behind a field: "Car", "WalkingPeoples[3]"; a component field gives its object.
  GameObject& obj(std::string_view ref) {
    const auto [name, element] = fieldAndElement(ref);
    const FieldInfo* fi = g.type().field(name);
    if (!fi) throw std::invalid_argument("no field " + name);
    Handled* h = fi->access->target(g, element);
    if (auto* o = dynamic_cast<GameObject*>(h)) return *o;
    if (auto* c = dynamic_cast<Component*>(h)) return c->gameObject();
    throw std::invalid_argument("field " + std::string(ref) + " is empty");
  }
  bool on(std::string_view ref) { return obj(ref).activeSelf(); }
  RigidBody& body(std::string_view car) { return *obj(car).getComponent<RigidBody>(); }
  VehicleController& vehicle(std::string_view car) { return *obj(car).getComponent<VehicleController>(); }
  /// Puts a marker (a Transform field, or an entry of a marker array) at a position and a yaw.
  void putMarker(std::string_view ref, Vec3 position, float yawDegrees) {
    Transform& t = obj(ref).transform();
    t.setPosition(position);
    t.setRotation(angleAxis(yawDegrees, kUp));
  }

  float timeScale() { return f.engine.time().timeScale(); }
  AdSimulator& ads() { return f.engine.adSimulator(); }
  std::string sceneName() { return f.engine.current()->name(); }

  ScriptFixture f;
  Gamplay& g;
};

inline bool near(Vec3 a, Vec3 b, float tolerance = 1e-4f) { return distance(a, b) <= tolerance; }
inline bool near(Quat a, Quat b, float tolerance = 1e-4f) {
  return std::abs(std::abs(glm::dot(a, b)) - 1.0f) <= tolerance;
}

}  // namespace cr::testing
