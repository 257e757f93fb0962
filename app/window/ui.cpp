// Dear ImGui drawing of the scene's interface components, in the game's theme.

#include "app/window/ui.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <map>
#include <numbers>
#include <tuple>

#include "app/window/frame_view.h"
#include "app/window/icons.h"
#include "app/window/portrait.h"
#include "app/window/theme.h"
#include "engine/driving_input.h"
#include "platform/cutscene.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace cr {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using theme::Rgba;
using theme::Type;

ImU32 rgba(const Color& c) { return Rgba{c.r, c.g, c.b, c.a}.u32(); }
Rgba fromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }
bool plainWhite(const Color& c) { return c.r >= 0.99f && c.g >= 0.99f && c.b >= 0.99f && c.a >= 0.99f; }

std::string lowered(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

ScreenRect box(ImVec2 min, ImVec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

UiLayout::Control controlAt(std::string path, std::string text, ScreenRect rect, std::string hold,
                            bool marked) {
  UiLayout::Control c;
  c.path = std::move(path);
  c.text = std::move(text);
  c.rect = rect;
  c.hold = std::move(hold);
  c.marked = marked;
  return c;
}

void drawGradient(ImDrawList* list, ImVec2 min, ImVec2 max, const Rgba& base) {
  const ImU32 top = base.shade(1.6f, 1).u32(), bottom = base.shade(0.55f, 1).u32();
  list->AddRectFilledMultiColor(min, max, top, top, bottom, bottom);
  // A skyline along the bottom, the same every frame, with a few lit windows.
  const float w = max.x - min.x, h = max.y - min.y;
  const ImU32 towers = base.shade(0.35f, 0.9f).u32();
  const ImU32 lit = theme::kGold.withAlpha(0.35f).u32();
  float x = min.x;
  for (int i = 0; x < max.x; ++i) {
    const float width = w * (0.035f + 0.02f * static_cast<float>((i * 7) % 5));
    const float height = h * (0.08f + 0.05f * static_cast<float>((i * 11) % 6));
    const float right = std::min(x + width, max.x);
    list->AddRectFilled(ImVec2(x, max.y - height), ImVec2(right, max.y), towers);
    const float cell = std::max(4.0f, h * 0.022f);
    for (float wy = max.y - height + cell; wy + cell < max.y; wy += cell * 1.8f)
      for (float wx = x + cell * 0.6f; wx + cell < right - cell * 0.3f; wx += cell * 1.6f)
        if (((static_cast<int>(wx * 0.37f) * 31 + static_cast<int>(wy * 0.51f) * 17 + i) % 7) == 0)
          list->AddRectFilled(ImVec2(wx, wy), ImVec2(wx + cell * 0.7f, wy + cell * 0.9f), lit);
    x += width + w * 0.004f;
  }
}

/// A card: a soft shadow, the face, and the theme's rim when it is a panel.
void drawCard(ImDrawList* list, ImVec2 min, ImVec2 max, const Rgba& face, float round, bool rim,
              float scale) {
  const float d = theme::kShadowOffset * scale;
  list->AddRectFilled(ImVec2(min.x + d, min.y + 2 * d), ImVec2(max.x + d, max.y + 2 * d),
                      theme::kShadow.u32(), round);
  list->AddRectFilled(min, max, face.u32(), round);
  if (rim) list->AddRect(min, max, theme::kCardEdge.u32(), round, 0, std::max(1.0f, 2 * scale));
}

void drawAvatar(ImDrawList* list, ImVec2 min, ImVec2 max, const std::string& name, float round, float scale) {
  drawPortrait(*list, min, max, portraitLook(portraitNumber(name)), round);
  list->AddRect(min, max, theme::kCardEdge.u32(), round, 0, std::max(1.0f, 2 * scale));
}

void drawSpinner(ImDrawList* list, ImVec2 min, ImVec2 max) {
  const ImVec2 c((min.x + max.x) / 2, (min.y + max.y) / 2);
  const float radius = std::min(max.x - min.x, max.y - min.y) * 0.4f;
  const float turn = static_cast<float>(std::fmod(ImGui::GetTime() * 1.2, 1.0)) * 2 * kPi;
  constexpr int kDots = 10;
  for (int i = 0; i < kDots; ++i) {
    const float a = turn + 2 * kPi * static_cast<float>(i) / kDots;
    const float fade = static_cast<float>(i + 1) / kDots;
    list->AddCircleFilled(ImVec2(c.x + radius * std::sin(a), c.y - radius * std::cos(a)),
                          radius * 0.13f * (0.5f + 0.5f * fade), theme::kCardEdge.withAlpha(fade).u32(), 12);
  }
}

void drawRing(ImDrawList* list, ImVec2 centre, float radius, float thickness) {
  list->AddCircleFilled(centre, radius, theme::kCard.withAlpha(0.35f).u32(), 48);
  list->AddCircle(centre, radius - thickness / 2, theme::kInk.withAlpha(0.75f).u32(), 48, thickness);
}

/// An image: its shape by picture name, else a card in its colour (with the theme's edge when it is a
/// `panel` holding other elements).
void drawPicture(ImDrawList* list, const Image& image, ImVec2 min, ImVec2 max, bool fullScreen, bool panel,
                 float scale) {
  const std::string name = lowered(image.sprite);
  const float w = max.x - min.x, h = max.y - min.y;
  const float round = fullScreen ? 0 : std::min(theme::kRadius * scale, std::min(w, h) * 0.25f);
  if (name.find("background") != std::string::npos) {
    drawGradient(list, min, max, plainWhite(image.color) ? theme::kBackdrop : fromColor(image.color));
  } else if (name.rfind("avatar", 0) == 0) {
    drawAvatar(list, min, max, name, round, scale);
  } else if (name == "joystick") {
    const float radius = std::min(w, h) / 2;
    drawRing(list, ImVec2(min.x + w / 2, min.y + h / 2), radius, std::max(2.0f, radius * 0.1f));
  } else if (name == "spinner") {
    drawSpinner(list, min, max);
  } else if (name.find("corner") != std::string::npos) {
    // A shade over the corner of the view, fading out towards the middle.
    const Color& c = image.color;
    const ImU32 dark = rgba(c), clear = rgba(Color{c.r, c.g, c.b, 0});
    list->AddRectFilledMultiColor(min, max, dark, clear, clear, clear);
  } else if (plainWhite(image.color)) {
    // A picture of its own colours that is not here: the theme's card (or backdrop, full screen).
    if (fullScreen)
      drawGradient(list, min, max, theme::kBackdrop);
    else
      drawCard(list, min, max, theme::kCard, round, panel, scale);
  } else if (h < 12 * scale || fullScreen) {
    list->AddRectFilled(min, max, rgba(image.color), h < 12 * scale ? h / 2 : 0);  // a strip, a cover
  } else {
    drawCard(list, min, max, fromColor(image.color), round, panel && image.color.a > 0.5f, scale);
  }
}

/// Lines of `text` at `px` within `wrapWidth` (0: one line), and how big they come out.
ImVec2 extentOf(const theme::Fonts& fonts, float px, const std::string& text, float wrapWidth) {
  return fonts.forPixels(px)->CalcTextSizeA(px, FLT_MAX, wrapWidth, text.c_str());
}

/// A label on one line or split in two at the space nearest its middle, at one pixel size.
struct Label {
  float px = 0;
  std::string first, second;  // second empty: one line
  ImVec2 extent{0, 0};        // the ink of both lines together
};

Label measured(const theme::Fonts& fonts, float px, std::string first, std::string second) {
  Label l{px, std::move(first), std::move(second), {}};
  const ImVec2 a = extentOf(fonts, px, l.first, 0);
  if (l.second.empty()) {
    l.extent = a;
  } else {
    const ImVec2 b = extentOf(fonts, px, l.second, 0);
    l.extent = ImVec2(std::max(a.x, b.x), a.y + b.y);
  }
  return l;
}

/// The label of `text` that fits `room`: the largest step of the type scale from `largest` down, on one
/// line, else on two; below the smallest step, one line shrunk to the width, down to the minimum pixel
/// size. nullopt when not even that fits.
std::optional<Label> fitLabel(const theme::Fonts& fonts, const std::string& text, ImVec2 room, Type largest,
                              float scale) {
  if (text.empty() || !(room.x > 0) || !(room.y > 0)) return std::nullopt;
  size_t split = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == ' ' && (split == std::string::npos ||
                           std::abs(static_cast<int>(i) - static_cast<int>(text.size() / 2)) <
                               std::abs(static_cast<int>(split) - static_cast<int>(text.size() / 2))))
      split = i;
  auto fits = [&](const Label& l) { return l.extent.x <= room.x && l.extent.y <= room.y; };
  for (int step = static_cast<int>(largest); step >= 0; --step) {
    const float px = theme::pixels(static_cast<Type>(step), scale);
    if (Label one = measured(fonts, px, text, {}); fits(one)) return one;
    if (split != std::string::npos)
      if (Label two = measured(fonts, px, text.substr(0, split), text.substr(split + 1)); fits(two))
        return two;
  }
  const float smallest = theme::pixels(Type::Small, scale);
  const Label one = measured(fonts, smallest, text, {});
  const float px =
      std::max(theme::kMinTextPixels, smallest * std::min(room.x / one.extent.x, room.y / one.extent.y));
  if (Label shrunk = measured(fonts, px, text, {}); fits(shrunk)) return shrunk;
  if (split != std::string::npos)
    if (Label two = measured(fonts, theme::kMinTextPixels, text.substr(0, split), text.substr(split + 1));
        fits(two))
      return two;
  return std::nullopt;
}

/// Draws a label centred in [min, max] (only measures it when `list` is null); returns where its ink went.
ScreenRect drawLabel(ImDrawList* list, const theme::Fonts& fonts, const Label& l, ImVec2 min, ImVec2 max,
                     ImU32 ink) {
  const ImVec2 size(max.x - min.x, max.y - min.y);
  const float top = min.y + (size.y - l.extent.y) / 2;
  if (!list) return {min.x + (size.x - l.extent.x) / 2, top, l.extent.x, l.extent.y};
  const ImVec2 a = extentOf(fonts, l.px, l.first, 0);
  ImFont* font = fonts.forPixels(l.px);
  list->AddText(font, l.px, ImVec2(min.x + (size.x - a.x) / 2, top), ink, l.first.c_str());
  if (!l.second.empty()) {
    const ImVec2 b = extentOf(fonts, l.px, l.second, 0);
    list->AddText(font, l.px, ImVec2(min.x + (size.x - b.x) / 2, top + a.y), ink, l.second.c_str());
  }
  return {min.x + (size.x - l.extent.x) / 2, top, l.extent.x, l.extent.y};
}

/// What a button's face shows and where it went.
struct FaceContent {
  ScreenRect label;
  float labelPx = 0;
  ScreenRect icon;
};

/// A button's icon and label inside [min, max]: side by side on a wide button, the icon above the label
/// on a square or tall one, the label alone when the icon would squeeze it below the minimum size. The
/// label takes no step of the type scale above `cap` pixels (0: no cap), so that a row of buttons reads
/// at one size. With a null `list` it only lays them out.
FaceContent drawContent(ImDrawList* list, const theme::Fonts& fonts, icons::Icon icon,
                        const std::string& text, ImVec2 min, ImVec2 max, float scale, ImU32 ink, ImU32 back,
                        float cap = 0) {
  FaceContent out;
  auto capped = [&](Type t) {
    while (cap > 0 && t > Type::Small && theme::pixels(t, scale) > cap + 0.01f)
      t = static_cast<Type>(static_cast<int>(t) - 1);
    return t;
  };
  const float w = max.x - min.x, h = max.y - min.y;
  const float pad = std::max(2.0f, 0.08f * std::min(w, h));
  const float gap = theme::kGap * scale;
  auto drawIcon = [&](ImVec2 c, float side) {
    if (list) icons::draw(*list, icon, c, side, ink, back);
    out.icon = {c.x - side / 2, c.y - side / 2, side, side};
  };
  if (text.empty()) {
    if (icon != icons::Icon::None) drawIcon(ImVec2(min.x + w / 2, min.y + h / 2), std::min(w, h) * 0.6f);
    return out;
  }
  const ImVec2 whole(w - 2 * pad, h - 2 * pad);
  if (icon != icons::Icon::None) {
    if (w >= 1.45f * h) {
      const float side = h * 0.5f;
      if (auto l = fitLabel(fonts, text, ImVec2(whole.x - side - gap, whole.y),
                            capped(h >= 80 * scale ? Type::Heading : Type::Body), scale)) {
        const float left = min.x + (w - (side + gap + l->extent.x)) / 2;
        drawIcon(ImVec2(left + side / 2, min.y + h / 2), side);
        out.label = drawLabel(list, fonts, *l, ImVec2(left + side + gap, min.y),
                              ImVec2(left + side + gap + l->extent.x, max.y), ink);
        out.labelPx = l->px;
        return out;
      }
    } else {
      const float side = std::min(w * 0.5f, h * 0.4f);
      if (auto l = fitLabel(fonts, text, ImVec2(whole.x, whole.y - side - gap), capped(Type::Small), scale)) {
        const float top = min.y + (h - (side + gap * 0.5f + l->extent.y)) / 2;
        drawIcon(ImVec2(min.x + w / 2, top + side / 2), side);
        const float labelTop = top + side + gap * 0.5f;
        out.label =
            drawLabel(list, fonts, *l, ImVec2(min.x, labelTop), ImVec2(max.x, labelTop + l->extent.y), ink);
        out.labelPx = l->px;
        return out;
      }
    }
  }
  // The label alone: large on a big button (a level's number), the body size otherwise.
  const Type largest = capped(h >= 100 * scale && w >= 100 * scale ? Type::Title : Type::Body);
  std::optional<Label> l = fitLabel(fonts, text, whole, largest, scale);
  if (!l) l = measured(fonts, theme::kMinTextPixels, text, {});  // it cannot fit: the layout shows it spill
  out.label = drawLabel(list, fonts, *l, min, max, ink);
  out.labelPx = l->px;
  return out;
}

/// `text` broken into lines no wider than `width` at `px`, at spaces where it can.
std::vector<std::string> wrapLines(const theme::Fonts& fonts, float px, const std::string& text,
                                   float width) {
  std::vector<std::string> lines;
  const char* at = text.c_str();
  const char* end = at + text.size();
  ImFont* font = fonts.forPixels(px);
  const float scale = px / font->FontSize;
  while (at < end) {
    const char* cut = font->CalcWordWrapPositionA(scale, at, end, width);
    if (cut == at) cut = at + 1;  // a single glyph wider than the width still takes a line
    std::string line(at, cut);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
    at = cut;
    while (at < end && (*at == ' ' || *at == '\n')) ++at;
  }
  return lines;
}

/// Where a text's lines went and at what size.
struct TextInk {
  ScreenRect ink;
  float px = 0;
};

/// Draws a text in its rect at its step of the type scale: centred on one line when it fits, else
/// wrapped into centred lines, stepping down the scale (and below it, to the minimum size) until they
/// fit the rect's height.
TextInk drawText(ImDrawList* list, const theme::Fonts& fonts, const UIText& text, ImVec2 min, ImVec2 max,
                 float scale) {
  const ImVec2 size(max.x - min.x, max.y - min.y);
  const ImU32 ink = rgba(text.color);
  // Light text gets a soft dark shadow, so that it reads over a bright sky as well as on a card.
  const bool light = 0.3f * text.color.r + 0.59f * text.color.g + 0.11f * text.color.b > 0.5f;
  const ImU32 shadow = theme::kShadow.withAlpha(0.55f * text.color.a).u32();
  auto put = [&](float linePx, ImVec2 at, const std::string& line) {
    ImFont* font = fonts.forPixels(linePx);
    if (light) {
      const float d = std::max(1.0f, linePx / 18);
      list->AddText(font, linePx, ImVec2(at.x + d, at.y + d), shadow, line.c_str());
    }
    list->AddText(font, linePx, at, ink, line.c_str());
  };
  float px = theme::textPixels(text.fontSize, scale);
  ImVec2 one = extentOf(fonts, px, text.text, 0);
  if (one.x > size.x && one.x > 0) {
    // Wrapped lines, as large as fit the height; one line shrunk to the width is the last resort.
    for (float tryPx = px; tryPx >= theme::kMinTextPixels; tryPx = std::max(tryPx * 0.9f, tryPx - 1)) {
      const std::vector<std::string> lines = wrapLines(fonts, tryPx, text.text, size.x);
      float widest = 0, height = 0;
      for (const std::string& line : lines) {
        const ImVec2 e = extentOf(fonts, tryPx, line, 0);
        widest = std::max(widest, e.x);
        height += e.y;
      }
      if (height > size.y || widest > size.x + 1) continue;
      float y = min.y + (size.y - height) / 2;
      for (const std::string& line : lines) {
        const ImVec2 e = extentOf(fonts, tryPx, line, 0);
        put(tryPx, ImVec2(min.x + (size.x - e.x) / 2, y), line);
        y += e.y;
      }
      return {{min.x + (size.x - widest) / 2, min.y + (size.y - height) / 2, widest, height}, tryPx};
    }
    px = std::max(theme::kMinTextPixels, px * size.x / one.x);
    one = extentOf(fonts, px, text.text, 0);
  }
  const ImVec2 at(min.x + (size.x - one.x) / 2, min.y + (size.y - one.y) / 2);
  put(px, at, text.text);
  return {{at.x, at.y, one.x, one.y}, px};
}

/// The icon a text carries before it: the volume labels, and coins before a coin count or its label
/// (drawn only where it has room, so a tight label leaves it to the count beside it).
icons::Icon textIcon(const GameObject& o, const std::string& text) {
  const std::string name = lowered(o.name()), said = lowered(text);
  const bool label = name.size() >= 5 && name.compare(name.size() - 5, 5, "label") == 0;
  if (name.find("coin") != std::string::npos || (label && said.find("coins") != std::string::npos))
    return icons::Icon::Coins;
  if (!label) return icons::Icon::None;
  if (name.find("music") != std::string::npos) return icons::Icon::Music;
  if (name.find("sound") != std::string::npos) return icons::Icon::Sound;
  return icons::Icon::None;
}

/// The rounded face of a button or pedal, by its state.
void drawFace(ImDrawList* list, ImVec2 min, ImVec2 max, Rgba face, bool hovered, bool held, bool disabled,
              bool marked, float scale) {
  const float round = std::min(theme::kRadiusSmall * scale, std::min(max.x - min.x, max.y - min.y) * 0.3f);
  Rgba c = face;
  if (disabled)
    c = theme::kDisabled;
  else if (held)
    c = face.shade(0.75f);
  else if (hovered)
    c = face.shade(1.2f);
  // A soft shadow, then the face with a lighter top half, then the rim.
  const float d = theme::kShadowOffset * scale;
  list->AddRectFilled(ImVec2(min.x + d * 0.6f, min.y + d), ImVec2(max.x + d * 0.6f, max.y + d),
                      theme::kShadow.u32(), round);
  list->AddRectFilled(min, max, c.u32(), round);
  list->AddRectFilled(ImVec2(min.x + round * 0.3f, min.y + 1),
                      ImVec2(max.x - round * 0.3f, (min.y + max.y) / 2), theme::kInk.withAlpha(0.07f).u32(),
                      round, ImDrawFlags_RoundCornersTop);
  list->AddRect(min, max, marked ? theme::kInk.u32() : c.shade(1.5f, 0.6f).u32(), round, 0,
                marked ? std::max(2.0f, 3 * scale) : std::max(1.0f, scale));
}

/// Which layer's controls apply now: objects under the driving layer while a car is driven, under the
/// on-foot layer while the hero walks, and neither while a cut-scene plays (a travelling camera is on).
struct Layers {
  const GameObject* driving = nullptr;
  const GameObject* onFoot = nullptr;
  Controlled::Kind now = Controlled::Kind::None;

  explicit Layers(const FrameView& game) {
    if (!game.director) return;
    driving = game.director.drivingLayer;
    onFoot = game.director.onFootLayer;
    now = game.cutScene ? Controlled::Kind::None : game.controlled.kind;
  }
  bool applies(const GameObject& o) const {
    for (const GameObject* p = &o; p; p = p->parent()) {
      if (p == driving) return now == Controlled::Kind::Car;
      if (p == onFoot) return now == Controlled::Kind::Hero;
    }
    return true;
  }
};

}  // namespace

