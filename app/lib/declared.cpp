/*
 * Finds script types and fields in the shared component registry, then reads or writes them
 * through the field's access object. Every lookup by name goes through type(). setStatic() joins
 * field() with a short-lived StaticCarrier, while object() and component() take a FieldInfo the
 * caller already holds.
 */
#include "app/lib/declared.h"

#include "app/lib/game_scripts.h"
#include "platform/scene.h"

namespace cr::declared {

const TypeInfo* type(std::string_view type) { return allComponents().find(type); }

const FieldInfo* field(std::string_view type, std::string_view name) {
  const TypeInfo* t = declared::type(type);
  return t ? t->field(name) : nullptr;
}

GameObject* object(const FieldInfo& f, Component& owner, size_t element) {
  if (f.kind != FieldKind::Ref && f.kind != FieldKind::RefArray) return nullptr;
  if (element >= f.access->count(owner)) return nullptr;
  // A null target makes both casts give null, so an unset reference falls through to nullptr.
  Handled* h = f.access->target(owner, element);
  if (auto* o = dynamic_cast<GameObject*>(h)) return o;
  if (auto* c = dynamic_cast<Component*>(h)) return &c->gameObject();
  return nullptr;
}

Component* component(const FieldInfo& f, Component& owner, size_t element) {
  if (f.kind != FieldKind::Ref && f.kind != FieldKind::RefArray) return nullptr;
  if (element >= f.access->count(owner)) return nullptr;
  return dynamic_cast<Component*>(f.access->target(owner, element));
}

// scene_ has to stay declared before carrier_: members initialise in declaration order, and
// carrier_ points into that scene.
StaticCarrier::StaticCarrier(Runtime& runtime)
    : scene_(std::make_unique<Scene>(runtime, "statics", -1)),
      carrier_(&scene_->createObject("statics").transform()) {}

// Defined here because the header only forward-declares Scene, which unique_ptr needs complete to
// delete.
StaticCarrier::~StaticCarrier() = default;

bool setStatic(Runtime& runtime, std::string_view type, std::string_view name, const Value& value,
               std::string& why) {
  const FieldInfo* f = field(type, name);
  if (!f || !f->isStatic()) {
    why = std::string(type) + "." + std::string(name) + " is no declared static";
    return false;
  }
  const StaticCarrier carrier(runtime);
  if (!f->access->set(carrier.get(), value)) {
    why = f->label + " does not take that kind of value";
    return false;
  }
  return true;
}

}  // namespace cr::declared
