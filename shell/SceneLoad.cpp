/*
 * Loads the next scene by list position as soon as start runs.
 */
#include "shell/SceneLoad.h"

#include "platform/scene.h"

namespace cr {

void SceneLoad::describe(Declaration<SceneLoad>&) {}

void SceneLoad::start() { scenes().load(kNextScene); }

}  // namespace cr
