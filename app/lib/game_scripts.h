#pragma once
// Every component class a scene file may name: the engine's own and the game's scripts.

#include "engine/registry.h"

namespace cr {

// One registration function per folder of game scripts, each in its own source file.
void registerShellScripts(ComponentRegistry& registry);     // shell/
void registerDirectorScripts(ComponentRegistry& registry);  // director/
void registerTriggerScripts(ComponentRegistry& registry);   // triggers/
void registerPropScripts(ComponentRegistry& registry);      // props/

/// The game's scripts (shell, director, triggers, props).
void registerGameScripts(ComponentRegistry& registry);

/// Engine components and game scripts together.
const ComponentRegistry& allComponents();

}  // namespace cr
