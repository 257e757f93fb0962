// Dear ImGui drawing of the scene's interface components, in the game's theme.

#include "app/window/ui.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <numbers>

#include "app/window/control.h"
#include "director/Gamplay.h"
#include "engine/driving_input.h"
#include "platform/cutscene.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace cr {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The theme.
const ImVec4 kCard(0.07f, 0.09f, 0.14f, 0.90f);
const ImVec4 kCardEdge(0.98f, 0.70f, 0.20f, 0.85f);
const ImVec4 kAccent(0.15f, 0.45f, 0.80f, 0.96f);
const ImVec4 kAccentMarked(0.96f, 0.62f, 0.12f, 1.0f);
const ImVec4 kInk(0.96f, 0.97f, 1.0f, 1.0f);
const ImVec4 kBackdrop(0.06f, 0.08f, 0.13f, 1.0f);

ImU32 u32(const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); }
ImU32 rgba(const Color& c) { return u32(ImVec4(c.r, c.g, c.b, c.a)); }
ImVec4 vec(const Color& c) { return ImVec4(c.r, c.g, c.b, c.a); }
ImVec4 shade(const ImVec4& c, float factor, float alpha = -1) {
  return ImVec4(std::min(c.x * factor, 1.0f), std::min(c.y * factor, 1.0f), std::min(c.z * factor, 1.0f),
                alpha < 0 ? c.w : alpha);
}
bool plainWhite(const Color& c) { return c.r >= 0.99f && c.g >= 0.99f && c.b >= 0.99f && c.a >= 0.99f; }

std::string lowered(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

ScreenRect box(ImVec2 min, ImVec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

/// The first digit in a picture name, as a small number that varies a portrait (0 when none).
int pictureNumber(const std::string& name) {
  for (char c : name)
    if (c >= '0' && c <= '9') return c - '0';
  return 0;
}

void drawGradient(ImDrawList* list, ImVec2 min, ImVec2 max, const ImVec4& base) {
  const ImU32 top = u32(shade(base, 1.6f, 1)), bottom = u32(shade(base, 0.55f, 1));
  list->AddRectFilledMultiColor(min, max, top, top, bottom, bottom);
  // A skyline along the bottom, the same every frame.
  const float w = max.x - min.x, h = max.y - min.y;
  const ImU32 towers = u32(shade(base, 0.35f, 0.9f));
  float x = min.x;
  for (int i = 0; x < max.x; ++i) {
    const float width = w * (0.035f + 0.02f * static_cast<float>((i * 7) % 5));
    const float height = h * (0.08f + 0.05f * static_cast<float>((i * 11) % 6));
    list->AddRectFilled(ImVec2(x, max.y - height), ImVec2(std::min(x + width, max.x), max.y), towers);
    x += width + w * 0.004f;
  }
}

void drawPortrait(ImDrawList* list, ImVec2 min, ImVec2 max, const Color& colour, int number, float round) {
  const ImVec4 back = plainWhite(colour) ? shade(kAccent, 0.8f) : vec(colour);
  list->AddRectFilled(min, max, u32(shade(back, 0.6f)), round);
  const float w = max.x - min.x, h = max.y - min.y;
  // Each avatar its own colours: hue steps by the picture's number.
  float r, g, b;
  ImGui::ColorConvertHSVtoRGB(0.08f + 0.27f * static_cast<float>(number), 0.55f, 0.85f, r, g, b);
  const ImU32 shirt = u32(ImVec4(r, g, b, 1));
  const ImU32 skin = u32(ImVec4(0.93f, 0.78f, 0.64f, 1));
  const ImVec2 centre(min.x + w / 2, min.y + h * 0.40f);
  const float head = std::min(w, h) * 0.19f;
  list->PushClipRect(min, max, true);
  list->AddCircleFilled(ImVec2(centre.x, min.y + h * 1.02f), std::min(w, h) * 0.42f, shirt, 32);
  list->AddCircleFilled(centre, head, skin, 24);
  list->AddCircleFilled(ImVec2(centre.x, centre.y - head * 0.55f), head * 0.85f,
                        u32(ImVec4(0.2f, 0.14f, 0.1f, 1)), 24);
  list->AddCircleFilled(ImVec2(centre.x, centre.y + head * 0.15f), head * 0.82f, skin, 24);
  list->PopClipRect();
  list->AddRect(min, max, u32(kCardEdge), round, 0, std::max(1.0f, w * 0.02f));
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
                          radius * 0.13f * (0.5f + 0.5f * fade), u32(shade(kCardEdge, 1, fade)), 12);
  }
}

