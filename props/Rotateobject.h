#pragma once
// Rotateobject: spins a prop about its own up axis at `speed`, from a random starting angle so that a
// row of identical props does not turn in step.

#include "platform/declare.h"

namespace cr {

class Rotateobject final : public Component {
  CR_COMPONENT(Rotateobject)

 public:
  float speed = 0;  // degrees per second of scaled time

  void start() override;
  void update() override;

  static void describe(Declaration<Rotateobject>& d);
};

}  // namespace cr
