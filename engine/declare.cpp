/*
 * Finds a type's declared fields and operations by exact name, with null for no match, and hands
 * the creation of new objects to the scene.
 */
#include "platform/declare.h"

#include "platform/scene.h"

namespace cr {

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const OpInfo& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

namespace detail {
GameObject& createFreshObject(Scene& scene, const std::string& name) { return scene.createObject(name); }
}  // namespace detail

}  // namespace cr
