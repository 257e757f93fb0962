#pragma once
// CarWheelModel: rolls the wheels of a parked or decorative car model. The wheels are the object's first
// four children; each turns about its own right axis. Further children stay still, and a model with
// fewer than four children turns the ones it has.

#include "platform/declare.h"

namespace cr {

class CarWheelModel final : public Component {
  CR_COMPONENT(CarWheelModel)

 public:
  static constexpr size_t kWheels = 4;

  float Wheelrotation = 360;  // degrees per second of scaled time

  /// One frame's turn of each wheel: `Wheelrotation` x frame time about its right axis.
  void Wheelmodel();

  void update() override;

  static void describe(Declaration<CarWheelModel>& d);
};

}  // namespace cr
