#pragma once
// One declaration per component class: its fields (in declaration order, private ones included) and its
// public operations, listed once in `static void describe(cr::Declaration<T>& d)`. From that list the
// scene loader fills fields and binds operations, the scene check knows the contracts, the playtest
// runner reaches fields and operations, and every Ref field learns its "Class.field" label.
//
//   static void describe(cr::Declaration<Splash>& d) {
//     d.field("Loading", &Splash::Loading);        // a reference the scene must fill
//     d.sequence("splashy", &Splash::splashy);
//   }

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/object.h"

namespace cr {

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
  kPerLevel = 1u << 1,  // an array that must hold ten entries, one per level (implies kRequired)
  kStatic = 1u << 2,    // a static of the class, not of an instance
  kPrivate = 1u << 3,   // internal state: readable by playtests, not required
};

/// Type-erased access to one field of one component class. For a static field (kStatic) the component
/// argument is not used: any component may be passed.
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
  virtual void resize(Component& c, size_t n) const = 0;
  /// Points element `element` at `object` (or at its first component of the field's type).
  /// Returns false when the object has no component of that type.
  virtual bool assign(Component& c, size_t element, GameObject* object) const = 0;
  // Arrays of plain values.
  virtual std::vector<Value> getArray(Component& c) const = 0;
  virtual bool setArray(Component& c, const std::vector<Value>& v) const = 0;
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

template <class C>
class Declaration;

template <class C>
TypeInfo buildTypeInfo(std::string_view name);

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsRefArray : std::false_type {};
template <class T>
struct IsRefArray<RefArray<T>> : std::true_type {
  using Target = T;
};

template <class T>
std::string targetTypeName() {
  if constexpr (std::is_same_v<T, GameObject>)
    return "GameObject";
  else
    return std::string(T::kTypeName);
}

template <class T>
constexpr FieldKind plainKind() {
  if constexpr (std::is_same_v<T, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_same_v<T, int>)
    return FieldKind::Int;
  else if constexpr (std::is_same_v<T, float>)
    return FieldKind::Float;
  else if constexpr (std::is_same_v<T, std::string>)
    return FieldKind::String;
  else if constexpr (std::is_same_v<T, Vec3>)
    return FieldKind::Vector3;
  else if constexpr (std::is_same_v<T, Color>)
    return FieldKind::ColorRGBA;
  else if constexpr (std::is_same_v<T, std::vector<std::string>>)
    return FieldKind::StringArray;
  else if constexpr (std::is_same_v<T, std::vector<float>>)
    return FieldKind::FloatArray;
  else if constexpr (IsRef<T>::value)
    return FieldKind::Ref;
  else if constexpr (IsRefArray<T>::value)
    return FieldKind::RefArray;
  else
    return FieldKind::Other;
}

/// Converts a Value to a field of type T; ints widen to floats, nothing else converts.
template <class T>
bool fromValue(const Value& v, T& out) {
  if (const T* p = std::get_if<T>(&v)) {
    out = *p;
    return true;
  }
  if constexpr (std::is_same_v<T, float>) {
    if (const int* i = std::get_if<int>(&v)) {
      out = static_cast<float>(*i);
      return true;
    }
  }
  return false;
}

GameObject& createFreshObject(Scene& scene, const std::string& name);

template <class T>
T* resolveTarget(GameObject* object) {
  if (!object) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>)
    return object;
  else if constexpr (std::is_same_v<T, Transform>)
    return &object->transform();
  else
    return object->getComponent<T>();
}

template <class T>
T& freshTarget(Scene& scene, const std::string& name) {
  GameObject& o = createFreshObject(scene, name);
  if constexpr (std::is_same_v<T, GameObject>)
    return o;
  else if constexpr (std::is_same_v<T, Transform>)
    return o.transform();
  else
    return o.addComponent<T>();
}

/// Reaches the field through `get(c)`, which returns a reference to it (member or static).
template <class C, class F, class Getter>
class FieldAccessImpl final : public FieldAccess {
 public:
  explicit FieldAccessImpl(Getter g) : get_(g) {}
  F& ref(Component& c) const {
    if constexpr (std::is_invocable_v<Getter, Component&>)
      return get_(c);  // a static: the component is not used
    else
      return get_(static_cast<C&>(c));
  }

