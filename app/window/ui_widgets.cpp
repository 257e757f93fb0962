// One function per kind of the interface's widgets (ui.h): each draws one item's part from the item
// list and records what the player did with it as an intent.

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "app/window/icons.h"
#include "app/window/theme.h"
#include "app/window/ui.h"
#include "app/window/ui_paint.h"
#include "engine/driving_input.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace cr {

using namespace ui_paint;  // NOLINT: the widgets are written in the painter's words
using theme::Rgba;
using theme::Type;

namespace {

/// Whether the pointer or a finger holds a hold control: the pointer by ImGui's active item, a pedal or
/// arrow by any finger on it, the wheel and the joystick by a finger that first touched them (`at`
/// becomes that finger, else stays the pointer).
struct Hold {
  bool held = false, hovered = false;
  ImVec2 at;
};

Hold holdOf(const UiPaint& paint, const Button& button, const UiCell& cell, bool round) {
  Hold h;
  h.at = paint.mouse;
  ImGui::SetCursorScreenPos(cell.min);
  ImGui::BeginDisabled(!button.interactable);
  ImGui::InvisibleButton("##hold", cell.size);
  h.held = ImGui::IsItemActive();
  h.hovered = ImGui::IsItemHovered();
  ImGui::EndDisabled();
  if (!button.interactable) return h;
  if (!round) {
    for (const Finger& f : paint.frame->fingers)
      if (f.x >= cell.min.x && f.x < cell.max.x && f.y >= cell.min.y && f.y < cell.max.y) h.held = true;
    return h;
  }
  const float radius = std::min(cell.size.x, cell.size.y) / 2;
  const ImVec2 centre(cell.min.x + cell.size.x / 2, cell.min.y + cell.size.y / 2);
  for (const Finger& f : paint.frame->fingers)
    if (std::hypot(f.startX - centre.x, f.startY - centre.y) <= radius) {
      h.held = true;
      h.at = ImVec2(f.x, f.y);
      break;
    }
  return h;
}

/// The control's record for the layout, its rect the circle a round control takes input in.
UiLayout::Control roundControl(const UiItem& item, const UiCell& cell) {
  const float radius = std::min(cell.size.x, cell.size.y) / 2;
  const ImVec2 centre(cell.min.x + cell.size.x / 2, cell.min.y + cell.size.y / 2);
  UiLayout::Control c =
      controlAt(item.object->path(), item.button->label, box(cell.min, cell.max), item.button->hold, false);
  c.rect = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
  return c;
}

/// Sliders and fields write their value at the body size (less on a thin control), from the font
/// rasterised nearest that size. Pushes that font; the caller pops it.
float pushWidgetFont(const UiPaint& paint, const UiCell& cell) {
  const float scale = paint.place.scale;
  const float px = theme::pixels(
      theme::pixels(Type::Body, scale) <= cell.size.y * 0.62f ? Type::Body : Type::Small, scale);
  ImFont* font = paint.fonts->forPixels(px);
  ImGui::PushFont(font);
  ImGui::SetWindowFontScale(px / font->FontSize);
  return px;
}

void popWidgetFont() {
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopFont();
}

}  // namespace

UiPaint::Row UiPaint::rowOf(const GameObject& o, const UIRect& r) {
  return Row{o.parent(), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.h))};
}

void UiLayer::drawImage(const UiPaint& paint, const UiItem& item, const UiCell& cell) {
  const UIRect& r = cell.rect;
  if (cell.fullScreen) {
    drawPicture(paint.list, *item.image, ImVec2(0, 0), ImVec2(paint.width, paint.height), true, item.panel,
                paint.place.scale);
    return;
  }
  // An image against an edge of the reference screen reaches the window's edge (a corner shade, a
  // strip), so the spare margin of a wider or taller window does not cut it off.
  const ImVec2 from(r.x <= 0 ? 0 : cell.min.x, r.y <= 0 ? 0 : cell.min.y);
  const ImVec2 to(r.x + r.w >= UiPlacement::kReferenceWidth ? paint.width : cell.max.x,
                  r.y + r.h >= UiPlacement::kReferenceHeight ? paint.height : cell.max.y);
  drawPicture(paint.list, *item.image, from, to, false, item.panel, paint.place.scale);
}

