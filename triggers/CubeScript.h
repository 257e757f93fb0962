#pragma once
// CubeScript: a trigger volume beside a car that shows the enter-car button while the player stands
// inside it.

#include "platform/declare.h"

namespace cr {

class CubeScript final : public Component {
  CR_COMPONENT(CubeScript)

 public:
  void onTriggerEnter(GameObject& other) override;
  void onTriggerExit(GameObject& other) override;

  static void describe(Declaration<CubeScript>& d);
};

}  // namespace cr
