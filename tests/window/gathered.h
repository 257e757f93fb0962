#pragma once
// The front end's once-a-frame gather for tests: each call reads the scene as the window does after an
// engine frame (handing over the sources' one-shots), into a view kept between calls.

#include "app/window/frame_view.h"
#include "platform/scene.h"

namespace cr {

class Gathered {
 public:
  explicit Gathered(Runtime& runtime) : gather_(runtime) {}
  const FrameView& operator()(Scene& scene) {
    gather_.gather(&scene, view_);
    return view_;
  }
  const FrameView& view() const { return view_; }

 private:
  FrameGather gather_;
  FrameView view_;
};

}  // namespace cr
