#pragma once
// The game scripts' fields reached by name through their declarations, the way the scene loader, the
// scene check and playtests reach them: for app code that must not include a script's header.

#include <memory>
#include <string>
#include <string_view>

#include "platform/declare.h"

namespace cr {
class Runtime;
class Scene;
}  // namespace cr

namespace cr::declared {

/// The declaration of the script class `type`; nullptr when no such class is declared.
const TypeInfo* type(std::string_view type);
/// The declared field `name` of the script class `type`; nullptr when either is not declared.
const FieldInfo* field(std::string_view type, std::string_view name);

/// What element `element` of the reference field `f` of `owner` points at now: the object itself, or
/// the object of a component. nullptr when it is absent or `f` holds no references. For a static field
/// `owner` is not used (any component will do).
GameObject* object(const FieldInfo& f, Component& owner, size_t element = 0);
/// The component element `element` of the reference field `f` of `owner` points at now; nullptr when
/// it is absent or no component. For a static field `owner` is not used.
Component* component(const FieldInfo& f, Component& owner, size_t element = 0);

/// A component to hand the access of a static field, which does not use it: the transform of the one
/// object of a scene of its own, which no engine runs (playtests reach statics the same way).
class StaticCarrier {
 public:
  explicit StaticCarrier(Runtime& runtime);
  ~StaticCarrier();
  StaticCarrier(const StaticCarrier&) = delete;
  StaticCarrier& operator=(const StaticCarrier&) = delete;
  Component& get() const { return *carrier_; }

 private:
  std::unique_ptr<Scene> scene_;
  Component* carrier_;
};

/// Sets the plain static `name` of the script class `type` to `value` (the shell's chosen level, for
/// one). False with `why` when the class, the static or the value's type does not fit.
bool setStatic(Runtime& runtime, std::string_view type, std::string_view name, const Value& value,
               std::string& why);

}  // namespace cr::declared