UiPlacement UiPlacement::fit(float windowWidth, float windowHeight) {
  return fit(windowWidth, windowHeight, 0, 0);
}

UiPlacement UiPlacement::fit(float windowWidth, float windowHeight, float top, float bottom) {
  UiPlacement p;
  top = std::max(0.0f, top);
  bottom = std::max(0.0f, bottom);
  if (!(windowWidth > 0) || !(windowHeight > 0)) return p;
  float height = windowHeight - top - bottom;
  if (height <= 0) {
    // Banners that leave no room between them (a window a few pixels high): fit the whole window.
    top = bottom = 0;
    height = windowHeight;
  }
  p.scale = std::min(windowWidth / kReferenceWidth, height / kReferenceHeight);
  p.offsetX = (windowWidth - kReferenceWidth * p.scale) / 2;
  p.offsetY = top + (height - kReferenceHeight * p.scale) / 2;
  return p;
}

void UiLayer::record(replay::Event::Kind kind, const Component& c, float value, const std::string& text) {
  if (recordAction)
    recordAction({.kind = kind, .place = replay::placeOf(c.gameObject()), .text = text, .value = {value}});
}

void UiLayer::run(const std::string& what, const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    log_.error(what + " failed: " + e.what());
  }
}

std::optional<UiLayer::Drawn> UiLayer::drawnRect(const GameObject& object) const {
  for (const Drawn& d : drawn_)
    if (d.object.get() == &object) return d;
  return std::nullopt;
}