void UiLayer::drawHoldButton(const UiPaint& paint, const UiItem& item, const UiCell& cell) {
  const Button& button = *item.button;
  const std::string& kind = button.hold;
  const Hold h = holdOf(paint, button, cell, false);
  UiLayout::Control c = controlAt(item.object->path(), button.label, box(cell.min, cell.max), kind, false);
  const Rgba face = kind == "gas"     ? theme::kGo
                    : kind == "brake" ? theme::kStop
                                      : theme::kAccent.withAlpha(0.85f);
  ui_paint::drawFace(paint.list, cell.min, cell.max, face, h.hovered, h.held, !button.interactable, false,
                     paint.place.scale);
  const icons::Icon icon = icons::iconFor(item.object->name(), button.label, kind);
  if (kind == "left" || kind == "right") {
    // The arrow is the label: the words "Left" and "Right" add nothing to it.
    const ImVec2 c0(cell.min.x + cell.size.x / 2, cell.min.y + cell.size.y / 2);
    const float side = std::min(cell.size.x, cell.size.y) * 0.5f;
    icons::draw(*paint.list, icon, c0, side, theme::kInk.u32(), face.u32());
    c.label = {c0.x - side / 2, c0.y - side / 2, side, side};
    c.icon = icons::nameOf(icon);
    c.iconRect = c.label;
  } else {
    const FaceContent content = drawContent(paint.list, *paint.fonts, icon, button.label, cell.min, cell.max,
                                            paint.place.scale, theme::kInk.u32(), face.u32());
    c.label = content.label;
    c.labelPx = content.labelPx;
    if (content.icon.w > 0) {
      c.icon = icons::nameOf(icon);
      c.iconRect = content.icon;
    }
  }
  if (h.held) {
    if (kind == "gas") holds_.gas = true;
    if (kind == "brake") holds_.brake = true;
    if (kind == "left") holds_.left = true;
    if (kind == "right") holds_.right = true;
  }
  layout_.controls.push_back(std::move(c));
}

void UiLayer::drawWheel(const UiPaint& paint, const UiItem& item, const UiCell& cell) {
  const Hold h = holdOf(paint, *item.button, cell, true);
  const float radius = std::min(cell.size.x, cell.size.y) / 2;
  const ImVec2 centre(cell.min.x + cell.size.x / 2, cell.min.y + cell.size.y / 2);
  // Dragged round, it turns as far as the pointer goes round its centre (more than half a turn either
  // way included); let go, it springs back.
  wheelSeen_ = true;
  const float angle = std::atan2(h.at.x - centre.x, -(h.at.y - centre.y));
  const bool activated = h.held && !wheelWasHeld_;
  wheelWasHeld_ = h.held;
  if (activated) {
    wheelLastAngle_ = angle;
    wheelDegrees_ = 0;
  }
  if (h.held) {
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
  ImDrawList* list = paint.list;
  const float thick = std::max(3.0f, radius * 0.16f);
  drawRing(list, centre, radius, thick);
  const float a = wheelDegrees_ * kPi / 180;
  for (float spoke : {0.0f, 2 * kPi / 3, -2 * kPi / 3}) {
    const float s = a + spoke;
    list->AddLine(
        centre, ImVec2(centre.x + (radius - thick) * std::sin(s), centre.y - (radius - thick) * std::cos(s)),
        theme::kInk.withAlpha(0.7f).u32(), thick * 0.6f);
  }
  list->AddCircleFilled(centre, radius * 0.2f, theme::kAccent.u32(), 24);
  list->AddCircleFilled(
      ImVec2(centre.x + (radius - thick / 2) * std::sin(a), centre.y - (radius - thick / 2) * std::cos(a)),
      thick * 0.7f, theme::kCardEdge.u32(), 16);
  layout_.controls.push_back(roundControl(item, cell));
}

void UiLayer::drawJoystick(const UiPaint& paint, const UiItem& item, const UiCell& cell) {
  const Hold h = holdOf(paint, *item.button, cell, true);
  const float radius = std::min(cell.size.x, cell.size.y) / 2;
  const ImVec2 centre(cell.min.x + cell.size.x / 2, cell.min.y + cell.size.y / 2);
  // The stick's deflection from the centre, at most the ring's radius; y up.
  float dx = 0, dy = 0;
  if (h.held && radius > 0) {
    dx = (h.at.x - centre.x) / (radius * 0.8f);
    dy = -(h.at.y - centre.y) / (radius * 0.8f);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 1) {
      dx /= length;
      dy /= length;
    }
    holds_.joystickX = dx;
    holds_.joystickY = dy;
  }
  if (!item.image) drawRing(paint.list, centre, radius, std::max(2.0f, radius * 0.1f));
  paint.list->AddCircleFilled(ImVec2(centre.x + dx * radius * 0.6f, centre.y - dy * radius * 0.6f),
                              radius * 0.35f,
                              (h.held ? theme::kMarked : theme::kAccent.withAlpha(0.9f)).u32(), 32);
  layout_.controls.push_back(roundControl(item, cell));
}