  Value get(Component& c) const override {
    if constexpr (std::is_constructible_v<Value, F> && !IsRef<F>::value && !IsRefArray<F>::value &&
                  !std::is_same_v<F, std::vector<std::string>> && !std::is_same_v<F, std::vector<float>>)
      return Value(ref(c));
    else
      return Value();
  }
  bool set(Component& c, const Value& v) const override {
    if constexpr (plainKind<F>() <= FieldKind::ColorRGBA)
      return fromValue(v, ref(c));
    else
      return false;
  }
  size_t count(Component& c) const override {
    if constexpr (IsRef<F>::value)
      return 1;
    else if constexpr (IsRefArray<F>::value)
      return ref(c).size();
    else
      return 0;
  }
  Handled* target(Component& c, size_t e) const override {
    if constexpr (IsRef<F>::value)
      return e == 0 ? ref(c).get() : nullptr;
    else if constexpr (IsRefArray<F>::value)
      return ref(c)[e].get();
    else
      return nullptr;
  }
  bool assigned(Component& c, size_t e) const override {
    if constexpr (IsRef<F>::value)
      return e == 0 && ref(c).alive();
    else if constexpr (IsRefArray<F>::value)
      return ref(c)[e].alive();
    else
      return false;
  }
  void resize(Component& c, size_t n) const override {
    if constexpr (IsRefArray<F>::value)
      ref(c).resize(n);
    else
      (void)c, (void)n;
  }
  bool assign(Component& c, size_t e, GameObject* object) const override {
    if constexpr (IsRef<F>::value || IsRefArray<F>::value) {
      using T = typename std::conditional_t<IsRef<F>::value, IsRef<F>, IsRefArray<F>>::Target;
      T* t = resolveTarget<T>(object);
      if (object && !t) return false;
      if constexpr (IsRef<F>::value)
        ref(c) = t;
      else
        ref(c).set(e, Ref<T>(t));
      return true;
    } else {
      (void)c, (void)e, (void)object;
      return false;
    }
  }
  std::vector<Value> getArray(Component& c) const override {
    std::vector<Value> out;
    if constexpr (std::is_same_v<F, std::vector<std::string>> || std::is_same_v<F, std::vector<float>>)
      for (const auto& x : ref(c)) out.emplace_back(x);
    else
      (void)c;
    return out;
  }
  bool setArray(Component& c, const std::vector<Value>& v) const override {
    if constexpr (std::is_same_v<F, std::vector<std::string>> || std::is_same_v<F, std::vector<float>>) {
      F next;
      for (const auto& x : v) {
        typename F::value_type item{};
        if (!fromValue(x, item)) return false;
        next.push_back(item);
      }
      ref(c) = std::move(next);
      return true;
    } else {
      (void)c, (void)v;
      return false;
    }
  }
  void fillFresh(Component& c, Scene& scene, const std::string& name, size_t n) const override {
    if constexpr (IsRef<F>::value) {
      using T = typename IsRef<F>::Target;
      if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform> || !std::is_abstract_v<T>)
        ref(c) = &freshTarget<T>(scene, name);
    } else if constexpr (IsRefArray<F>::value) {
      using T = typename IsRefArray<F>::Target;
      if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform> || !std::is_abstract_v<T>) {
        ref(c).clear();
        for (size_t i = 0; i < n; ++i)
          ref(c).push_back(Ref<T>(&freshTarget<T>(scene, name + "[" + std::to_string(i) + "]")));
      }
    } else {
      (void)c, (void)scene, (void)name, (void)n;
    }
  }
  void bindName(Component& c, const char* label) const override {
    if constexpr (IsRef<F>::value || IsRefArray<F>::value)
      ref(c).setName(label);
    else
      (void)c, (void)label;
  }

 private:
  Getter get_;
};

template <class C, class A>
void invokeWith(C& c, void (C::*fn)(A), const Value& v) {
  using Arg = std::decay_t<A>;
  Arg a{};
  fromValue(v, a);
  (c.*fn)(a);
}

template <class A>
constexpr ArgKind argKind() {
  using Arg = std::decay_t<A>;
  if constexpr (std::is_same_v<Arg, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<Arg, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<Arg, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<Arg, std::string>)
    return ArgKind::String;
  else
    static_assert(sizeof(Arg) == 0, "operations take no argument or one int, float, bool or string");
}

}  // namespace detail

template <class C>
class Declaration {
 public:
  explicit Declaration(TypeInfo& info) : info_(info) {}

