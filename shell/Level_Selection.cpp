#include "shell/Level_Selection.h"

#include "shell/loading_transition.h"

namespace cr {

void Level_Selection::describe(Declaration<Level_Selection>& d) {
  d.field("loding", &Level_Selection::loding)
      .staticField("LevelNO", &Level_Selection::LevelNO)
      .op("SelectLevel", &Level_Selection::SelectLevel)
      .sequence("Level_Selected", &Level_Selection::Level_Selected);
}

void Level_Selection::SelectLevel(int Level) {
  LevelNO = Level;
  startSequence(Level_Selected());
}

Sequence Level_Selection::Level_Selected() { return loadingTransition(*this, loding, "Gamplay"); }

}  // namespace cr