void drawRing(ImDrawList* list, ImVec2 centre, float radius, float thickness) {
  list->AddCircleFilled(centre, radius, u32(ImVec4(0.05f, 0.07f, 0.12f, 0.35f)), 48);
  list->AddCircle(centre, radius - thickness / 2, u32(ImVec4(0.96f, 0.97f, 1, 0.75f)), 48, thickness);
}

/// An image: its shape by picture name, else a card in its colour (with the theme's edge when it is a
/// `panel` holding other elements).
void drawPicture(ImDrawList* list, const Image& image, ImVec2 min, ImVec2 max, bool fullScreen, bool panel,
                 float scale) {
  const std::string name = lowered(image.sprite);
  const float w = max.x - min.x, h = max.y - min.y;
  const float round = fullScreen ? 0 : std::min(14 * scale, std::min(w, h) * 0.25f);
  if (name.find("background") != std::string::npos) {
    drawGradient(list, min, max, plainWhite(image.color) ? kBackdrop : vec(image.color));
  } else if (name.rfind("avatar", 0) == 0) {
    drawPortrait(list, min, max, image.color, pictureNumber(name), round);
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
    if (fullScreen) {
      drawGradient(list, min, max, kBackdrop);
    } else {
      list->AddRectFilled(min, max, u32(kCard), round);
      if (panel) list->AddRect(min, max, u32(kCardEdge), round, 0, std::max(1.0f, 2 * scale));
    }
  } else {
    list->AddRectFilled(min, max, rgba(image.color), h < 12 * scale ? 0 : round);
    if (panel && !fullScreen && image.color.a > 0.5f)
      list->AddRect(min, max, u32(kCardEdge), round, 0, std::max(1.0f, 2 * scale));
  }
}

/// Lines of `text` at `px` within `wrapWidth` (0: one line), and how big they come out.
ImVec2 extentOf(ImFont* font, float px, const std::string& text, float wrapWidth) {
  return font->CalcTextSizeA(px, FLT_MAX, wrapWidth, text.c_str());
}

/// A label for a control of `size`: one line scaled to fit, or two lines when that reads larger.
struct Label {
  float px = 0;
  std::string first, second;  // second empty: one line
};

Label fitLabel(ImFont* font, const std::string& text, ImVec2 size) {
  Label l;
  const float maxW = size.x * 0.86f, maxH = size.y * 0.8f;
  const float want = std::min(size.y * 0.42f, maxH);
  auto fitLine = [&](const std::string& s, float height) {
    float px = std::min(want, height);
    const float width = extentOf(font, px, s, 0).x;
    if (width > maxW && width > 0) px *= maxW / width;
    return px;
  };
  l.first = text;
  l.px = fitLine(text, maxH);
  if (l.px < want * 0.75f) {
    // Split at the space nearest the middle, if any, and keep the split when it reads larger.
    size_t best = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == ' ' && (best == std::string::npos ||
                             std::abs(static_cast<int>(i) - static_cast<int>(text.size() / 2)) <
                                 std::abs(static_cast<int>(best) - static_cast<int>(text.size() / 2))))
        best = i;
    if (best != std::string::npos) {
      const std::string a = text.substr(0, best), b = text.substr(best + 1);
      const float px = std::min(fitLine(a, maxH / 2.2f), fitLine(b, maxH / 2.2f));
      if (px > l.px) {
        l.px = px;
        l.first = a;
        l.second = b;
      }
    }
  }
  l.px = std::max(l.px, 1.0f);
  return l;
}