void UiLayer::draw(Scene& scene, const FrameView& game, float width, float height, const UiFrame& frame) {
  drawn_.clear();
  pending_.clear();
  layout_ = UiLayout{};
  layout_.width = width;
  layout_.height = height;
  layout_.banners = frame.banners;
  holds_ = TouchHolds{};

  // The banners reserve their strips: the reference screen fits between them.
  float top = 0, bottom = 0;
  for (const ScreenRect& b : frame.banners) {
    if (b.y <= 0.5f)
      top = std::max(top, b.bottom());
    else
      bottom = std::max(bottom, height - b.y);
  }
  const UiPlacement place = UiPlacement::fit(width, height, top, bottom);
  layout_.placement = place;
  const theme::Fonts& fonts = fonts_ ? *fonts_ : noFonts_;
  const Layers layers(game);
  // An opaque image over the whole screen (a loading screen, a menu page) hides and blocks everything
  // drawn before it: those objects are skipped.
  size_t cover = 0, index = 0;
  scene.visit([&](GameObject& o) {
    ++index;
    if (!o.activeInHierarchy() || !layers.applies(o)) return;
    const UIElement* element = o.getComponent<UIElement>();
    const Image* image = o.getComponent<Image>();
    if (!element || !image || !image->enabled() || o.getComponent<Button>()) return;
    const UIRect& r = element->rect;
    const bool whole = r.x <= 0 && r.y <= 0 && r.x + r.w >= UiPlacement::kReferenceWidth &&
                       r.y + r.h >= UiPlacement::kReferenceHeight;
    if (whole && image->color.a >= 0.99f) cover = index;
  });
  // A row of buttons reads at one size: the buttons under one parent at the same top and height take no
  // larger a label than the smallest any of them needs.
  using Row = std::tuple<const GameObject*, int, int>;
  auto rowOf = [](const GameObject& o, const UIRect& r) {
    return Row{o.parent(), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.h))};
  };
  std::map<Row, float> rowCaps;
  index = 0;
  scene.visit([&](GameObject& o) {
    if (++index < cover || !o.activeInHierarchy() || !layers.applies(o)) return;
    const UIElement* element = o.getComponent<UIElement>();
    const Button* b = o.getComponent<Button>();
    if (!element || !b || !b->enabled() || !b->hold.empty() || b->label.empty() || o.getComponent<UIText>())
      return;
    if (const Image* im = o.getComponent<Image>();
        im && im->enabled() && lowered(im->sprite).rfind("avatar", 0) == 0)
      return;
    const UIRect& r = element->rect;
    const FaceContent fit = drawContent(nullptr, fonts, icons::iconFor(o.name(), b->label), b->label,
                                        ImVec2(place.x(r.x), place.y(r.y)),
                                        ImVec2(place.x(r.x + r.w), place.y(r.y + r.h)), place.scale, 0, 0);
    const auto [row, fresh] = rowCaps.emplace(rowOf(o, r), fit.labelPx);
    if (!fresh) row->second = std::min(row->second, fit.labelPx);
  });
  index = 0;

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin("##scene_ui", nullptr, flags);
  ImDrawList* list = ImGui::GetWindowDrawList();
  storyTexts_.update(game);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  bool wheelSeen = false;

  scene.visit([&](GameObject& o) {
    if (++index < cover || !o.activeInHierarchy()) return;
    const UIElement* element = o.getComponent<UIElement>();
    if (!element || !layers.applies(o) || storyTexts_.hides(o)) return;
    const UIRect& r = element->rect;
    const bool fullScreen = r.x <= 0 && r.y <= 0 && r.x + r.w >= UiPlacement::kReferenceWidth &&
                            r.y + r.h >= UiPlacement::kReferenceHeight;
    const ImVec2 min(place.x(r.x), place.y(r.y));
    const ImVec2 size(r.w * place.scale, r.h * place.scale);
    const ImVec2 max(min.x + size.x, min.y + size.y);
    if (size.x <= 0 || size.y <= 0) return;
    const bool takesPointer = (o.getComponent<Button>() && o.getComponent<Button>()->enabled()) ||
                              (o.getComponent<Slider>() && o.getComponent<Slider>()->enabled()) ||
                              (o.getComponent<InputField>() && o.getComponent<InputField>()->enabled());
    drawn_.push_back({Ref<GameObject>(&o), min.x, min.y, max.x, max.y, takesPointer});
    ImGui::PushID(static_cast<int>(o.handleIndex()));
    ImGui::PushID(static_cast<int>(o.handleGeneration()));

    Image* image = o.getComponent<Image>();
    if (image && !image->enabled()) image = nullptr;
    Button* button = o.getComponent<Button>();
    if (button && !button->enabled()) button = nullptr;
    const UIText* text = o.getComponent<UIText>();
    if (text && (!text->enabled() || text->text.empty())) text = nullptr;
    const bool hasTextComponent = o.getComponent<UIText>() != nullptr;

    // A hold control shows in the control modes it belongs to; "left" and "right" in the buttons mode,
    // "wheel" in the wheel mode, the others in every mode.
    const std::string kind = button ? button->hold : std::string();
    const bool holdShown =
        !kind.empty() &&
        ((kind != "left" && kind != "right" && kind != "wheel") ||
         ((kind == "left" || kind == "right") && frame.controlMode == DrivingInput::kButtons) ||
         (kind == "wheel" && frame.controlMode == DrivingInput::kSteeringWheel));
    if (image && (!button || holdShown)) {
      const bool panel = !o.transform().children().empty();
      if (fullScreen) {
        drawPicture(list, *image, ImVec2(0, 0), ImVec2(width, height), true, panel, place.scale);
      } else {
        // An image against an edge of the reference screen reaches the window's edge (a corner shade,
        // a strip), so the spare margin of a wider or taller window does not cut it off.
        const ImVec2 from(r.x <= 0 ? 0 : min.x, r.y <= 0 ? 0 : min.y);
        const ImVec2 to(r.x + r.w >= UiPlacement::kReferenceWidth ? width : max.x,
                        r.y + r.h >= UiPlacement::kReferenceHeight ? height : max.y);
        drawPicture(list, *image, from, to, false, panel, place.scale);
      }
    }

    if (button && !kind.empty()) {
      if (holdShown) {
        UiLayout::Control c = controlAt(o.path(), button->label, box(min, max), kind, false);
        ImGui::SetCursorScreenPos(min);
        ImGui::BeginDisabled(!button->interactable);
        ImGui::InvisibleButton("##hold", size);
        bool held = ImGui::IsItemActive();
        const bool hovered = ImGui::IsItemHovered();
        ImGui::EndDisabled();
        ImVec2 at = mouse;  // where the pointer or the finger holding the control is
        if (kind != "wheel" && kind != "joystick" && button->interactable)
          for (const Finger& f : frame.fingers)
            if (f.x >= min.x && f.x < max.x && f.y >= min.y && f.y < max.y) held = true;
        if (kind == "wheel" || kind == "joystick") {
          const float radius = std::min(size.x, size.y) / 2;
          const ImVec2 centre(min.x + size.x / 2, min.y + size.y / 2);
          c.rect = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
          if (button->interactable)
            for (const Finger& f : frame.fingers)
              if (std::hypot(f.startX - centre.x, f.startY - centre.y) <= radius) {
                held = true;
                at = ImVec2(f.x, f.y);
                break;
              }
          if (kind == "wheel") {
            // Dragged round, it turns as far as the pointer goes round its centre (more than half a turn
            // either way included); let go, it springs back.
            wheelSeen = true;
            const float angle = std::atan2(at.x - centre.x, -(at.y - centre.y));
            const bool activated = held && !wheelWasHeld_;
            wheelWasHeld_ = held;
            if (activated) {
              wheelLastAngle_ = angle;
              wheelDegrees_ = 0;
            }
            if (held) {
              float step = angle - wheelLastAngle_;
              if (step > kPi) step -= 2 * kPi;
              if (step < -kPi) step += 2 * kPi;
              wheelLastAngle_ = angle;
              const float full = DrivingInputTuning{}.fullWheelDegrees;
              wheelDegrees_ = std::clamp(wheelDegrees_ + step * 180 / kPi, -full, full);
              holds_.wheelHeld = true;
              holds_.wheelDegrees = wheelDegrees_;
            } else {
              wheelDegrees_ = 0;
            }
            const float thick = std::max(3.0f, radius * 0.16f);
            drawRing(list, centre, radius, thick);
            const float a = wheelDegrees_ * kPi / 180;
            for (float spoke : {0.0f, 2 * kPi / 3, -2 * kPi / 3}) {
              const float s = a + spoke;
              list->AddLine(centre,
                            ImVec2(centre.x + (radius - thick) * std::sin(s),
                                   centre.y - (radius - thick) * std::cos(s)),
                            theme::kInk.withAlpha(0.7f).u32(), thick * 0.6f);
            }
            list->AddCircleFilled(centre, radius * 0.2f, theme::kAccent.u32(), 24);
            list->AddCircleFilled(ImVec2(centre.x + (radius - thick / 2) * std::sin(a),
                                         centre.y - (radius - thick / 2) * std::cos(a)),
                                  thick * 0.7f, theme::kCardEdge.u32(), 16);
          } else {
            // The stick's deflection from the centre, at most the ring's radius; y up.
            float dx = 0, dy = 0;
            if (held && radius > 0) {
              dx = (at.x - centre.x) / (radius * 0.8f);
              dy = -(at.y - centre.y) / (radius * 0.8f);
              const float length = std::sqrt(dx * dx + dy * dy);
              if (length > 1) {
                dx /= length;
                dy /= length;
              }
              holds_.joystickX = dx;
              holds_.joystickY = dy;
            }
            if (!image) drawRing(list, centre, radius, std::max(2.0f, radius * 0.1f));
            list->AddCircleFilled(ImVec2(centre.x + dx * radius * 0.6f, centre.y - dy * radius * 0.6f),
                                  radius * 0.35f,
                                  (held ? theme::kMarked : theme::kAccent.withAlpha(0.9f)).u32(), 32);
          }
        } else {
          const Rgba face = kind == "gas"     ? theme::kGo
                            : kind == "brake" ? theme::kStop
                                              : theme::kAccent.withAlpha(0.85f);
          drawFace(list, min, max, face, hovered, held, !button->interactable, false, place.scale);
          const icons::Icon icon = icons::iconFor(o.name(), button->label, kind);
          if (kind == "left" || kind == "right") {
            // The arrow is the label: the words "Left" and "Right" add nothing to it.
            const ImVec2 c0(min.x + size.x / 2, min.y + size.y / 2);
            const float side = std::min(size.x, size.y) * 0.5f;
            icons::draw(*list, icon, c0, side, theme::kInk.u32(), face.u32());
            c.label = {c0.x - side / 2, c0.y - side / 2, side, side};
            c.icon = icons::nameOf(icon);
            c.iconRect = c.label;
          } else {
            const FaceContent content = drawContent(list, fonts, icon, button->label, min, max, place.scale,
                                                    theme::kInk.u32(), face.u32());
            c.label = content.label;
            c.labelPx = content.labelPx;
            if (content.icon.w > 0) {
              c.icon = icons::nameOf(icon);
              c.iconRect = content.icon;
            }
          }
          if (held) {
            if (kind == "gas") holds_.gas = true;
            if (kind == "brake") holds_.brake = true;
            if (kind == "left") holds_.left = true;
            if (kind == "right") holds_.right = true;
          }
        }
        layout_.controls.push_back(std::move(c));
      }
    } else if (button) {
      const Rgba face = image && !plainWhite(image->color) ? fromColor(image->color) : theme::kAccent;
      const bool marked = button->controlMode >= 0 && button->controlMode == frame.controlMode;
      ImGui::SetCursorScreenPos(min);
      ImGui::BeginDisabled(!button->interactable);
      const bool clicked = ImGui::InvisibleButton("##button", size);
      const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
      ImGui::EndDisabled();
      if (clicked) {
        Ref<Button> target(button);
        pending_.emplace_back("button " + o.path(), [this, target] {
          if (Button* b = target.get()) {
            record(replay::Event::Kind::Click, *b);
            b->click();
          }
        });
      }
      drawFace(list, min, max, marked ? theme::kMarked : face, hovered, held, !button->interactable, marked,
               place.scale);
      UiLayout::Control c =
          controlAt(o.path(), hasTextComponent ? std::string() : button->label, box(min, max), {}, marked);
      if (image && lowered(image->sprite).rfind("avatar", 0) == 0) {
        // An avatar choice: the portrait on the face, the label in a corner badge.
        const float inset = std::min(size.x, size.y) * 0.1f;
        drawAvatar(list, ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset),
                   image->sprite, theme::kRadiusSmall * place.scale * 0.8f, place.scale);
        // The number in a corner badge, never smaller than the smallest text.
        const float badgeSide = std::min(std::max(size.x * 0.3f, theme::kMinTextPixels * 1.5f), size.x);
        const ImVec2 badge(min.x + badgeSide, min.y + std::min(badgeSide, size.y));
        list->AddRectFilled(min, badge, theme::kAccent.shade(0.8f).u32(), theme::kRadiusSmall * place.scale);
        if (!hasTextComponent) {
          const FaceContent content = drawContent(list, fonts, icons::Icon::None, button->label, min, badge,
                                                  place.scale, theme::kInk.u32(), theme::kAccent.u32());
          c.label = content.label;
          c.labelPx = content.labelPx;
        }
      } else if (!hasTextComponent) {
        const icons::Icon icon = icons::iconFor(o.name(), button->label);
        const auto row = rowCaps.find(rowOf(o, r));
        const FaceContent content =
            drawContent(list, fonts, icon, button->label, min, max, place.scale, theme::kInk.u32(),
                        (marked ? theme::kMarked : face).u32(), row == rowCaps.end() ? 0 : row->second);
        c.label = content.label;
        c.labelPx = content.labelPx;
        if (content.icon.w > 0) {
          c.icon = icons::nameOf(icon);
          c.iconRect = content.icon;
        }
      }
      if (text) c.text = text->text;
      layout_.controls.push_back(std::move(c));
    }

    // Sliders and fields write their value at the body size (less on a thin control), from the font
    // rasterised nearest that size.
    const float widgetPx = theme::pixels(
        theme::pixels(Type::Body, place.scale) <= size.y * 0.62f ? Type::Body : Type::Small, place.scale);
    ImFont* widgetFont = fonts.forPixels(widgetPx);
    ImGui::PushFont(widgetFont);
    ImGui::SetWindowFontScale(widgetPx / widgetFont->FontSize);
    const float framePad = std::max(0.0f, (size.y - ImGui::GetFontSize()) / 2);
    if (Slider* slider = o.getComponent<Slider>(); slider && slider->enabled()) {
      float value = slider->value();
      const float lo = std::min(slider->minValue, slider->maxValue);
      const float hi = std::max(slider->minValue, slider->maxValue);
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(size.x);
      const float pad = std::max(0.0f, (size.y - ImGui::GetFontSize()) / 2);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, pad));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, size.y / 2);
      ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, size.y / 2);
      ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, size.y * 0.8f);
      ImGui::PushStyleColor(ImGuiCol_FrameBg, theme::kField.vec());
      ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, theme::kField.shade(1.25f).vec());
      ImGui::PushStyleColor(ImGuiCol_FrameBgActive, theme::kField.shade(1.4f).vec());
      ImGui::PushStyleColor(ImGuiCol_SliderGrab, theme::kMarked.vec());
      ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, theme::kMarked.shade(1.15f).vec());
      ImGui::PushStyleColor(ImGuiCol_Text, theme::kInk.vec());
      if (ImGui::SliderFloat("##slider", &value, lo, hi, "%.2f")) {
        Ref<Slider> target(slider);
        pending_.emplace_back("slider " + o.path(), [this, target, value] {
          if (Slider* s = target.get()) {
            record(replay::Event::Kind::Slide, *s, value);
            s->setValue(value);
          }
        });
      }
      ImGui::PopStyleColor(6);
      ImGui::PopStyleVar(4);
      UiLayout::Control c = controlAt(o.path(), {}, box(min, max), {}, false);
      c.labelPx = widgetPx;
      layout_.controls.push_back(std::move(c));
    }
    if (InputField* field = o.getComponent<InputField>(); field && field->enabled()) {
      std::string value = field->text;
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(size.x);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8 * place.scale, framePad));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, theme::kRadiusSmall * place.scale);
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, std::max(1.0f, place.scale));
      ImGui::PushStyleColor(ImGuiCol_FrameBg, theme::kField.vec());
      ImGui::PushStyleColor(ImGuiCol_Border, theme::kCardEdge.withAlpha(0.6f).vec());
      ImGui::PushStyleColor(ImGuiCol_Text, theme::kInk.vec());
      if (ImGui::InputTextWithHint("##input", field->placeholder.c_str(), &value)) {
        field->text = value;
        record(replay::Event::Kind::Text, *field, 0, value);
      }
      if (ImGui::IsItemDeactivatedAfterEdit()) {
        Ref<InputField> target(field);
        pending_.emplace_back("input field " + o.path(), [this, target] {
          if (InputField* f = target.get()) {
            record(replay::Event::Kind::EndEdit, *f);
            f->endEdit();
          }
        });
      }
      ImGui::PopStyleColor(3);
      ImGui::PopStyleVar(3);
      UiLayout::Control c = controlAt(o.path(), field->text, box(min, max), {}, false);
      c.labelPx = widgetPx;
      layout_.controls.push_back(std::move(c));
    }
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();

    if (text) {
      const TextInk drawnText = drawText(list, fonts, *text, min, max, place.scale);
      const ScreenRect& ink = drawnText.ink;
      UiLayout::Text t;
      t.path = o.path();
      t.text = text->text;
      t.rect = box(min, max);
      t.ink = ink;
      t.px = drawnText.px;
      // A volume label or a coin count carries its icon just before its first line, when there is room.
      if (const icons::Icon icon = textIcon(o, text->text); icon != icons::Icon::None && !button) {
        const float side = std::min(drawnText.px * 1.05f, ink.h);
        const float x = ink.x - theme::kGap * place.scale - side;
        if (x >= min.x) {
          icons::draw(*list, icon, ImVec2(x + side / 2, ink.y + ink.h / 2), side, rgba(text->color),
                      theme::kCard.u32());
          t.icon = icons::nameOf(icon);
          t.iconRect = {x, ink.y + ink.h / 2 - side / 2, side, side};
        }
      }
      layout_.texts.push_back(std::move(t));
      // A button's own text is its label.
      if (button && !layout_.controls.empty() && layout_.controls.back().path == o.path()) {
        layout_.controls.back().label = ink;
        layout_.controls.back().labelPx = drawnText.px;
      }
    }
    ImGui::PopID();
    ImGui::PopID();
  });

  if (!wheelSeen) {
    wheelDegrees_ = 0;
    wheelWasHeld_ = false;
  }
  ImGui::End();
  ImGui::PopStyleVar(2);

  // Actions last: they may switch panels on and off or replace the scene.
  auto actions = std::move(pending_);
  pending_.clear();
  for (auto& [what, action] : actions) run(what, action);
}

}  // namespace cr
