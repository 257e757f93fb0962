#pragma once
// The engine's side of the component lifecycle (see platform/object.h for the order it keeps).

#include <string_view>

#include "platform/object.h"

namespace cr::detail {

struct Lifecycle {
  /// `object` has just become active in the hierarchy: awake/onEnable on it, then its active children.
  static void activate(GameObject& object);
  /// `object` has just stopped being active in the hierarchy: onDisable and sequences ended on it,
  /// then on its children that were active.
  static void deactivate(GameObject& object);
  /// Recomputes `object`'s active-in-hierarchy state from its parent and runs the hooks if it changed.
  static void refresh(GameObject& object);
  static void enable(Component& c);
  static void disable(Component& c);
  static void queueStart(Component& c);
  /// Runs `hook` on `c`, turning an escaping exception into one logged error line.
  template <class F>
  static void guarded(Component& c, std::string_view hook, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      report(c, hook, e.what());
    }
  }
  static void report(Component& c, std::string_view hook, std::string_view what);
};

}  // namespace cr::detail
