/*
 * Takes a private material at start, then compares both public colours with the last seen ones
 * every frame and writes to the material only on a difference.
 */
#include "props/TGUtilsMaterialInstance.h"

namespace cr {

void TGUtilsMaterialInstance::describe(Declaration<TGUtilsMaterialInstance>& d) {
  d.field("MainColor", &TGUtilsMaterialInstance::MainColor)
      .field("EmissionColor", &TGUtilsMaterialInstance::EmissionColor)
      .privateField("mat", &TGUtilsMaterialInstance::mat)
      .privateField("oldMain", &TGUtilsMaterialInstance::oldMain)
      .privateField("oldEmission", &TGUtilsMaterialInstance::oldEmission);
}

Material& TGUtilsMaterialInstance::material() const {
  if (!mat) throw MissingReference("TGUtilsMaterialInstance.mat");
  return *mat;
}

void TGUtilsMaterialInstance::start() {
  Ref<Renderer> renderer(gameObject().getComponent<Renderer>());
  renderer.setName("TGUtilsMaterialInstance: Renderer on its own object");
  // The copy must be made before the next line reads the material, or mat would hold the shared
  // one.
  renderer->instanceMaterial();
  mat = renderer->material;
  // Starting from the current colours means the first update writes nothing; the material keeps
  // its own colours until a field changes.
  oldMain = MainColor;
  oldEmission = EmissionColor;
}

void TGUtilsMaterialInstance::update() {
  if (!(MainColor == oldMain)) {
    oldMain = MainColor;
    material().setMainColor(MainColor);
  }
  if (!(EmissionColor == oldEmission)) {
    oldEmission = EmissionColor;
    material().setColor(kEmissionProperty, EmissionColor);
  }
}

}  // namespace cr
