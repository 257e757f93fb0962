#pragma once
// TGUtilsMaterialInstance: gives a rendered object its own copy of its material and passes its main and
// emission colours on to it whenever they change, so an animation or the scene data can tint or light
// up this one object without touching others that share the material.

#include <memory>

#include "platform/declare.h"
#include "platform/render.h"

namespace cr {

class TGUtilsMaterialInstance final : public Component {
  CR_COMPONENT(TGUtilsMaterialInstance)

 public:
  /// Material property that holds the emission colour.
  static constexpr std::string_view kEmissionProperty = "_EmissionColor";

  // Fields, in declaration order.
  Color MainColor{1, 1, 1, 1};
  Color EmissionColor{0, 0, 0, 1};
  /// This object's own material, taken from its renderer at start.
  std::shared_ptr<Material> mat;
  /// The colours last applied (or, before any change, the ones the script started with).
  Color oldMain{1, 1, 1, 1};
  Color oldEmission{0, 0, 0, 1};

  void start() override;
  void update() override;

  static void describe(Declaration<TGUtilsMaterialInstance>& d);

 private:
  /// The material copy; a missing one reads as a missing reference.
  Material& material() const;
};

}  // namespace cr
