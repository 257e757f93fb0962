// The interface's shapes, labels and texts drawn with Dear ImGui in the game's theme (ui_paint.h).

#include "app/window/ui_paint.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "app/window/portrait.h"
#include "platform/object.h"

namespace cr::ui_paint {

using theme::Rgba;
using theme::Type;

std::string lowered(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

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

void darken(ImDrawList& list, int from, float factor) {
  const auto scaled = [factor](ImU32 c, int shift) {
    const float v = static_cast<float>((c >> shift) & 0xFF) * factor;
    return static_cast<ImU32>(std::lround(std::clamp(v, 0.0f, 255.0f))) << shift;
  };
  for (int i = std::max(from, 0); i < list.VtxBuffer.Size; ++i) {
    ImU32& c = list.VtxBuffer[i].col;
    c = (c & IM_COL32_A_MASK) | scaled(c, IM_COL32_R_SHIFT) | scaled(c, IM_COL32_G_SHIFT) |
        scaled(c, IM_COL32_B_SHIFT);
  }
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
Rgba over(const Rgba& top, const Rgba& under) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  const float w = under.a * (1 - top.a);
  return {(top.r * top.a + under.r * w) / a, (top.g * top.a + under.g * w) / a,
          (top.b * top.a + under.b * w) / a, a};
}

void drawCard(ImDrawList* list, ImVec2 min, ImVec2 max, const Rgba& face, float round, bool rim,
              float scale) {
  // A dark edge along the foot, then the face as it looked over the soft shadow a card once had under
  // it: one layer where there were two, a sliver of the pixels.
  const float d = theme::kShadowOffset * scale;
  list->AddRectFilled(ImVec2(min.x + round * 0.5f, max.y - d), ImVec2(max.x - round * 0.5f, max.y + d),
                      theme::kShadow.u32(), d);
  list->AddRectFilled(min, max, over(face, theme::kShadow).u32(), round);
  if (rim) list->AddRect(min, max, theme::kCardEdge.u32(), round, 0, std::max(1.0f, 2 * scale));
}

void drawAvatar(ImDrawList* list, ImVec2 min, ImVec2 max, const std::string& name, float round, float scale) {
  drawPortrait(*list, min, max, portraitLook(portraitNumber(name)), round);
  list->AddRect(min, max, theme::kCardEdge.u32(), round, 0, std::max(1.0f, 2 * scale));
}

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

/// A button's icon and label inside [min, max]: side by side on a wide button, the icon above the label
/// on a square or tall one, the label alone when the icon would squeeze it below the minimum size. The
/// label takes no step of the type scale above `cap` pixels (0: no cap), so that a row of buttons reads
/// at one size. With a null `list` it only lays them out.
FaceContent drawContent(ImDrawList* list, const theme::Fonts& fonts, icons::Icon icon,
                        const std::string& text, ImVec2 min, ImVec2 max, float scale, ImU32 ink, ImU32 back,
                        float cap) {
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

namespace {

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

}  // namespace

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
  // A dark edge along the foot, then the face in two halves, the upper one lighter (each pixel drawn
  // once, not a sheen laid over the face), then the rim.
  const float d = theme::kShadowOffset * scale;
  const float mid = std::round((min.y + max.y) / 2);
  list->AddRectFilled(ImVec2(min.x + round * 0.6f, max.y - d * 0.5f), ImVec2(max.x - round * 0.6f, max.y + d),
                      theme::kShadow.u32(), d);
  const Rgba lower = over(c, theme::kShadow), upper = over(theme::kInk.withAlpha(0.07f), lower);
  list->AddRectFilled(ImVec2(min.x, mid), max, lower.u32(), round, ImDrawFlags_RoundCornersBottom);
  list->AddRectFilled(min, ImVec2(max.x, mid + 1), upper.u32(), round, ImDrawFlags_RoundCornersTop);
  list->AddRect(min, max, marked ? theme::kInk.u32() : c.shade(1.5f, 0.6f).u32(), round, 0,
                marked ? std::max(2.0f, 3 * scale) : std::max(1.0f, scale));
}

}  // namespace cr::ui_paint
