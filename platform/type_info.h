#pragma once
// What a component class's declaration (platform/declare.h) produces: its fields and operations by name,
// with type-erased access to them. The engine's scene loader and scene check and the tools read it;
// scripts only write declarations.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/object.h"

namespace cr {

struct EngineAccess;

/// A plain field value as scene files, the check and playtests see it.
using Value = std::variant<std::monostate, bool, int, float, std::string, Vec3, Color>;

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vector3,
  ColorRGBA,
  StringArray,
  FloatArray,
  Ref,
  RefArray,
  Other
};

/// What the scene data must do with a field.
enum FieldFlags : unsigned {
  kOptional = 0,        // scene data may set it; nothing requires it
  kRequired = 1u << 0,  // a reference the scene data must fill
  kPerLevel = 1u << 1,  // an array of one entry per level, as many as FieldInfo::levels (implies kRequired)
  kStatic = 1u << 2,    // a static of the class, not of an instance
  kPrivate = 1u << 3,   // internal state: readable by playtests, not required
};

/// Type-erased access to one field of one component class: what the tools (playtests, the scene dump,
/// the autopilot) read and write by name. For a static field (kStatic) the component argument is not
/// used: any component may be passed. The scene loader's and the test fixture's side of it is private,
/// reached through EngineAccess (engine/engine_access.h).
class FieldAccess {
 public:
  virtual ~FieldAccess() = default;
  virtual Value get(Component& c) const = 0;
  /// Sets a plain value; returns false when the value's type does not fit the field.
  virtual bool set(Component& c, const Value& v) const = 0;
  // References (Ref: element 0 only; RefArray: any element).
  virtual size_t count(Component& c) const = 0;
  virtual Handled* target(Component& c, size_t element) const = 0;
  virtual bool assigned(Component& c, size_t element) const = 0;
  // Arrays of plain values.
  virtual std::vector<Value> getArray(Component& c) const = 0;
  virtual bool setArray(Component& c, const std::vector<Value>& v) const = 0;

 private:
  friend struct EngineAccess;
  virtual void resize(Component& c, size_t n) const = 0;
  /// Points element `element` at `object` (or at its first component of the field's type).
  /// Returns false when the object has no component of that type.
  virtual bool assign(Component& c, size_t element, GameObject* object) const = 0;
  /// Fills a reference field with new objects of `scene` named after the field (arrays: `n` entries),
  /// each carrying a component of the field's type where it names one. Used by the test fixture.
  virtual void fillFresh(Component& c, Scene& scene, const std::string& fieldName, size_t n) const = 0;
  virtual void bindName(Component& c, const char* label) const = 0;
};

struct FieldInfo {
  std::string name;
  std::string label;  // "Class.field", the name error lines use
  FieldKind kind = FieldKind::Other;
  std::string targetType;  // Ref fields: "GameObject" or the component class name
  unsigned flags = kOptional;
  size_t levels = 0;  // kPerLevel: the number of levels, the entries the scene data must give
  std::shared_ptr<const FieldAccess> access;

  bool required() const { return flags & (kRequired | kPerLevel); }
  bool isStatic() const { return flags & kStatic; }
};

enum class ArgKind { None, Int, Float, Bool, String };

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  bool startsSequence = false;  // a sequence maker: invoking it starts the sequence on the component
  std::function<void(Component&, const Value&)> invoke;
};

/// Animator states a script plays on an object it reaches through a field; the scene check verifies
/// that the object's animator has them. `field` is a field of this class, "Class.field" for a field of
/// another script of the scene, or empty for the script's own object.
struct PlayedStates {
  std::string field;
  std::vector<std::string> states;
};

/// A component a script needs on the object behind one of its fields (a door's Animator, a car's
/// RigidBody); `field` is written as for PlayedStates.
struct NeededComponent {
  std::string field;
  std::string component;
};

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<PlayedStates> played;
  /// Tags of other objects this script reacts to (trigger and collision events).
  std::vector<std::string> reactsTo;
  /// Tags the engine gives to objects it makes at run time for a component of this class.
  std::vector<std::string> makesTags;
  std::vector<NeededComponent> needs;
  std::function<Component&(GameObject&)> create;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
};

}  // namespace cr
