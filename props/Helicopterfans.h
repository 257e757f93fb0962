#pragma once
// Helicopterfans: turns a helicopter rotor about its own up axis.

#include "platform/declare.h"

namespace cr {

class Helicopterfans final : public Component {
  CR_COMPONENT(Helicopterfans)

 public:
  float rotationalspeed = 100;  // degrees per second of scaled time

  /// One frame's turn: `rotationalspeed` x frame time about the up axis.
  void Helicopter();

  void update() override;

  static void describe(Declaration<Helicopterfans>& d);
};

}  // namespace cr
