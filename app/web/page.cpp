// The C++ half of the page: calls into page_runtime.js.

#include "app/web/page.h"

#include <emscripten.h>

namespace cr::web {

PageSize pageSize() {
  return {EM_ASM_INT({ return window.innerWidth | 0; }), EM_ASM_INT({ return window.innerHeight | 0; })};
}

void persist() {
  EM_ASM({
    if (Module.cityrunPersist) Module.cityrunPersist();
  });
}

void showEnded() {
  EM_ASM({
    if (Module.cityrunEnded) Module.cityrunEnded();
  });
}

}  // namespace cr::web
