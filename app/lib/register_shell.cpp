// Scripts of shell/ that scene files may name.

#include "app/lib/game_scripts.h"
#include "shell/Level_Selection.h"
#include "shell/MainMenu.h"
#include "shell/SceneLoad.h"
#include "shell/Splash.h"
#include "shell/playersprofle.h"

namespace cr {

void registerShellScripts(ComponentRegistry& r) {
  r.add<SceneLoad>();
  r.add<Splash>();
  r.add<Level_Selection>();
  r.add<MainMenu>();
  r.add<playersprofle>();
}

}  // namespace cr
