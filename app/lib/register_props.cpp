// Scripts of props/ that scene files may name.

#include "app/lib/game_scripts.h"
#include "props/AutoTypeText.h"
#include "props/CarWheelModel.h"
#include "props/EnableRagdolls.h"
#include "props/Helicopterfans.h"
#include "props/Movement.h"
#include "props/Punch.h"
#include "props/Rotateobject.h"
#include "props/Rotationscript.h"
#include "props/TGUtilsMaterialInstance.h"

namespace cr {

// Registers nine component types with the registry the caller passes in, one add call for each. A
// new type needs its header included above, since add takes the class as a template argument.
void registerPropScripts(ComponentRegistry& r) {
  r.add<Punch>();
  r.add<EnableRagdolls>();
  r.add<Rotateobject>();
  r.add<Helicopterfans>();
  r.add<Rotationscript>();
  r.add<CarWheelModel>();
  r.add<Movement>();
  r.add<AutoTypeText>();
  r.add<TGUtilsMaterialInstance>();
}

}  // namespace cr
