// The scene's interface drawn from its item list with Dear ImGui, and the player's intents carried out.

#include "app/window/ui.h"

#include <imgui.h>

#include <algorithm>
#include <exception>

#include "app/window/icons.h"
#include "app/window/theme.h"
#include "app/window/ui_paint.h"
#include "engine/driving_input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace cr {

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

void UiLayer::intend(UiIntent intent) {
  for (UiIntent& kept : intents_)
    if (kept.kind == intent.kind && kept.target.get() == intent.target.get()) {
      kept = std::move(intent);
      return;
    }
  intents_.push_back(std::move(intent));
}

void UiLayer::applyIntents(Scene* current) {
  std::vector<UiIntent> intents = std::move(intents_);
  intents_.clear();
  for (const UiIntent& intent : intents) {
    // Checked as the game is now: an earlier intent or a key may have closed the panel or changed scene.
    Component* c = intent.target.get();
    if (!c || !current || &c->gameObject().scene() != current || c->gameObject().destroyed() ||
        !c->isActiveAndEnabled())
      continue;
    const std::string& path = c->gameObject().path();
    switch (intent.kind) {
      case UiIntent::Kind::Click: {
        auto* b = static_cast<Button*>(c);
        if (!b->interactable) break;
        run("button " + path, [&] {
          record(replay::Event::Kind::Click, *b);
          b->click();
        });
        break;
      }
      case UiIntent::Kind::Slide: {
        auto* s = static_cast<Slider*>(c);
        run("slider " + path, [&] {
          record(replay::Event::Kind::Slide, *s, intent.value);
          s->setValue(intent.value);
        });
        break;
      }
      case UiIntent::Kind::Text: {
        auto* f = static_cast<InputField*>(c);
        f->text = intent.text;
        record(replay::Event::Kind::Text, *f, 0, intent.text);
        break;
      }
      case UiIntent::Kind::EndEdit: {
        auto* f = static_cast<InputField*>(c);
        run("input field " + path, [&] {
          record(replay::Event::Kind::EndEdit, *f);
          f->endEdit();
        });
        break;
      }
    }
  }
}

const UiItems& UiLayer::collect(const FrameView& game) {
  items_ = collectUiItems(game, storyTexts_);
  return items_;
}

void UiLayer::draw(const FrameView& game, float width, float height, const UiFrame& frame) {
  collect(game);
  draw(width, height, frame);
}

void UiLayer::draw(float width, float height, const UiFrame& frame) {
  drawn_.clear();
  layout_ = UiLayout{};
  layout_.width = width;
  layout_.height = height;
  layout_.banners = frame.banners;
  holds_ = TouchHolds{};
  wheelSeen_ = false;

  // The banners reserve their strips: the reference screen fits between them.
  float top = 0, bottom = 0;
  for (const ScreenRect& b : frame.banners) {
    if (b.y <= 0.5f)
      top = std::max(top, b.bottom());
    else
      bottom = std::max(bottom, height - b.y);
  }
  UiPaint paint;
  paint.place = UiPlacement::fit(width, height, top, bottom);
  paint.width = width;
  paint.height = height;
  paint.frame = &frame;
  paint.fonts = fonts_ ? fonts_ : &noFonts_;
  layout_.placement = paint.place;
  const UiPlacement& place = paint.place;
  const UiGameState& game = items_.game;
  const std::vector<UiItem>& items = items_.items;

  // A row of buttons reads at one size: the buttons under one parent at the same top and height take no
  // larger a label than the smallest any of them needs.
  for (size_t i = items_.cover; i < items.size(); ++i) {
    const UiItem& item = items[i];
    const Button* b = item.button;
    if (!game.applies(item.layer) || !b || !b->hold.empty() || b->label.empty() || item.anyText) continue;
    if (item.image && ui_paint::lowered(item.image->sprite).rfind("avatar", 0) == 0) continue;
    const UIRect& r = item.element->rect;
    const ui_paint::FaceContent fit =
        ui_paint::drawContent(nullptr, *paint.fonts, icons::iconFor(item.object->name(), b->label), b->label,
                              ImVec2(place.x(r.x), place.y(r.y)),
                              ImVec2(place.x(r.x + r.w), place.y(r.y + r.h)), place.scale, 0, 0);
    const auto [row, fresh] = paint.rowCaps.emplace(UiPaint::rowOf(*item.object, r), fit.labelPx);
    if (!fresh) row->second = std::min(row->second, fit.labelPx);
  }

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin("##scene_ui", nullptr, flags);
  paint.list = ImGui::GetWindowDrawList();
  paint.mouse = ImGui::GetIO().MousePos;

  const int underShade = paint.list->VtxBuffer.Size;  // the first vertex of the items under the shade
  for (size_t i = items_.cover; i < items.size(); ++i) {
    const UiItem& item = items[i];
    if (!game.applies(item.layer) || item.storyHidden) continue;
    UiCell cell;
    cell.rect = item.element->rect;
    const UIRect& r = cell.rect;
    cell.fullScreen = coversReferenceScreen(r.x, r.y, r.w, r.h);
    cell.min = ImVec2(place.x(r.x), place.y(r.y));
    cell.size = ImVec2(r.w * place.scale, r.h * place.scale);
    cell.max = ImVec2(cell.min.x + cell.size.x, cell.min.y + cell.size.y);
    if (cell.size.x <= 0 || cell.size.y <= 0) continue;
    const GameObject& o = *item.object;
    drawn_.push_back({Ref<GameObject>(item.object), cell.min.x, cell.min.y, cell.max.x, cell.max.y,
                      item.button || item.slider || item.field});
    ImGui::PushID(static_cast<int>(o.handleIndex()));
    ImGui::PushID(static_cast<int>(o.handleGeneration()));

    // A hold control shows in the control modes it belongs to; "left" and "right" in the buttons mode,
    // "wheel" in the wheel mode, the others in every mode.
    const std::string kind = item.button ? item.button->hold : std::string();
    const bool holdShown =
        !kind.empty() &&
        ((kind != "left" && kind != "right" && kind != "wheel") ||
         ((kind == "left" || kind == "right") && frame.controlMode == DrivingInput::kButtons) ||
         (kind == "wheel" && frame.controlMode == DrivingInput::kSteeringWheel));
    const bool shadeLeft = shadeInView_ && items_.shadeItem == i;
    // The view lays the (black) shade under the whole interface: what was drawn before it is darkened
    // here as the shade drawn over it would have darkened it.
    if (shadeLeft && items_.shade) ui_paint::darken(*paint.list, underShade, 1 - items_.shade->a);
    if (item.image && (!item.button || holdShown) && !shadeLeft) drawImage(paint, item, cell);
    if (holdShown && kind == "wheel")
      drawWheel(paint, item, cell);
    else if (holdShown && kind == "joystick")
      drawJoystick(paint, item, cell);
    else if (holdShown)
      drawHoldButton(paint, item, cell);
    else if (item.button && kind.empty())
      drawButton(paint, item, cell);
    if (item.slider) drawSlider(paint, item, cell);
    if (item.field) drawField(paint, item, cell);
    if (item.text) drawText(paint, item, cell);
    ImGui::PopID();
    ImGui::PopID();
  }

  if (!wheelSeen_) {
    wheelDegrees_ = 0;
    wheelWasHeld_ = false;
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

}  // namespace cr
