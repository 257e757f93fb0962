#pragma once
// The scene's user interface drawn with Dear ImGui: every UIText, Image, Button, Slider and InputField
// on an object that has a UIElement and is active in the hierarchy, at its rect.
//
// Rects are on a 1280 x 720 reference screen. They are scaled uniformly to fit the window and centred
// (the spare width or height is split evenly on both sides). Objects draw in hierarchy order, later ones
// on top; on one object the Image comes first, then its control, then its text.
//
// A click runs Button::click(), a slide Slider::setValue(), an edit sets InputField::text and, when the
// field loses focus after a change, calls InputField::endEdit(). These run after the whole interface is
// drawn, because they may switch panels or load scenes; an exception from one is logged as an error
// line and the others still run.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ref.h"

struct ImFont;

namespace cr {

class Scene;
class Log;
class GameObject;

/// How the 1280 x 720 reference screen maps onto the window, in window pixels.
struct UiPlacement {
  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
  float scale = 1, offsetX = 0, offsetY = 0;
  static UiPlacement fit(float windowWidth, float windowHeight);
  float x(float referenceX) const { return offsetX + referenceX * scale; }
  float y(float referenceY) const { return offsetY + referenceY * scale; }
};

class UiLayer {
 public:
  /// `font` is the font texts are drawn in (nullptr: ImGui's current font); `fontPixels` its size.
  explicit UiLayer(Log& log, ImFont* font = nullptr, float fontPixels = 13)
      : log_(log), font_(font), fontPixels_(fontPixels) {}

  /// Draws the interface of `scene` for a window of `width` x `height` pixels, then runs the actions the
  /// player triggered. Call between ImGui::NewFrame() and ImGui::Render().
  void draw(Scene& scene, float width, float height);

  /// Controls drawn in the last draw() (buttons, sliders, input fields), for tests and the frame log.
  size_t controlsDrawn() const { return controls_; }

  /// Where an object's interface was drawn in the last draw(), window pixels.
  struct Drawn {
    Ref<GameObject> object;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // top-left and bottom-right corners
    bool control = false;                  // a button, slider or input field (takes the pointer)
  };
  /// Every object drawn in the last draw(), in drawing order.
  const std::vector<Drawn>& drawn() const { return drawn_; }
  /// Where `object` was drawn in the last draw(); nullopt when it was not drawn.
  std::optional<Drawn> drawnRect(const GameObject& object) const;

 private:
  void run(const std::string& what, const std::function<void()>& action);

  Log& log_;
  ImFont* font_;
  float fontPixels_;
  size_t controls_ = 0;
  std::vector<Drawn> drawn_;
  std::vector<std::pair<std::string, std::function<void()>>> pending_;
};

}  // namespace cr
