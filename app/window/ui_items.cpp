// The interface's items of a frame, from the frame view's list of the scene's UI elements (ui_items.h).

#include "app/window/ui_items.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/window/frame_view.h"
#include "app/window/story_text.h"
#include "app/window/ui.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace cr {

bool coversReferenceScreen(float x, float y, float w, float h) {
  return x <= 0 && y <= 0 && x + w >= UiPlacement::kReferenceWidth && y + h >= UiPlacement::kReferenceHeight;
}

bool plainColourImage(const Image& image) {
  std::string name(image.sprite);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Color& c = image.color;
  if (c.r >= 0.99f && c.g >= 0.99f && c.b >= 0.99f && c.a >= 0.99f) return false;
  return name.find("background") == std::string::npos && name.rfind("avatar", 0) != 0 && name != "joystick" &&
         name != "spinner" && name.find("corner") == std::string::npos;
}

UiItems collectUiItems(const FrameView& game, StoryTextFilter& story) {
  UiItems out;
  story.update(game);
  if (!game.scene) return out;
  const GameObject* driving = game.director.drivingLayer;
  const GameObject* onFoot = game.director.onFootLayer;
  out.game.controlled = game.controlled.kind;
  out.game.cutScene = game.cutScene;

  const GameObject* last = nullptr;
  for (const UIElement* element : game.lists->elements) {
    GameObject& o = element->gameObject();
    if (&o == last || !o.activeInHierarchy()) continue;  // a second element on one object adds nothing
    last = &o;
    UiItem item;
    item.object = &o;
    // Each component's type is compared once (the interface's types are final). As getComponent<T>
    // would, the first of each type counts, and a disabled one is left out.
    bool image = false, slider = false, field = false;
    for (const auto& c : o.components()) {
      const TypeInfo& type = c->type();
      Component* component = c.get();
      const bool on = component->enabled();
      if (&type == &UIElement::typeInfo()) {
        if (!item.element) item.element = static_cast<const UIElement*>(component);
      } else if (&type == &Image::typeInfo()) {
        if (!image && on) item.image = static_cast<const Image*>(component);
        image = true;
      } else if (&type == &Button::typeInfo()) {
        if (!item.anyButton && on) item.button = static_cast<Button*>(component);
        item.anyButton = true;
      } else if (&type == &Slider::typeInfo()) {
        if (!slider && on) item.slider = static_cast<Slider*>(component);
        slider = true;
      } else if (&type == &InputField::typeInfo()) {
        if (!field && on) item.field = static_cast<InputField*>(component);
        field = true;
      } else if (&type == &UIText::typeInfo()) {
        const auto* text = static_cast<const UIText*>(component);
        if (!item.anyText && on && !text->text.empty()) item.text = text;
        item.anyText = true;
      }
    }
    for (const GameObject* p = &o; p && item.layer == UiItem::Layer::Any; p = p->parent()) {
      if (p == driving) item.layer = UiItem::Layer::Driving;
      if (p == onFoot) item.layer = UiItem::Layer::OnFoot;
    }
    item.panel = !o.transform().children().empty();
    item.storyHidden = story.hides(o);
    out.items.push_back(item);
  }

  // An opaque image over the whole screen hides and blocks everything before it.
  for (size_t i = 0; i < out.items.size(); ++i) {
    const UiItem& item = out.items[i];
    const UIRect& r = item.element->rect;
    if (out.game.applies(item.layer) && item.image && !item.anyButton && item.image->color.a >= 0.99f &&
        coversReferenceScreen(r.x, r.y, r.w, r.h))
      out.cover = i;
  }
  // The first see-through shade over the whole screen. What is drawn before it can be darkened in its
  // place only by a black shade (a darkened vertex colour darkens its texture's pixels alike), so a
  // shade of another colour counts only when it is the first thing drawn.
  bool under = false;
  for (size_t i = out.cover; i < out.items.size(); ++i) {
    const UiItem& item = out.items[i];
    const UIRect& r = item.element->rect;
    if (!out.game.applies(item.layer) || item.storyHidden || !(r.w > 0) || !(r.h > 0)) continue;
    if (item.image && !item.anyButton && item.image->color.a < 0.99f && plainColourImage(*item.image) &&
        coversReferenceScreen(r.x, r.y, r.w, r.h)) {
      const Color& c = item.image->color;
      if (under && (c.r > 0.001f || c.g > 0.001f || c.b > 0.001f)) break;
      out.shadeItem = i;
      out.shade = c;
      break;
    }
    under = true;
  }
  return out;
}

}  // namespace cr
