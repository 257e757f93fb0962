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
//
// What a declaration produces (TypeInfo, FieldInfo, FieldAccess) is in platform/type_info.h.
//
// Index: Declaration<C> (fields: field, optional, privateField, perLevel, staticField; operations: op,
// sequence; contracts: plays, reactsTo, makesTag, needs) · buildTypeInfo

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/detail/declare_impl.h"
#include "platform/type_info.h"

namespace cr {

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
  /// An array of references, one per level: the scene data must give it `levels` entries.
  template <class F, class B>
  Declaration& perLevel(std::string_view name, F B::*member, size_t levels) {
    field(name, member, kPerLevel | kRequired);
    info_.fields.back().levels = levels;
    return *this;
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
