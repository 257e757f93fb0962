/*
 * Builds one registry of engine components and game scripts on the first allComponents() call and
 * returns that same instance afterwards.
 */
#include "app/lib/game_scripts.h"

namespace cr {

void registerGameScripts(ComponentRegistry& r) {
  registerShellScripts(r);
  registerDirectorScripts(r);
  registerTriggerScripts(r);
  registerPropScripts(r);
}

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
