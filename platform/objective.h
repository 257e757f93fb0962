#pragma once
// What the player should do next, as the scene data tells it: the window's HUD shows the text of the
// current objective and marks its place on the map. No script reads or writes it.
//
// Index: Objective (one step of a level) · gatherObjectives, currentObjective (choosing the goal)

#include <string>
#include <vector>

#include "platform/declare.h"
#include "platform/ref.h"

namespace cr {

class Scene;

// --- Objective -------------------------------------------------------------------------------------

/// One objective of a level, on the mission volume the player must reach (its object's position is the
/// place), or on any object for an objective without a place (`marker` false). It is open only while its
/// object is active in the hierarchy, the component is enabled and `doneWhenOn` (when set) is not on, so
/// the scripts' switching of volumes and props decides which objectives are open.
///
/// The level's goal is the open objective with the lowest `step`. A goal that needs the other way of
/// moving (driving where the player walks) is reached by way of an objective that `leadsTo` it, such as
/// the volume beside a car that the player walks into to get in; see currentObjective.
class Objective final : public Component {
  CR_COMPONENT(Objective)
 public:
  std::string text;     // one short sentence: what to do now
  std::string control;  // "car": only while driving; "foot": only on foot; empty: either
  int step = 0;         // its place in the level's order: lower steps come first
  bool marker = true;   // whether the object's position is a place to mark on the map
  std::string
      leadsTo;  // "car" or "foot": reaching it puts the player at the wheel or on foot; empty: neither
  Ref<GameObject> doneWhenOn;  // optional: an object the story switches on once this objective is met

  /// Whether the objective applies while the player drives (`driving`) or is on foot.
  bool fits(bool driving) const {
    return control.empty() || (driving ? control == "car" : control == "foot");
  }
  /// Open: enabled, on an object active in the hierarchy, and not yet met.
  bool open() const;
  /// Whether reaching it would hand the player the way of moving they already have (`driving` or not).
  bool alreadyThere(bool driving) const { return !leadsTo.empty() && (leadsTo == "car") == driving; }
  static void describe(Declaration<Objective>& d);
};

// --- gatherObjectives, currentObjective ------------------------------------------------------------

/// Every Objective of `scene`, open or not, in hierarchy order. Objectives do not come and go during
/// play, so a caller may keep the list for the scene's life.
std::vector<Ref<Objective>> gatherObjectives(const Scene& scene);

/// The current objective among `objectives` (in hierarchy order) for a player who drives (`driving`) or
/// walks. Objectives that are alreadyThere(driving) do not count. Of the open objectives with the lowest
/// step (the goal), the first that fits; when none fits,
/// the first open objective that fits and leads to a way of moving that the goal's first objective fits
/// (get into the car to drive to the goal); when there is none, the goal's first objective all the same.
/// nullptr when none is open. Entries whose component is gone are skipped.
const Objective* currentObjective(const std::vector<Ref<Objective>>& objectives, bool driving);

}  // namespace cr
