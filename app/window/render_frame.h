#pragma once
// What the 3-D view draws in one frame, as plain data: the renderer reads nothing else of the game.
// Gathered once a frame (draw_list.h gathers it from a scene) and valid while the Renderer components
// its items point at live: the draw that takes it must come before the scene changes.

#include <vector>

#include "app/window/camera_rig.h"  // CameraView
#include "app/window/gfx/daylight.h"
#include "platform/math.h"
#include "platform/object.h"  // camera_rig.h needs it complete

namespace cr {

class Renderer;

/// One Renderer to draw: enabled, with a material, on an object active in the hierarchy.
struct DrawItem {
  const Renderer* renderer = nullptr;
  glm::mat4 world{1.0f};  // the object's world matrix, scale included (parents' transforms composed)
};

/// A colour laid over the whole 3-D view (a cut-scene's dimming): rgb in 0..1, `a` its share (0: none).
/// The result equals a rectangle of that colour and alpha blended over the view.
struct ScreenShade {
  float r = 0, g = 0, b = 0, a = 0;
};

struct RenderFrame {
  CameraView view;
  gfx::TimeOfDay timeOfDay = gfx::TimeOfDay::Midday;
  double gameSeconds = 0;            // the game's clock: the models' motion (wheels, steps) follows it
  const void* sceneToken = nullptr;  // identifies the scene: a new one restarts the models' motion
  ScreenShade shade;
  std::vector<DrawItem> items;  // in hierarchy order
  /// A column of light over the current objective's place, seen over the roofs and through the haze.
  bool beacon = false;
  Vec3 beaconAt{0, 0, 0};  // its foot, world units
};

}  // namespace cr