void UiLayer::drawButton(const UiPaint& paint, const UiItem& item, const UiCell& cell) {
  Button& button = *item.button;
  const GameObject& o = *item.object;
  const Image* image = item.image;
  const float scale = paint.place.scale;
  ImDrawList* list = paint.list;
  const Rgba face = image && !plainWhite(image->color) ? fromColor(image->color) : theme::kAccent;
  const bool marked = button.controlMode >= 0 && button.controlMode == paint.frame->controlMode;
  ImGui::SetCursorScreenPos(cell.min);
  ImGui::BeginDisabled(!button.interactable);
  const bool clicked = ImGui::InvisibleButton("##button", cell.size);
  const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  ImGui::EndDisabled();
  if (clicked) intend({.kind = UiIntent::Kind::Click, .target = Ref<Component>(&button)});
  ui_paint::drawFace(list, cell.min, cell.max, marked ? theme::kMarked : face, hovered, held,
                     !button.interactable, marked, scale);
  UiLayout::Control c =
      controlAt(o.path(), item.anyText ? std::string() : button.label, box(cell.min, cell.max), {}, marked);
  if (image && lowered(image->sprite).rfind("avatar", 0) == 0) {
    // An avatar choice: the portrait on the face, the label in a corner badge.
    const ImVec2 size = cell.size, min = cell.min, max = cell.max;
    const float inset = std::min(size.x, size.y) * 0.1f;
    drawAvatar(list, ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset),
               image->sprite, theme::kRadiusSmall * scale * 0.8f, scale);
    // The number in a corner badge, never smaller than the smallest text.
    const float badgeSide = std::min(std::max(size.x * 0.3f, theme::kMinTextPixels * 1.5f), size.x);
    const ImVec2 badge(min.x + badgeSide, min.y + std::min(badgeSide, size.y));
    list->AddRectFilled(min, badge, theme::kAccent.shade(0.8f).u32(), theme::kRadiusSmall * scale);
    if (!item.anyText) {
      const FaceContent content = drawContent(list, *paint.fonts, icons::Icon::None, button.label, min, badge,
                                              scale, theme::kInk.u32(), theme::kAccent.u32());
      c.label = content.label;
      c.labelPx = content.labelPx;
    }
  } else if (!item.anyText) {
    const icons::Icon icon = icons::iconFor(o.name(), button.label);
    const auto row = paint.rowCaps.find(UiPaint::rowOf(o, cell.rect));
    const FaceContent content =
        drawContent(list, *paint.fonts, icon, button.label, cell.min, cell.max, scale, theme::kInk.u32(),
                    (marked ? theme::kMarked : face).u32(), row == paint.rowCaps.end() ? 0 : row->second);
    c.label = content.label;
    c.labelPx = content.labelPx;
    if (content.icon.w > 0) {
      c.icon = icons::nameOf(icon);
      c.iconRect = content.icon;
    }
  }
  if (item.text) c.text = item.text->text;
  layout_.controls.push_back(std::move(c));
}

