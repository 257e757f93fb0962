// The C++ half of the page: calls into page_runtime.js.

#include "app/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace cr::web {

// Carries values between the game and the JavaScript of the page around it. Tab size, pixel ratio
// and renderer name are read from the browser; canvas size, scene name and frame count are left on
// window for the page's side to read. persist() and showEnded() call functions on Module, and do
// nothing if those are not there.
PageSize pageSize() {
  return {EM_ASM_INT({ return window.innerWidth | 0; }), EM_ASM_INT({ return window.innerHeight | 0; })};
}

bool softwareWebGl() {
  return EM_ASM_INT({
           try {
             var ext = GLctx && GLctx.getExtension("WEBGL_debug_renderer_info");
             var name = ext ? String(GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL)) : "";
             return new RegExp("SwiftShader|llvmpipe|softpipe|Software").test(name) ? 1 : 0;
           } catch (e) {
             // A query that throws also answers 0, so it counts as not drawn on the CPU.
             return 0;
           }
         }) != 0;
}

double devicePixelRatio() {
  const double ratio = emscripten_get_device_pixel_ratio();
  return ratio > 0 ? ratio : 1;
}

void fitCanvas(int width, int height, double scale) {
  int now[2] = {0, 0};
  emscripten_get_canvas_element_size("#canvas", &now[0], &now[1]);
  // Setting a canvas's size clears it even when the numbers are unchanged, so a matching buffer is
  // left alone.
  if (now[0] == width && now[1] == height) return;
  emscripten_set_canvas_element_size("#canvas", width, height);
  EM_ASM(
      {
        var c = {};
        c.width = $0;
        c.height = $1;
        c.scale = $2;
        window.cityrunCanvas = c;
      },
      width, height, scale);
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
