#pragma once
// Rotationscript: turns a part about its own left axis (the negative X axis).

#include "platform/declare.h"

namespace cr {

class Rotationscript final : public Component {
  CR_COMPONENT(Rotationscript)

 public:
  float rotationvalue = 0;  // degrees per second of scaled time

  /// One frame's turn: `rotationvalue` x frame time about the left axis.
  void rotationalaetting();

  void update() override;

  static void describe(Declaration<Rotationscript>& d);
};

}  // namespace cr