  /// A member field. Ref and RefArray fields are required unless flagged kOptional explicitly through
  /// `optional()`; plain fields are optional settings.
  template <class F, class B, class = std::enable_if_t<std::is_base_of_v<B, C>>>
  Declaration& field(std::string_view name, F B::*member, unsigned flags = kDefault) {
    auto getter = [member](C& c) -> F& { return c.*member; };
    add<F>(name, getter, resolveFlags<F>(flags));
    return *this;
  }
  /// A field the scene data may leave empty (for example a reference that no operation uses).
  template <class F, class B>
  Declaration& optional(std::string_view name, F B::*member) {
    return field(name, member, kOptional);
  }
  /// Internal state: readable and settable by playtests, never required.
  template <class F, class B>
  Declaration& privateField(std::string_view name, F B::*member) {
    return field(name, member, kPrivate);
  }
  /// An array of ten references, one per level.
  template <class F, class B>
  Declaration& perLevel(std::string_view name, F B::*member) {
    return field(name, member, kPerLevel | kRequired);
  }
  /// A static of the class.
  template <class F>
  Declaration& staticField(std::string_view name, F* variable) {
    auto getter = [variable](Component&) -> F& { return *variable; };
    add<F>(name, getter, kStatic);
    return *this;
  }

  /// A public operation with no argument or one int, float, bool or string.
  Declaration& op(std::string_view name, void (C::*fn)()) {
    info_.ops.push_back({std::string(name), ArgKind::None, false,
                         [fn](Component& c, const Value&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  template <class A>
  Declaration& op(std::string_view name, void (C::*fn)(A)) {
    info_.ops.push_back({std::string(name), detail::argKind<A>(), false, [fn](Component& c, const Value& v) {
                           detail::invokeWith(static_cast<C&>(c), fn, v);
                         }});
    return *this;
  }
  /// A sequence maker; invoking it by name starts the new sequence on the component.
  Declaration& sequence(std::string_view name, Sequence (C::*fn)()) {
    info_.ops.push_back({std::string(name), ArgKind::None, true,
                         [fn](Component& c, const Value&) { c.startSequence((static_cast<C&>(c).*fn)()); }});
    return *this;
  }
  /// Animator states this class plays on the object behind `field` (see PlayedStates). Plays nothing
  /// when `states` is empty.
  Declaration& plays(std::string_view field, std::vector<std::string> states) {
    if (states.empty()) return *this;
    for (PlayedStates& p : info_.played)
      if (p.field == field) {
        for (std::string& s : states)
          if (std::find(p.states.begin(), p.states.end(), s) == p.states.end())
            p.states.push_back(std::move(s));
        return *this;
      }
    info_.played.push_back({std::string(field), std::move(states)});
    return *this;
  }
  /// A tag of another object that this class's event handlers compare (each tag listed once).
  Declaration& reactsTo(std::string_view tag) {
    if (std::find(info_.reactsTo.begin(), info_.reactsTo.end(), tag) == info_.reactsTo.end())
      info_.reactsTo.emplace_back(tag);
    return *this;
  }
  /// A tag that objects the engine makes at run time for this component carry.
  Declaration& makesTag(std::string_view tag) {
    info_.makesTags.emplace_back(tag);
    return *this;
  }
  /// A component that the object behind `field` must carry (see NeededComponent).
  Declaration& needs(std::string_view field, std::string_view component) {
    for (const NeededComponent& n : info_.needs)
      if (n.field == field && n.component == component) return *this;
    info_.needs.push_back({std::string(field), std::string(component)});
    return *this;
  }

 private:
  static constexpr unsigned kDefault = ~0u;
  template <class F>
  static unsigned resolveFlags(unsigned flags) {
    if (flags != kDefault) return flags;
    return (detail::IsRef<F>::value || detail::IsRefArray<F>::value) ? kRequired : kOptional;
  }
  template <class F, class G>
  void add(std::string_view name, G getter, unsigned flags) {
    FieldInfo f;
    f.name = std::string(name);
    f.label = info_.name + "." + f.name;
    f.kind = detail::plainKind<F>();
    if constexpr (detail::IsRef<F>::value)
      f.targetType = detail::targetTypeName<typename detail::IsRef<F>::Target>();
    else if constexpr (detail::IsRefArray<F>::value)
      f.targetType = detail::targetTypeName<typename detail::IsRefArray<F>::Target>();
    f.flags = flags;
    f.access = std::make_shared<detail::FieldAccessImpl<C, F, G>>(getter);
    info_.fields.push_back(std::move(f));
  }
  TypeInfo& info_;
};

template <class C>
TypeInfo buildTypeInfo(std::string_view name) {
  TypeInfo info;
  info.name = std::string(name);
  Declaration<C> d(info);
  C::describe(d);
  if constexpr (!std::is_abstract_v<C>)
    info.create = [](GameObject& o) -> Component& { return o.addComponent<C>(); };
  return info;
}

}  // namespace cr
