#pragma once
// SceneLoad: the script of the start-up scene. When the scene starts it loads the scene at position 1
// of the build's scene list (the splash).

#include "platform/declare.h"

namespace cr {

class SceneLoad final : public Component {
  CR_COMPONENT(SceneLoad)

 public:
  /// Position in the build's scene list of the scene that follows the start-up scene.
  static constexpr int kNextScene = 1;

  void start() override;

  static void describe(Declaration<SceneLoad>& d);
};

}  // namespace cr
