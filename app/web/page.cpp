// The C++ half of the page: calls into page_runtime.js.

#include "app/web/page.h"

#include <emscripten.h>

namespace cr::web {

// Runs short pieces of JavaScript in the page, to read the tab's size and to leave progress in
// fields of `window`. Functions of `Module` are called only if present.
PageSize pageSize() {
  return {EM_ASM_INT({ return window.innerWidth | 0; }), EM_ASM_INT({ return window.innerHeight | 0; })};
}

void persist() {
  EM_ASM({
    if (Module.cityrunPersist) Module.cityrunPersist();
  });
}

void frameDrawn(const std::string& scene) {
  static std::string shown;
  static bool first = true;
  if (first) {
    first = false;
    EM_ASM({ window.cityrunFirstFrameAt = performance.now(); });
  }
  // The name is passed to JavaScript only when it changes; the count below rises on each call.
  if (scene != shown) {
    shown = scene;
    EM_ASM({ window.cityrunScene = UTF8ToString($0); }, scene.c_str());
  }
  EM_ASM({ window.cityrunFrames = (window.cityrunFrames || 0) + 1; });
}

void showEnded() {
  EM_ASM({
    if (Module.cityrunEnded) Module.cityrunEnded();
  });
}

}  // namespace cr::web
