#include "shell/Level_Selection.h"

#include <string>

#include "platform/log.h"
#include "shell/loading_transition.h"

namespace cr {

void Level_Selection::describe(Declaration<Level_Selection>& d) {
  d.field("loding", &Level_Selection::loding)
      .staticField("LevelNO", &Level_Selection::LevelNO)
      .op("SelectLevel", &Level_Selection::SelectLevel)
      .sequence("Level_Selected", &Level_Selection::Level_Selected);
}

void Level_Selection::SelectLevel(int Level) {
  // LevelNO indexes the per-level arrays of the gameplay scene: a number from outside that range (a
  // scene's button argument, a test's call) selects nothing, so no later arithmetic on it can overflow.
  if (Level < 0 || Level >= kLevels) {
    log().warning("Level_Selection.SelectLevel: no level " + std::to_string(Level) + " (levels are 0 to " +
                  std::to_string(kLevels - 1) + "); nothing selected");
    return;
  }
  LevelNO = Level;
  startSequence(Level_Selected());
}

Sequence Level_Selection::Level_Selected() { return loadingTransition(*this, loding, "Gamplay"); }

}  // namespace cr
