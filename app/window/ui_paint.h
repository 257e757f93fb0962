#pragma once
// The shapes, labels and texts the scene's interface is drawn from (ui.h), shared by its widget
// functions. Each draws into an ImGui draw list in window pixels; the ones that take a null list only
// measure. Valid between ImGui::NewFrame() and ImGui::Render() (the fonts must be built).

#include <imgui.h>

#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/window/icons.h"
#include "app/window/screen_rect.h"
#include "app/window/theme.h"
#include "app/window/ui.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace cr {

class GameObject;

/// What every widget of one draw is drawn with.
struct UiPaint {
  /// A row of buttons: their parent, top and height on the reference screen (rounded).
  using Row = std::tuple<const GameObject*, int, int>;
  ImDrawList* list = nullptr;
  const theme::Fonts* fonts = nullptr;
  UiPlacement place;
  float width = 0, height = 0;  // the window, pixels
  ImVec2 mouse{0, 0};
  const UiFrame* frame = nullptr;
  std::map<Row, float> rowCaps;  // the largest label size of each row of buttons, pixels
  static Row rowOf(const GameObject& o, const UIRect& r);
};

/// Where one item goes, window pixels.
struct UiCell {
  UIRect rect;  // its rect on the reference screen
  ImVec2 min, max, size;
  bool fullScreen = false;  // its rect covers the whole reference screen
};

}  // namespace cr

namespace cr::ui_paint {

inline constexpr float kPi = std::numbers::pi_v<float>;

inline ImU32 rgba(const Color& c) { return theme::Rgba{c.r, c.g, c.b, c.a}.u32(); }
inline theme::Rgba fromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline bool plainWhite(const Color& c) {
  return c.r >= 0.99f && c.g >= 0.99f && c.b >= 0.99f && c.a >= 0.99f;
}
std::string lowered(const std::string& s);
inline ScreenRect box(ImVec2 min, ImVec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

UiLayout::Control controlAt(std::string path, std::string text, ScreenRect rect, std::string hold,
                            bool marked);

/// A vertical gradient of `base` with a skyline along the bottom.
void drawGradient(ImDrawList* list, ImVec2 min, ImVec2 max, const theme::Rgba& base);
/// Multiplies the colour (not the alpha) of `list`'s vertices from `from` on by `factor`: what a black
/// shade of alpha 1 - factor drawn over them would make of them, whatever their texture.
void darken(ImDrawList& list, int from, float factor);
/// `top` laid over `under`, as one colour (straight, not premultiplied, alpha).
theme::Rgba over(const theme::Rgba& top, const theme::Rgba& under);
/// A card: an edge under it, the face, and the theme's rim when it is a panel.
void drawCard(ImDrawList* list, ImVec2 min, ImVec2 max, const theme::Rgba& face, float round, bool rim,
              float scale);
void drawAvatar(ImDrawList* list, ImVec2 min, ImVec2 max, const std::string& name, float round, float scale);
void drawRing(ImDrawList* list, ImVec2 centre, float radius, float thickness);
/// An image: its shape by picture name, else a card in its colour (with the theme's edge when it is a
/// `panel` holding other elements).
void drawPicture(ImDrawList* list, const Image& image, ImVec2 min, ImVec2 max, bool fullScreen, bool panel,
                 float scale);

/// What a button's face shows and where it went.
struct FaceContent {
  ScreenRect label;
  float labelPx = 0;
  ScreenRect icon;
};
/// A button's icon and label inside [min, max], the label no larger than `cap` pixels (0: no cap). With
/// a null `list` it only lays them out.
FaceContent drawContent(ImDrawList* list, const theme::Fonts& fonts, icons::Icon icon,
                        const std::string& text, ImVec2 min, ImVec2 max, float scale, ImU32 ink, ImU32 back,
                        float cap = 0);

/// Where a text's lines went and at what size.
struct TextInk {
  ScreenRect ink;
  float px = 0;
};
/// Draws a text in its rect at its step of the type scale, wrapped and stepped down until it fits.
TextInk drawText(ImDrawList* list, const theme::Fonts& fonts, const UIText& text, ImVec2 min, ImVec2 max,
                 float scale);
/// The icon a text carries before it (volume labels, coin counts), None when none.
icons::Icon textIcon(const GameObject& o, const std::string& text);
/// The rounded face of a button or pedal, by its state.
void drawFace(ImDrawList* list, ImVec2 min, ImVec2 max, theme::Rgba face, bool hovered, bool held,
              bool disabled, bool marked, float scale);

}  // namespace cr::ui_paint
