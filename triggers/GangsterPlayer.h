#pragma once
// GangsterPlayer: the trigger script on the hero on foot. Its volumes open the pub and house doors, call
// the level director for the pub, waiter, level-4 ending and level-8 house sequences, and show the
// Zemrada door control and the dance button exactly while the hero stands inside their volumes.

#include "platform/declare.h"

namespace cr {

class GangsterPlayer final : public Component {
  CR_COMPONENT(GangsterPlayer)

 public:
  void onTriggerEnter(GameObject& other) override;
  void onTriggerExit(GameObject& other) override;

  static void describe(Declaration<GangsterPlayer>& d);
};

}  // namespace cr
