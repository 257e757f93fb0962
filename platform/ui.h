#pragma once
// User-interface components. Their state is kept exactly; the window draws them where `rect` places
// them, while their object is active in the hierarchy.
//
// Index: UIRect (placement) · UIText, Image (what is shown) · Slider, Button, InputField (controls) ·
// UIElement (a placed object)

#include <functional>
#include <string>
#include <vector>

#include "platform/declare.h"

namespace cr {

// --- UIRect ----------------------------------------------------------------------------------------

/// Placement on a 1280 x 720 reference screen, in its pixels: x, y of the top-left corner, width,
/// height. Data for the front end only.
struct UIRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// --- UIText, Image ---------------------------------------------------------------------------------

class UIText final : public Component {
  CR_COMPONENT(UIText)
 public:
  std::string text;
  float fontSize = 24;  // reference-screen pixels; the window draws the nearest size of its type scale
  Color color{1, 1, 1, 1};
  static void describe(Declaration<UIText>& d);
};

class Image final : public Component {
  CR_COMPONENT(Image)
 public:
  /// Name of the picture shown.
  std::string sprite;
  Color color{1, 1, 1, 1};
  static void describe(Declaration<Image>& d);
};

// --- Slider, Button, InputField --------------------------------------------------------------------

class Slider final : public Component {
  CR_COMPONENT(Slider)
 public:
  using Listener = std::function<void(float)>;
  float minValue = 0;
  float maxValue = 1;

  float value() const { return value_; }
  /// Clamps to the range; when the value changes, runs the value-changed listeners at once, in the order
  /// added. NaN is ignored.
  void setValue(float v);
  void addListener(Listener l) { listeners_.push_back(std::move(l)); }
  size_t listenerCount() const { return listeners_.size(); }

  static void describe(Declaration<Slider>& d);

 private:
  float value_ = 0;
  std::vector<Listener> listeners_;
};

class Button final : public Component {
  CR_COMPONENT(Button)
 public:
  using Action = std::function<void()>;
  bool interactable = true;
  /// Label drawn on the button.
  std::string label;
  /// Front end only: a hold control instead of a click ("gas", "brake", "left", "right", "wheel",
  /// "joystick"), held while pressed; empty for an ordinary button.
  std::string hold;
  /// Front end only: the driving control mode this button chooses (0 buttons, 1 tilt, 2 wheel), marked
  /// while that mode is in force; -1 for none.
  int controlMode = -1;
  /// Objects that a binding of this button switches on by itself (read by the scene check).
  std::vector<Ref<GameObject>> shows;

  /// A click: runs the bound operations at once, in order, if the button is interactable.
  void click();
  void addAction(Action a) { actions_.push_back(std::move(a)); }
  size_t actionCount() const { return actions_.size(); }

  static void describe(Declaration<Button>& d);

 private:
  std::vector<Action> actions_;
};

class InputField final : public Component {
  CR_COMPONENT(InputField)
 public:
  using Listener = std::function<void(const std::string&)>;
  std::string text;
  std::string placeholder;

  /// The end of an edit: runs the bound operations at once with the current text.
  void endEdit();
  void addEndEditListener(Listener l) { listeners_.push_back(std::move(l)); }

  static void describe(Declaration<InputField>& d);

 private:
  std::vector<Listener> listeners_;
};

// --- UIElement -------------------------------------------------------------------------------------

/// Screen placement of a UI object, read by the window front end.
class UIElement final : public Component {
  CR_COMPONENT(UIElement)
 public:
  UIRect rect;
  static void describe(Declaration<UIElement>& d);
};

}  // namespace cr
