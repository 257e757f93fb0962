#pragma once
// What the player should do next, as the scene data tells it: the window's HUD shows the text of the
// current objective and marks its place on the map. No script reads or writes it.

#include <string>

#include "platform/declare.h"

namespace cr {

/// One objective of a level, on the mission volume the player must reach (its object's position is the
/// place), or on any object for an objective without a place (`marker` false). It counts only while its
/// object is active in the hierarchy and the component is enabled, so the scripts' switching of volumes
/// decides which objectives are open.
///
/// The current objective is the open one that fits what the player controls, with the lowest `step`;
/// among equal steps, the first in hierarchy order.
class Objective final : public Component {
  CR_COMPONENT(Objective)
 public:
  std::string text;     // one short sentence: what to do now
  std::string control;  // "car": only while driving; "foot": only on foot; empty: either
  int step = 0;         // its place in the level's order: lower steps come first
  bool marker = true;   // whether the object's position is a place to mark on the map

  /// Whether the objective applies while the player drives (`driving`) or is on foot.
  bool fits(bool driving) const {
    return control.empty() || (driving ? control == "car" : control == "foot");
  }
  static void describe(Declaration<Objective>& d);
};

}  // namespace cr
