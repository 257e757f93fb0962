#pragma once
// MainGate: a trigger volume at the house gate that opens the house door whenever the player walks in.
// Leaving does not close it.

#include "platform/declare.h"

namespace cr {

class MainGate final : public Component {
  CR_COMPONENT(MainGate)

 public:
  void onTriggerEnter(GameObject& other) override;

  static void describe(Declaration<MainGate>& d);
};

}  // namespace cr
