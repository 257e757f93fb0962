/*
 * Turns up to four child transforms on each update, in scaled time, so time scale 0 stops them.
 */
#include "props/CarWheelModel.h"

#include <algorithm>

#include "platform/time.h"

namespace cr {

void CarWheelModel::describe(Declaration<CarWheelModel>& d) {
  d.field("Wheelrotation", &CarWheelModel::Wheelrotation).op("Wheelmodel", &CarWheelModel::Wheelmodel);
}

void CarWheelModel::Wheelmodel() {
  // At 360 degrees per second, a 0.05 s frame gives 18 degrees.
  const float degrees = Wheelrotation * time().deltaTime();
  const size_t wheels = std::min(kWheels, transform().childCount());
  for (size_t i = 0; i < wheels; ++i) transform().child(i).rotateLocal(kRight, degrees);
}

void CarWheelModel::update() { Wheelmodel(); }

}  // namespace cr
