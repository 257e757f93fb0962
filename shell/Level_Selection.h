#pragma once
// Level_Selection: the level buttons of the main menu. A button passes its zero-based level number;
// the number is kept for the gameplay scene in the static LevelNO (held in memory for the whole run,
// never stored), and the loading transition into "Gamplay" runs.

#include "platform/declare.h"

namespace cr {

class Level_Selection final : public Component {
  CR_COMPONENT(Level_Selection)

 public:
  /// The loading panel that covers the menu during the transition into the gameplay scene.
  Ref<GameObject> loding;

  /// The number of levels: LevelNO runs from 0 to kLevels - 1.
  static constexpr int kLevels = 10;
  /// The chosen level, 0 to 9 (level 1 is 0); 0 when the application starts.
  static inline int LevelNO = 0;

  /// Records `Level` in LevelNO and starts Level_Selected. A `Level` outside 0 to 9 logs one warning and
  /// changes nothing (no transition either).
  void SelectLevel(int Level);
  /// The loading transition with `loding` into "Gamplay". Not started.
  Sequence Level_Selected();

  static void describe(Declaration<Level_Selection>& d);
};

}  // namespace cr
