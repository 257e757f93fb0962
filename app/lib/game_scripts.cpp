#include "app/lib/game_scripts.h"

namespace cr {

void registerGameScripts(ComponentRegistry&) {}

const ComponentRegistry& allComponents() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    registerEngineComponents(r);
    registerGameScripts(r);
    return r;
  }();
  return registry;
}

}  // namespace cr