/// Draws a fitted label centred in [min, max]; returns where its ink went.
ScreenRect drawLabel(ImDrawList* list, ImFont* font, const std::string& text, ImVec2 min, ImVec2 max,
                     ImU32 ink) {
  if (text.empty()) return {};
  const ImVec2 size(max.x - min.x, max.y - min.y);
  const Label l = fitLabel(font, text, size);
  const ImVec2 a = extentOf(font, l.px, l.first, 0);
  if (l.second.empty()) {
    const ImVec2 at(min.x + (size.x - a.x) / 2, min.y + (size.y - a.y) / 2);
    list->AddText(font, l.px, at, ink, l.first.c_str());
    return {at.x, at.y, a.x, a.y};
  }
  const ImVec2 b = extentOf(font, l.px, l.second, 0);
  const float total = a.y + b.y;
  const float top = min.y + (size.y - total) / 2;
  list->AddText(font, l.px, ImVec2(min.x + (size.x - a.x) / 2, top), ink, l.first.c_str());
  list->AddText(font, l.px, ImVec2(min.x + (size.x - b.x) / 2, top + a.y), ink, l.second.c_str());
  const float width = std::max(a.x, b.x);
  return {min.x + (size.x - width) / 2, top, width, total};
}

/// `text` broken into lines no wider than `width` at `px`, at spaces where it can.
std::vector<std::string> wrapLines(ImFont* font, float px, const std::string& text, float width) {
  std::vector<std::string> lines;
  const char* at = text.c_str();
  const char* end = at + text.size();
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

/// Draws a text in its rect: centred on one line when it fits, else wrapped into centred lines, shrunk
/// until they fit the rect's height. Returns where the ink went.
ScreenRect drawText(ImDrawList* list, ImFont* font, const UIText& text, ImVec2 min, ImVec2 max, float scale) {
  const ImVec2 size(max.x - min.x, max.y - min.y);
  float px = std::max(1.0f, text.fontSize * scale);
  const ImU32 ink = rgba(text.color);
  ImVec2 one = extentOf(font, px, text.text, 0);
  if (one.x > size.x && one.x > 0) {
    // Wrapped lines, as large as fit the height; one line shrunk to the width is the last resort.
    for (float tryPx = px; tryPx >= 6; tryPx *= 0.9f) {
      const std::vector<std::string> lines = wrapLines(font, tryPx, text.text, size.x);
      float widest = 0, height = 0;
      for (const std::string& line : lines) {
        const ImVec2 e = extentOf(font, tryPx, line, 0);
        widest = std::max(widest, e.x);
        height += e.y;
      }
      if (height > size.y || widest > size.x + 1) continue;
      float y = min.y + (size.y - height) / 2;
      for (const std::string& line : lines) {
        const ImVec2 e = extentOf(font, tryPx, line, 0);
        list->AddText(font, tryPx, ImVec2(min.x + (size.x - e.x) / 2, y), ink, line.c_str());
        y += e.y;
      }
      return {min.x + (size.x - widest) / 2, min.y + (size.y - height) / 2, widest, height};
    }
    px *= size.x / one.x;
    one = extentOf(font, px, text.text, 0);
  }
  const ImVec2 at(min.x + (size.x - one.x) / 2, min.y + (size.y - one.y) / 2);
  list->AddText(font, px, at, ink, text.text.c_str());
  return {at.x, at.y, one.x, one.y};
}

/// The rounded face of a button or pedal, by its state.
void drawFace(ImDrawList* list, ImVec2 min, ImVec2 max, ImVec4 face, bool hovered, bool held, bool disabled,
              bool marked, float scale) {
  const float round = std::min(12 * scale, std::min(max.x - min.x, max.y - min.y) * 0.3f);
  ImVec4 c = face;
  if (disabled)
    c = ImVec4(0.35f, 0.37f, 0.42f, 0.8f);
  else if (held)
    c = shade(face, 0.75f);
  else if (hovered)
    c = shade(face, 1.2f);
  // A soft shadow, then the face, then a light top edge.
  list->AddRectFilled(ImVec2(min.x + 2 * scale, min.y + 3 * scale),
                      ImVec2(max.x + 2 * scale, max.y + 3 * scale), IM_COL32(0, 0, 0, 70), round);
  list->AddRectFilled(min, max, u32(c), round);
  list->AddRect(min, max, marked ? u32(ImVec4(1, 1, 1, 1)) : u32(shade(c, 1.5f, 0.6f)), round, 0,
                marked ? std::max(2.0f, 3 * scale) : std::max(1.0f, scale));
}

/// Which layer's controls apply now: objects under the driving layer while a car is driven, under the
/// on-foot layer while the hero walks, and neither while a cut-scene plays (a travelling camera is on).
struct Layers {
  const GameObject* driving = nullptr;
  const GameObject* onFoot = nullptr;
  Controlled::Kind now = Controlled::Kind::None;

  explicit Layers(Scene& scene) {
    const Gamplay* director = Gamplay::instance.get();
    if (!director || &director->gameObject().scene() != &scene) return;
    driving = director->drivocavas.get();
    onFoot = director->walkothings.get();
    now = controlledNow(scene).kind;
    bool cutScene = false;
    scene.visit([&](GameObject& o) {
      if (cutScene || !o.activeInHierarchy()) return;
      if (const CameraPath* path = o.getComponent<CameraPath>(); path && path->enabled()) cutScene = true;
    });
    if (cutScene) now = Controlled::Kind::None;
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

void UiLayer::draw(Scene& scene, float width, float height, const UiFrame& frame) {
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
  ImFont* font = font_ ? font_ : ImGui::GetFont();
  const Layers layers(scene);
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
  if (font_) ImGui::PushFont(font_);
  ImDrawList* list = ImGui::GetWindowDrawList();
  storyTexts_.update(scene);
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
        UiLayout::Control c{o.path(), button->label, box(min, max), {}, kind, false};
        ImGui::SetCursorScreenPos(min);
        ImGui::BeginDisabled(!button->interactable);
        ImGui::InvisibleButton("##hold", size);
        const bool held = ImGui::IsItemActive();
        const bool hovered = ImGui::IsItemHovered();
        ImGui::EndDisabled();
        if (kind == "wheel" || kind == "joystick") {
          const float radius = std::min(size.x, size.y) / 2;
          const ImVec2 centre(min.x + size.x / 2, min.y + size.y / 2);
          c.rect = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
          if (kind == "wheel") {
            // Dragged round, it turns as far as the pointer goes round its centre (more than half a turn
            // either way included); let go, it springs back.
            wheelSeen = true;
            const float angle = std::atan2(mouse.x - centre.x, -(mouse.y - centre.y));
            if (ImGui::IsItemActivated()) {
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
                            u32(ImVec4(0.96f, 0.97f, 1, 0.7f)), thick * 0.6f);
            }
            list->AddCircleFilled(centre, radius * 0.2f, u32(kAccent), 24);
            list->AddCircleFilled(ImVec2(centre.x + (radius - thick / 2) * std::sin(a),
                                         centre.y - (radius - thick / 2) * std::cos(a)),
                                  thick * 0.7f, u32(kCardEdge), 16);
          } else {
            // The stick's deflection from the centre, at most the ring's radius; y up.
            float dx = 0, dy = 0;
            if (held && radius > 0) {
              dx = (mouse.x - centre.x) / (radius * 0.8f);
              dy = -(mouse.y - centre.y) / (radius * 0.8f);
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
                                  radius * 0.35f, u32(held ? kAccentMarked : shade(kAccent, 1, 0.9f)), 32);
          }
        } else {
          const ImVec4 face = kind == "gas"     ? ImVec4(0.16f, 0.58f, 0.32f, 0.92f)
                              : kind == "brake" ? ImVec4(0.72f, 0.20f, 0.18f, 0.92f)
                                                : shade(kAccent, 1, 0.85f);
          drawFace(list, min, max, face, hovered, held, !button->interactable, false, place.scale);
          if (kind == "left" || kind == "right") {
            const float d = kind == "left" ? -1.0f : 1.0f;
            const ImVec2 c0(min.x + size.x / 2, min.y + size.y / 2);
            const float s = std::min(size.x, size.y) * 0.25f;
            list->AddTriangleFilled(ImVec2(c0.x + d * s, c0.y), ImVec2(c0.x - d * s * 0.7f, c0.y - s),
                                    ImVec2(c0.x - d * s * 0.7f, c0.y + s), u32(kInk));
            c.label = {c0.x - s, c0.y - s, 2 * s, 2 * s};
          } else {
            c.label = drawLabel(list, font, button->label, min, max, u32(kInk));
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
      const ImVec4 face = image && !plainWhite(image->color) ? vec(image->color) : kAccent;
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
      drawFace(list, min, max, marked ? kAccentMarked : face, hovered, held, !button->interactable, marked,
               place.scale);
      UiLayout::Control c{o.path(), hasTextComponent ? std::string() : button->label, box(min, max), {}, {},
                          marked};
      if (image && lowered(image->sprite).rfind("avatar", 0) == 0) {
        // An avatar choice: the portrait on the face, the label in a corner badge.
        const float inset = std::min(size.x, size.y) * 0.1f;
        drawPortrait(list, ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset),
                     image->color, pictureNumber(image->sprite), 8 * place.scale);
        const ImVec2 badge(min.x + size.x * 0.34f, min.y + size.y * 0.34f);
        list->AddRectFilled(min, badge, u32(shade(kAccent, 0.8f)), 8 * place.scale);
        if (!hasTextComponent) c.label = drawLabel(list, font, button->label, min, badge, u32(kInk));
      } else if (!hasTextComponent) {
        c.label = drawLabel(list, font, button->label, min, max, u32(kInk));
      }
      if (text) c.text = text->text;
      layout_.controls.push_back(std::move(c));
    }

    ImGui::SetWindowFontScale(std::clamp(size.y * 0.45f, 8.0f, 40.0f * place.scale) /
                              (font_ ? fontPixels_ : ImGui::GetFont()->FontSize));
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
      ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.16f, 0.19f, 0.27f, 0.95f));
      ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.2f, 0.24f, 0.34f, 0.95f));
      ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.22f, 0.27f, 0.38f, 0.95f));
      ImGui::PushStyleColor(ImGuiCol_SliderGrab, kAccentMarked);
      ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, shade(kAccentMarked, 1.15f));
      ImGui::PushStyleColor(ImGuiCol_Text, kInk);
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
      layout_.controls.push_back({o.path(), {}, box(min, max), {}, {}, false});
    }
    if (InputField* field = o.getComponent<InputField>(); field && field->enabled()) {
      std::string value = field->text;
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(size.x);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8 * place.scale, framePad));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8 * place.scale);
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, std::max(1.0f, place.scale));
      ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.16f, 0.19f, 0.27f, 0.95f));
      ImGui::PushStyleColor(ImGuiCol_Border, shade(kCardEdge, 1, 0.6f));
      ImGui::PushStyleColor(ImGuiCol_Text, kInk);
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
      layout_.controls.push_back({o.path(), field->text, box(min, max), {}, {}, false});
    }
    ImGui::SetWindowFontScale(1.0f);

    if (text) {
      const ScreenRect ink = drawText(list, font, *text, min, max, place.scale);
      layout_.texts.push_back({o.path(), text->text, box(min, max), ink});
      // A button's own text is its label.
      if (button && !layout_.controls.empty() && layout_.controls.back().path == o.path())
        layout_.controls.back().label = ink;
    }
    ImGui::PopID();
    ImGui::PopID();
  });

  if (!wheelSeen) wheelDegrees_ = 0;
  if (font_) ImGui::PopFont();
  ImGui::End();
  ImGui::PopStyleVar(2);

  // Actions last: they may switch panels on and off or replace the scene.
  auto actions = std::move(pending_);
  pending_.clear();
  for (auto& [what, action] : actions) run(what, action);
}

}  // namespace cr
