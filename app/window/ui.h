#pragma once
// The scene's user interface drawn with Dear ImGui: every UIText, Image, Button, Slider and InputField
// on an object that has a UIElement and is active in the hierarchy, at its rect.
//
// Rects are on a 1280 x 720 reference screen. They are scaled uniformly to fit the part of the window
// that no shown banner reserves, and centred there (the spare width or height is split evenly). An image
// whose rect is the whole reference screen (a background, the black cover) fills the whole window; when
// it is opaque, nothing drawn before it shows or takes input (a loading screen covers the menu).
// Objects draw in hierarchy order, later ones on top; on one object the Image comes first, then its
// control, then its text.
//
// The look is the game's own theme (theme.h: one palette, a five-step type scale, one spacing): panels
// are dark cards with rounded corners and a soft shadow, texts light, buttons accent-coloured with
// rounded corners and an icon drawn from shapes (icons.h) beside or above their label. Every text takes
// its step of the type scale, never below the minimum pixel size; a label is stepped down (or split over
// two lines) to fit its control, a row of buttons reads at one size, and a button too tight for its icon
// and a readable label shows the label alone. No picture files exist: an image is drawn as a shape chosen
// by its picture name (a background gradient with a skyline, a generated portrait for "avatar..."
// pictures (portrait.h), a ring for "joystick", a spinner for "spinner"), or else as a card in its colour
// (the theme's card colour when the colour is plain white).
//
// The on-screen controls of the two control layers are drawn only while they apply: the driving layer's
// (`drivocavas`) while the player drives a car, the on-foot layer's (`walkothings`) while the hero is on
// foot, as the frame view says (FrameView::controlled). A Button with a `hold` is a hold control, not a
// click: "gas", "brake", "left" and "right" are held while pressed ("left" and "right" show only in the
// touch-buttons control mode), "wheel" is a steering wheel turned by dragging round it (wheel mode only),
// "joystick" a stick deflected by dragging from its centre. What they hold is holds(), read by the input
// router. A Button with a `controlMode` is marked while that driving mode is in force.
//
// Typewriter lines and cut-scene captions are left out while a panel is up, and a typewriter line while
// another cut-scene tells its line (story_text.h).
//
// A click runs Button::click(), a slide Slider::setValue(), an edit sets InputField::text and, when the
// field loses focus after a change, calls InputField::endEdit(). These run after the whole interface is
// drawn, because they may switch panels or load scenes; an exception from one is logged as an error
// line and the others still run.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/replay.h"
#include "app/window/screen_rect.h"
#include "app/window/story_text.h"
#include "app/window/theme.h"
#include "app/window/touch.h"
#include "platform/ref.h"

namespace cr {

class Scene;
class Log;
class GameObject;
class Component;
struct FrameView;

/// How the 1280 x 720 reference screen maps onto the window, in window pixels.
struct UiPlacement {
  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
  float scale = 1, offsetX = 0, offsetY = 0;
  static UiPlacement fit(float windowWidth, float windowHeight);
  /// Fits into the window less `top` pixels at the top and `bottom` at the bottom (banner strips).
  static UiPlacement fit(float windowWidth, float windowHeight, float top, float bottom);
  float x(float referenceX) const { return offsetX + referenceX * scale; }
  float y(float referenceY) const { return offsetY + referenceY * scale; }
};

/// What one draw() put on screen, in window pixels, for tests and the window autopilot.
struct UiLayout {
  struct Control {
    std::string path;     // the object's path in the scene
    std::string text;     // the label shown on it (the button's label or its object's text), may be empty
    ScreenRect rect;      // where it takes input
    ScreenRect label;     // where its label's ink goes (zero size when it has none)
    std::string hold;     // the hold kind of a hold control, empty otherwise
    bool marked = false;  // the chosen control mode
    float labelPx = 0;    // the label's pixel size (a slider's or field's value text), 0 when none
    std::string icon;     // the icon on it (icons::nameOf), empty when none
    ScreenRect iconRect;  // where the icon went
  };
  struct Text {
    std::string path;
    std::string text;
    ScreenRect rect;      // the object's rect
    ScreenRect ink;       // where the lines were drawn
    float px = 0;         // the pixel size they were drawn at
    std::string icon;     // the icon before it, empty when none
    ScreenRect iconRect;  // where the icon went
  };
  float width = 0, height = 0;
  UiPlacement placement;
  std::vector<Control> controls;  // buttons, hold controls, sliders and input fields, in draw order
  std::vector<Text> texts;        // texts drawn (UIText with something to show), in draw order
  std::vector<ScreenRect> banners;
};

/// A finger on a touch screen, in window pixels: where it is and where it first touched.
struct Finger {
  float x = 0, y = 0;
  float startX = 0, startY = 0;
};

/// What the window knows that the interface needs each frame.
struct UiFrame {
  std::vector<ScreenRect> banners;  // strips the shown banners take; the layout keeps clear of them
  int controlMode = 0;              // the driving control mode in force
  /// The fingers on the screen. The first also moves the pointer (SDL makes mouse events of it); the
  /// hold controls take every finger, so gas and steering are held at once. A pedal or arrow is held by
  /// a finger on it, the wheel and the joystick by a finger that first touched them.
  std::vector<Finger> fingers;
};

class UiLayer {
 public:
  /// `fonts`: the theme's font ladder texts are drawn from (nullptr: ImGui's current font at any size).
  explicit UiLayer(Log& log, const theme::Fonts* fonts = nullptr) : log_(log), fonts_(fonts) {}

  /// Draws the interface of `scene` (gathered as `game`) for a window of `width` x `height` pixels, then
  /// runs the actions the player triggered. Call between ImGui::NewFrame() and ImGui::Render().
  void draw(Scene& scene, const FrameView& game, float width, float height, const UiFrame& frame = {});

  /// Controls drawn in the last draw() (buttons, hold controls, sliders, input fields).
  size_t controlsDrawn() const { return layout_.controls.size(); }
  /// Everything the last draw() placed.
  const UiLayout& lastLayout() const { return layout_; }
  /// What the on-screen hold controls held in the last draw().
  const TouchHolds& holds() const { return holds_; }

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

  /// Receives each click, slide, typed text and ended edit as it happens, for a replay (may be empty).
  std::function<void(replay::Event)> recordAction;

 private:
  void record(replay::Event::Kind kind, const Component& c, float value = 0, const std::string& text = {});
  void run(const std::string& what, const std::function<void()>& action);

  Log& log_;
  const theme::Fonts* fonts_;
  theme::Fonts noFonts_;  // empty: every pick is ImGui's current font
  UiLayout layout_;
  TouchHolds holds_;
  float wheelDegrees_ = 0;      // the on-screen wheel's turn while held
  float wheelLastAngle_ = 0;    // radians, where the pointer was on the wheel last frame
  bool wheelWasHeld_ = false;   // the wheel was held last frame (by the pointer or a finger)
  StoryTextFilter storyTexts_;  // typewriter lines and captions left out under panels and other scenes
  std::vector<Drawn> drawn_;
  std::vector<std::pair<std::string, std::function<void()>>> pending_;
};

}  // namespace cr