void UiLayer::drawSlider(const UiPaint& paint, const UiItem& item, const UiCell& cell) {
  Slider& slider = *item.slider;
  const float px = pushWidgetFont(paint, cell);
  const ImVec2 size = cell.size;
  float value = slider.value();
  const float lo = std::min(slider.minValue, slider.maxValue);
  const float hi = std::max(slider.minValue, slider.maxValue);
  ImGui::SetCursorScreenPos(cell.min);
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
  if (ImGui::SliderFloat("##slider", &value, lo, hi, "%.2f"))
    intend({.kind = UiIntent::Kind::Slide, .target = Ref<Component>(&slider), .value = value});
  ImGui::PopStyleColor(6);
  ImGui::PopStyleVar(4);
  popWidgetFont();
  UiLayout::Control c = controlAt(item.object->path(), {}, box(cell.min, cell.max), {}, false);
  c.labelPx = px;
  layout_.controls.push_back(std::move(c));
}

void UiLayer::drawField(const UiPaint& paint, const UiItem& item, const UiCell& cell) {
  InputField& field = *item.field;
  const float px = pushWidgetFont(paint, cell);
  const float scale = paint.place.scale;
  const float framePad = std::max(0.0f, (cell.size.y - ImGui::GetFontSize()) / 2);
  std::string value = field.text;
  ImGui::SetCursorScreenPos(cell.min);
  ImGui::SetNextItemWidth(cell.size.x);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8 * scale, framePad));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, theme::kRadiusSmall * scale);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, std::max(1.0f, scale));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, theme::kField.vec());
  ImGui::PushStyleColor(ImGuiCol_Border, theme::kCardEdge.withAlpha(0.6f).vec());
  ImGui::PushStyleColor(ImGuiCol_Text, theme::kInk.vec());
  // While the field has the keyboard ImGui keeps the text being typed; the component gets it when the
  // intent is carried out.
  if (ImGui::InputTextWithHint("##input", field.placeholder.c_str(), &value))
    intend({.kind = UiIntent::Kind::Text, .target = Ref<Component>(&field), .text = value});
  if (ImGui::IsItemDeactivatedAfterEdit())
    intend({.kind = UiIntent::Kind::EndEdit, .target = Ref<Component>(&field)});
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
  popWidgetFont();
  UiLayout::Control c = controlAt(item.object->path(), value, box(cell.min, cell.max), {}, false);
  c.labelPx = px;
  layout_.controls.push_back(std::move(c));
}

void UiLayer::drawText(const UiPaint& paint, const UiItem& item, const UiCell& cell) {
  const UIText& text = *item.text;
  const float scale = paint.place.scale;
  const TextInk drawnText = ui_paint::drawText(paint.list, *paint.fonts, text, cell.min, cell.max, scale);
  const ScreenRect& ink = drawnText.ink;
  UiLayout::Text t;
  t.path = item.object->path();
  t.text = text.text;
  t.rect = box(cell.min, cell.max);
  t.ink = ink;
  t.px = drawnText.px;
  // A volume label or a coin count carries its icon just before its first line, when there is room.
  if (const icons::Icon icon = textIcon(*item.object, text.text); icon != icons::Icon::None && !item.button) {
    const float side = std::min(drawnText.px * 1.05f, ink.h);
    const float x = ink.x - theme::kGap * scale - side;
    if (x >= cell.min.x) {
      icons::draw(*paint.list, icon, ImVec2(x + side / 2, ink.y + ink.h / 2), side, rgba(text.color),
                  theme::kCard.u32());
      t.icon = icons::nameOf(icon);
      t.iconRect = {x, ink.y + ink.h / 2 - side / 2, side, side};
    }
  }
  const std::string path = t.path;
  layout_.texts.push_back(std::move(t));
  // A button's own text is its label.
  if (item.button && !layout_.controls.empty() && layout_.controls.back().path == path) {
    layout_.controls.back().label = ink;
    layout_.controls.back().labelPx = drawnText.px;
  }
}

}  // namespace cr
