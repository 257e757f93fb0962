#pragma once
// zemradaplayer: the trigger script on the boss's car that the player drives in levels 5 and 6. Its
// volumes open the gangster-house, thief-house and Nathaliyan-house doors and call the level director
// for the level-5 and level-6 sequences. Leaving a volume does nothing.

#include "platform/declare.h"

namespace cr {

class zemradaplayer final : public Component {
  CR_COMPONENT(zemradaplayer)

 public:
  void onTriggerEnter(GameObject& other) override;

  static void describe(Declaration<zemradaplayer>& d);
};

}  // namespace cr
