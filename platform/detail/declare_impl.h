/*
 * Picks, at compile time, how a field of type F is reached at run time: Declaration's add() takes
 * the kind from plainKind and stores one FieldAccessImpl per field, whose overrides choose their
 * branch with if constexpr. Single values pass through fromValue, string and float arrays through
 * getArray and setArray. References are bound to an existing object through resolveTarget or to a
 * newly made one through freshTarget. A call that does not suit the field's type gives false,
 * null, zero or an empty result instead of an error. Operation arguments convert through the same
 * fromValue, by way of invokeWith.
 */
#pragma once
// The machinery behind Declaration<C> (platform/declare.h): how a member or static of type F becomes a
// FieldAccess, and how an operation's argument is read from a Value. Scripts never name it; it lives in a
// header because every declaration instantiates it.

#include <string>
#include <type_traits>

#include "platform/type_info.h"

namespace cr {

namespace detail {

// Only the matching specialization has Target, so code must test value, or select the right trait,
// before it names Target.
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
  // GameObject is not a component and has no kTypeName, so its name is spelled out here.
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
  // T must be one of the types Value can hold, or this does not compile. On a mismatch `out` keeps
  // its old value: an int 3 fills a float as 3.0, but a float 2.5 given to an int field returns
  // false.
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

// Null means either no object or an object without a T; assign() tells the two apart by testing
// the object again.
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
  // Every object is created with its transform, so only other component types are added.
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
    // staticField's getter accepts any Component, while a member getter needs a C and so takes the
    // cast below. That cast is unchecked: `c` must really be a C.
    if constexpr (std::is_invocable_v<Getter, Component&>)
      return get_(c);  // a static: the component is not used
    else
      return get_(static_cast<C&>(c));
  }

  Value get(Component& c) const override {
    // References and arrays yield a default Value here; array contents are read through getArray()
    // and references through target().
    if constexpr (std::is_constructible_v<Value, F> && !IsRef<F>::value && !IsRefArray<F>::value &&
                  !std::is_same_v<F, std::vector<std::string>> && !std::is_same_v<F, std::vector<float>>)
      return Value(ref(c));
    else
      return Value();
  }
  bool set(Component& c, const Value& v) const override {
    // Relies on the order of FieldKind: every kind up to ColorRGBA must be a single value that
    // fromValue can handle.
    if constexpr (plainKind<F>() <= FieldKind::ColorRGBA)
      return fromValue(v, ref(c));
    else
      return false;
  }
  // Counts slots, not filled ones: a single reference gives 1 even while it is empty.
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
  // The loader's and the fixture's side (private in FieldAccess).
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
      // An object lacking the wanted component is refused before anything is written, so the old
      // reference stays. A null object passes this test and clears the slot.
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
      // Built aside so that a bad element leaves the field untouched: for floats, {1, 2.5, "x"}
      // fails at the third element and the old array remains.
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
      // An abstract component type cannot be constructed, so such a reference is left as it was.
      if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform> || !std::is_abstract_v<T>)
        ref(c) = &freshTarget<T>(scene, name);
    } else if constexpr (IsRefArray<F>::value) {
      using T = typename IsRefArray<F>::Target;
      if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Transform> || !std::is_abstract_v<T>) {
        // Old entries are dropped first, so the array ends with exactly `n`; with n = 2 and the
        // name "doors" the new objects are "doors[0]" and "doors[1]".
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
  // Starts at zero, false or empty and stays so when the value does not convert; the operation
  // still runs.
  Arg a{};
  fromValue(v, a);
  (c.*fn)(a);
}

template <class A>
constexpr ArgKind argKind() {
  using Arg = std::decay_t<A>;
  // Decay removes const and reference, so an operation taking const std::string& counts as String.
  // The static_assert depends on Arg, so it fires only when an unsupported type is used.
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

}  // namespace cr
