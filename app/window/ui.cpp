// Dear ImGui drawing of the scene's interface components.

#include "app/window/ui.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <exception>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace cr {
namespace {

ImU32 rgba(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

ImVec4 shade(const Color& c, float factor) {
  return ImVec4(std::min(c.r * factor, 1.0f), std::min(c.g * factor, 1.0f), std::min(c.b * factor, 1.0f),
                c.a);
}

}  // namespace

UiPlacement UiPlacement::fit(float windowWidth, float windowHeight) {
  UiPlacement p;
  if (windowWidth <= 0 || windowHeight <= 0) return p;
  p.scale = std::min(windowWidth / kReferenceWidth, windowHeight / kReferenceHeight);
  p.offsetX = (windowWidth - kReferenceWidth * p.scale) / 2;
  p.offsetY = (windowHeight - kReferenceHeight * p.scale) / 2;
  return p;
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

void UiLayer::draw(Scene& scene, float width, float height) {
  controls_ = 0;
  drawn_.clear();
  pending_.clear();
  const UiPlacement place = UiPlacement::fit(width, height);
  ImFont* font = font_ ? font_ : ImGui::GetFont();
  const float basePixels = font_ ? fontPixels_ : ImGui::GetFont()->FontSize;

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

  scene.visit([&](GameObject& o) {
    if (!o.activeInHierarchy()) return;
    const UIElement* element = o.getComponent<UIElement>();
    if (!element) return;
    const UIRect& r = element->rect;
    const ImVec2 min(place.x(r.x), place.y(r.y));
    const ImVec2 size(r.w * place.scale, r.h * place.scale);
    const ImVec2 max(min.x + size.x, min.y + size.y);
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
    if (image && !button) {
      list->AddRectFilled(min, max, rgba(image->color));
      if (!image->sprite.empty() && size.y >= 10) {
        // The picture's name, small and faint, so a placeholder rectangle still says what it shows.
        const float px = std::min(size.y * 0.3f, 16 * place.scale);
        const Color& c = image->color;
        const float luma = 0.3f * c.r + 0.6f * c.g + 0.1f * c.b;
        const ImU32 ink = luma > 0.5f ? IM_COL32(0, 0, 0, 110) : IM_COL32(255, 255, 255, 110);
        list->AddText(font, px, ImVec2(min.x + 4, min.y + 2), ink, image->sprite.c_str());
      }
    }

    // Controls size their label to the rect: about half its height.
    const float labelPixels = std::clamp(size.y * 0.45f, 8.0f, 40.0f * place.scale);
    ImGui::SetWindowFontScale(labelPixels / basePixels);
    if (button) {
      ++controls_;
      const Color face = image ? image->color : Color{0.22f, 0.32f, 0.5f, 0.92f};
      ImGui::PushStyleColor(ImGuiCol_Button, shade(face, 1.0f));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, shade(face, 1.2f));
      ImGui::PushStyleColor(ImGuiCol_ButtonActive, shade(face, 0.8f));
      const bool hasText = o.getComponent<UIText>() != nullptr;
      std::string label = hasText ? std::string() : button->label;
      if (label.empty() && !hasText && image) label = image->sprite;
      label += "##button";
      ImGui::SetCursorScreenPos(min);
      ImGui::BeginDisabled(!button->interactable);
      if (ImGui::Button(label.c_str(), size)) {
        Ref<Button> target(button);
        pending_.emplace_back("button " + o.path(), [target] {
          if (Button* b = target.get()) b->click();
        });
      }
      ImGui::EndDisabled();
      ImGui::PopStyleColor(3);
    }
    if (Slider* slider = o.getComponent<Slider>(); slider && slider->enabled()) {
      ++controls_;
      float value = slider->value();
      const float lo = std::min(slider->minValue, slider->maxValue);
      const float hi = std::max(slider->minValue, slider->maxValue);
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(size.x);
      const float pad = std::max(0.0f, (size.y - ImGui::GetFontSize()) / 2);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, pad));
      if (ImGui::SliderFloat("##slider", &value, lo, hi, "%.2f")) {
        Ref<Slider> target(slider);
        pending_.emplace_back("slider " + o.path(), [target, value] {
          if (Slider* s = target.get()) s->setValue(value);
        });
      }
      ImGui::PopStyleVar();
    }
    if (InputField* field = o.getComponent<InputField>(); field && field->enabled()) {
      ++controls_;
      std::string text = field->text;
      ImGui::SetCursorScreenPos(min);
      ImGui::SetNextItemWidth(size.x);
      const float pad = std::max(0.0f, (size.y - ImGui::GetFontSize()) / 2);
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, pad));
      if (ImGui::InputTextWithHint("##input", field->placeholder.c_str(), &text)) field->text = text;
      if (ImGui::IsItemDeactivatedAfterEdit()) {
        Ref<InputField> target(field);
        pending_.emplace_back("input field " + o.path(), [target] {
          if (InputField* f = target.get()) f->endEdit();
        });
      }
      ImGui::PopStyleVar();
    }
    ImGui::SetWindowFontScale(1.0f);

    if (const UIText* text = o.getComponent<UIText>(); text && text->enabled() && !text->text.empty()) {
      const float px = std::max(1.0f, text->fontSize * place.scale);
      // Centred in the rect when it fits on one line, else wrapped from the top-left.
      const ImVec2 extent = font->CalcTextSizeA(px, FLT_MAX, 0, text->text.c_str());
      ImVec2 at = min;
      float wrap = 0;
      if (extent.x <= size.x) {
        at = ImVec2(min.x + (size.x - extent.x) / 2, min.y + std::max(0.0f, (size.y - extent.y) / 2));
      } else {
        wrap = size.x;
      }
      list->AddText(font, px, at, rgba(text->color), text->text.c_str(), nullptr, wrap);
    }
    ImGui::PopID();
    ImGui::PopID();
  });

  if (font_) ImGui::PopFont();
  ImGui::End();
  ImGui::PopStyleVar(2);

  // Actions last: they may switch panels on and off or replace the scene.
  auto actions = std::move(pending_);
  pending_.clear();
  for (auto& [what, action] : actions) run(what, action);
}

}  // namespace cr
