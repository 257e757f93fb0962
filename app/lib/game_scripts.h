#pragma once
// Every component class a scene file may name: the engine's own and the game's scripts.

#include "engine/registry.h"

namespace cr {

/// The game's scripts (shell, director, triggers, props).
void registerGameScripts(ComponentRegistry& registry);

/// Engine components and game scripts together.
const ComponentRegistry& allComponents();

}  // namespace cr
