#pragma once
// Splash: the script of the splash scene. When the scene starts it runs the loading transition into
// the main menu with its loading panel.

#include "platform/declare.h"

namespace cr {

class Splash final : public Component {
  CR_COMPONENT(Splash)

 public:
  /// The loading panel shown during the transition into the main menu.
  Ref<GameObject> Loading;

  void start() override;
  /// The loading transition with `Loading` into "MainMenu". Not started.
  Sequence splashy();

  static void describe(Declaration<Splash>& d);
};

}  // namespace cr
