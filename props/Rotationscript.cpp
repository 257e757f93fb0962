/*
 * Turns the object by a frame-time-scaled angle each update; because kRight is negated, a positive
 * rotationvalue turns opposite to a positive turn about +X.
 */
#include "props/Rotationscript.h"

#include "platform/time.h"

namespace cr {

void Rotationscript::describe(Declaration<Rotationscript>& d) {
  d.field("rotationvalue", &Rotationscript::rotationvalue)
      .op("rotationalaetting", &Rotationscript::rotationalaetting);
}

void Rotationscript::rotationalaetting() {
  transform().rotateLocal(-kRight, rotationvalue * time().deltaTime());
}

void Rotationscript::update() { rotationalaetting(); }

}  // namespace cr
