#pragma once
// The interface items of one frame: every object that is active in the hierarchy and has a UIElement,
// in hierarchy order (the order they draw in), with its interface components found once, and the game
// state the interface needs about the frame as plain data. collectUiItems() reads them from the frame
// view (frame_view.h); the draw reads only what it returns. Pointers are valid until the scene changes
// or an object is destroyed: collect again each frame.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/window/frame_view.h"
#include "platform/math.h"

namespace cr {

class Scene;
class GameObject;
class UIElement;
class Image;
class Button;
class Slider;
class InputField;
class UIText;
class StoryTextFilter;

/// One object of the interface and its components. A component that is disabled is left null, except
/// that `anyButton` and `anyText` tell whether the object has one at all (a disabled button still
/// marks an image as a control's, a disabled text still takes a button's label).
struct UiItem {
  /// The control layer the object lies under: its controls show only while that layer applies.
  enum class Layer { Any, Driving, OnFoot };
  GameObject* object = nullptr;
  const UIElement* element = nullptr;  // never null
  const Image* image = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  InputField* field = nullptr;
  const UIText* text = nullptr;  // enabled, with something to show
  bool anyButton = false;
  bool anyText = false;
  bool panel = false;        // it holds other objects
  bool storyHidden = false;  // a typewriter line or caption left out this frame (story_text.h)
  Layer layer = Layer::Any;
};

/// What the interface needs to know about the game this frame, beside the items.
struct UiGameState {
  Controlled::Kind controlled = Controlled::Kind::None;  // what the player controls (FrameView::controlled)
  bool cutScene = false;                                 // a cut-scene camera (a CameraPath) is on
  /// The kind whose layer's controls show: what the player controls, nothing during a cut-scene.
  Controlled::Kind controlsShown() const { return cutScene ? Controlled::Kind::None : controlled; }
  bool applies(UiItem::Layer layer) const {
    return layer == UiItem::Layer::Any ||
           (layer == UiItem::Layer::Driving && controlsShown() == Controlled::Kind::Car) ||
           (layer == UiItem::Layer::OnFoot && controlsShown() == Controlled::Kind::Hero);
  }
};

/// One frame's interface: its items in draw order and the game state they are drawn in.
struct UiItems {
  std::vector<UiItem> items;
  UiGameState game;
  /// The index of the last opaque full-screen image among the items that apply (a loading screen, a
  /// menu page): nothing before it is drawn or takes input. 0 when none.
  size_t cover = 0;
  /// The first plain full-screen shade (a colour below full alpha and no picture, over the whole
  /// reference screen): black with any items before it, any colour when nothing is drawn under it.
  std::optional<size_t> shadeItem;
  std::optional<Color> shade;  // its colour
};

/// The items of the frame `game`, and which texts `story` leaves out (it is updated from the frame
/// first). Outside the gameplay scene no layer applies and nothing is controlled.
UiItems collectUiItems(const FrameView& game, StoryTextFilter& story);

/// Whether a rect of the reference screen covers it all.
bool coversReferenceScreen(float x, float y, float w, float h);
/// Whether an image shows its colour alone: its picture name draws no shape of its own (no background,
/// avatar, joystick, spinner or corner shade) and its colour is not plain white (a missing picture).
bool plainColourImage(const Image& image);

}  // namespace cr
