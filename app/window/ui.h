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
// foot, as controlledNow() decides. A Button with a `hold` is a hold control, not a click: "gas",
// "brake", "left" and "right" are held while pressed ("left" and "right" show only in the touch-buttons
// control mode), "wheel" is a steering wheel turned by dragging round it (wheel mode only), "joystick"
// a stick deflected by dragging from its centre. What they hold is holds(), read by the input router.
// A Button with a `controlMode` is marked while that driving mode is in force.
//
// Typewriter lines and cut-scene captions are left out while a panel is up, and a typewriter line while
// another cut-scene tells its line (story_text.h).
//
// The scene is read once a frame, by collect() (ui_items.h: the items in draw order and the game state
// they are drawn in); draw() reads only that list. Drawing changes nothing in the game: a click, a
// slide, an edit and an ended edit are kept as intents (UiIntent), and applyIntents() carries them out
// where the window calls it, at the start of its next frame, after the input is read and before the
// game's frame. An intent whose component is gone, disabled, not interactable or on an object no longer
// active in the hierarchy by then is dropped. An exception from one is logged as an error line and the
// others still run. Drawing the same frame again (a screenshot) records no intent twice.
//
// A see-through shade over the whole screen that is the first thing drawn (the cut-scenes' dimming)
// can be left to the 3-D view: shade() gives its colour as soon as the items are collected, and with
// setShadeInView(true) draw() leaves it out.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/replay.h"
#include "app/window/screen_rect.h"
#include "app/window/story_text.h"
#include "app/window/theme.h"
#include "app/window/touch.h"
#include "app/window/ui_items.h"
#include "platform/ref.h"

namespace cr {

class Scene;
class Log;
class GameObject;
class Component;
struct UiPaint;
struct FrameView;
struct UiCell;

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

/// What the player did to a control in one draw, carried out later by UiLayer::applyIntents().
struct UiIntent {
  enum class Kind { Click, Slide, Text, EndEdit };
  Kind kind = Kind::Click;
  Ref<Component> target;  // the Button (Click), Slider (Slide) or InputField (Text, EndEdit)
  float value = 0;        // the slider's new value
  std::string text = {};  // the field's new text
};

class UiLayer {
 public:
  /// `fonts`: the theme's font ladder texts are drawn from (nullptr: ImGui's current font at any size).
  explicit UiLayer(Log& log, const theme::Fonts* fonts = nullptr) : log_(log), fonts_(fonts) {}

  /// Reads the interface of the frame `game` (collectUiItems). Call after the frame's gather and before
  /// the 3-D view is drawn, so that shade() is known to it.
  const UiItems& collect(const FrameView& game);
  /// Draws the items of the last collect() for a window of `width` x `height` pixels and records what
  /// the player did as intents. Call between ImGui::NewFrame() and ImGui::Render().
  void draw(float width, float height, const UiFrame& frame = {});
  /// collect(game), then draw().
  void draw(const FrameView& game, float width, float height, const UiFrame& frame = {});

  /// The intents recorded since the last applyIntents(), in the order the controls drew.
  const std::vector<UiIntent>& intents() const { return intents_; }
  /// Carries out the recorded intents, in order, on `current` (the engine's scene now; null: none) and
  /// forgets them. Each is first checked against the game as it is now, so one that an earlier one (or
  /// a key) made stale is dropped; each one carried out is reported to recordAction.
  void applyIntents(Scene* current);

  /// The colour of the see-through shade that is the first thing of the collected interface, over the
  /// whole screen; nullopt when there is none.
  const std::optional<Color>& shade() const { return items_.shade; }
  /// true: the 3-D view draws shade(), and draw() leaves it out. false (the default): draw() draws it.
  void setShadeInView(bool inView) { shadeInView_ = inView; }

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

  /// Receives each click, slide, typed text and ended edit as it is carried out, for a replay (may be
  /// empty).
  std::function<void(replay::Event)> recordAction;

 private:
  void record(replay::Event::Kind kind, const Component& c, float value = 0, const std::string& text = {});
  void run(const std::string& what, const std::function<void()>& action);
  /// Keeps an intent, once: a redraw of the same frame replaces the one it repeats.
  void intend(UiIntent intent);
  // One function per kind of widget (ui_widgets.cpp), each drawing one item's part.
  void drawImage(const UiPaint& paint, const UiItem& item, const UiCell& cell);
  void drawHoldButton(const UiPaint& paint, const UiItem& item, const UiCell& cell);
  void drawWheel(const UiPaint& paint, const UiItem& item, const UiCell& cell);
  void drawJoystick(const UiPaint& paint, const UiItem& item, const UiCell& cell);
  void drawButton(const UiPaint& paint, const UiItem& item, const UiCell& cell);
  void drawSlider(const UiPaint& paint, const UiItem& item, const UiCell& cell);
  void drawField(const UiPaint& paint, const UiItem& item, const UiCell& cell);
  void drawText(const UiPaint& paint, const UiItem& item, const UiCell& cell);

  Log& log_;
  const theme::Fonts* fonts_;
  theme::Fonts noFonts_;  // empty: every pick is ImGui's current font
  UiItems items_;         // the last collect()
  UiLayout layout_;
  TouchHolds holds_;
  float wheelDegrees_ = 0;      // the on-screen wheel's turn while held
  float wheelLastAngle_ = 0;    // radians, where the pointer was on the wheel last frame
  bool wheelWasHeld_ = false;   // the wheel was held last frame (by the pointer or a finger)
  bool wheelSeen_ = false;      // a wheel was drawn in this draw
  bool shadeInView_ = false;    // the 3-D view draws the shade
  StoryTextFilter storyTexts_;  // typewriter lines and captions left out under panels and other scenes
  std::vector<Drawn> drawn_;
  std::vector<UiIntent> intents_;
};

}  // namespace cr
