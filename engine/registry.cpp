/*
 * Maps component type names to their type information and fills that table with the engine's
 * built-in classes; a new registry is empty, so registration comes before lookup.
 */
#include "engine/registry.h"

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/cutscene.h"
#include "platform/objective.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace cr {

// The map's transparent std::less<> compares the string_view directly, so no temporary string is
// built.
const TypeInfo* ComponentRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

// Comes out sorted by name, the map's order, whatever the order of registration.
std::vector<const TypeInfo*> ComponentRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : types_) out.push_back(info);
  return out;
}

// Order is free here, as entries are keyed by name; a repeated name replaces the earlier entry. A
// component class left out stays unknown to find() unless added elsewhere.
void registerEngineComponents(ComponentRegistry& r) {
  r.add<AudioSource>();
  r.add<Animator>();
  r.add<UIText>();
  r.add<Image>();
  r.add<Slider>();
  r.add<Button>();
  r.add<InputField>();
  r.add<UIElement>();
  r.add<Renderer>();
  r.add<RigidBody>();
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<CapsuleCollider>();
  r.add<VehicleController>();
  r.add<CharacterController>();
  r.add<TrafficSystem>();
  r.add<PursuitDriver>();
  r.add<RoadLane>();
  r.add<FollowCamera>();
  r.add<CameraPath>();
  r.add<Captions>();
  r.add<PathFollower>();
  r.add<Objective>();
}

}  // namespace cr
