// The once-a-frame gather of what the front end shows.

#include "app/window/frame_view.h"

#include <type_traits>

#include "engine/engine_access.h"
#include "platform/audio.h"
#include "platform/cutscene.h"
#include "platform/objective.h"
#include "platform/packages.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace cr {
namespace {

bool on(const GameObject* o) { return o && o->activeInHierarchy(); }

Panel panelUp(const DirectorView& d) {
  if (on(d.pausePanel)) return Panel::Pause;
  if (on(d.winPanel)) return Panel::Win;
  if (on(d.failPanel)) return Panel::Fail;
  if (on(d.loading)) return Panel::Loading;
  if (on(d.instructionPanel)) return Panel::Instructions;
  return Panel::None;
}

}  // namespace

Controlled decideControl(const DirectorView& director, bool storyCamera, const SceneLists& lists) {
  Controlled c;
  if (!director || storyCamera) return c;
  if (on(director.onFootLayer)) {
    for (CharacterController* h : lists.characters)
      if (h->enabled() && h->gameObject().activeInHierarchy()) {
        c.kind = Controlled::Kind::Hero;
        c.body = &h->gameObject();
        c.hero = h;
        break;
      }
    return c;
  }
  if (!on(director.drivingLayer) || !on(director.topControls)) return c;
  const TrafficSystem* traffic = director.traffic;
  Transform* player = traffic ? traffic->player.get() : nullptr;
  if (!player) return c;
  GameObject& car = player->gameObject();
  auto* v = car.getComponent<VehicleController>();
  if (!car.activeInHierarchy() || !v || !v->enabled()) return c;
  c.kind = Controlled::Kind::Car;
  c.body = &car;
  c.car = v;
  return c;
}

FrameGather::FrameGather(Runtime& runtime)
    : director_(runtime), typewriter_(declared::type("AutoTypeText")) {}

void FrameGather::refreshLists(Scene& scene) {
  if (listed_ && scene_ == &scene && structure_ == scene.structureVersion()) return;
  scene_ = &scene;
  structure_ = scene.structureVersion();
  listed_ = true;
  lists_ = {};
  scene.visit([&](GameObject& o) {
    if (isCameraName(o.name())) lists_.cameras.push_back(&o);
    for (const auto& c : o.components()) {
      Component* component = c.get();
      const TypeInfo* type = &component->type();
      const auto put = [&](auto& list) {
        using T = std::remove_pointer_t<typename std::remove_reference_t<decltype(list)>::value_type>;
        if (type != &T::typeInfo()) return false;
        list.push_back(static_cast<T*>(component));
        return true;
      };
      if (type == typewriter_) {
        lists_.typewriters.push_back(component);
        continue;
      }
      put(lists_.renderers) || put(lists_.sources) || put(lists_.characters) || put(lists_.paths) ||
          put(lists_.captions) || put(lists_.lanes) || put(lists_.objectives) || put(lists_.traffic) ||
          put(lists_.vehicles) || put(lists_.elements);
    }
  });
}

void FrameGather::gatherControl(Scene& scene, FrameView& out) {
  refreshLists(scene);
  out.director = director_.read(scene);
  out.lists = &lists_;
  out.cameras.clear();
  out.storyCamera = false;
  for (GameObject* o : lists_.cameras) {
    if (!o->activeInHierarchy()) continue;
    out.cameras.push_back(o);
    if (out.director && !out.director.isGameplayCamera(*o)) out.storyCamera = true;
  }
  out.controlled = decideControl(out.director, out.storyCamera, lists_);
}

void FrameGather::gather(Scene* scene, FrameView& out) {
  out.scene = scene;
  out.director = {};
  out.controlled = {};
  out.storyCamera = out.cutScene = out.timeHeld = false;
  out.panel = Panel::None;
  out.cameras.clear();
  out.sounds.clear();
  out.lists = nullptr;
  out.render.items.clear();
  out.render.sceneToken = scene;
  if (!scene) {
    listed_ = false;
    return;
  }
  gatherControl(*scene, out);
  for (CameraPath* p : lists_.paths)
    if (p->enabled() && p->gameObject().activeInHierarchy()) out.cutScene = true;
  out.panel = out.director ? panelUp(out.director) : Panel::None;
  out.timeHeld = !(scene->runtime().time().timeScale() > 0);
  out.render.timeOfDay = out.director ? gfx::timeOfDayForLevel(out.director.levelNo) : gfx::TimeOfDay::Midday;
  out.render.gameSeconds = scene->runtime().time().time();
  out.render.sceneToken = scene;
  draws_.build(lists_.renderers, out.render.items);
  out.sounds.reserve(lists_.sources.size());
  for (AudioSource* s : lists_.sources)
    out.sounds.push_back({s, &s->gameObject(), EngineAccess::takeOneShots(*s)});
}

Controlled controlledNow(Scene& scene) {
  FrameGather gather(scene.runtime());
  FrameView view;
  view.scene = &scene;
  gather.gatherControl(scene, view);
  return view.controlled;
}

}  // namespace cr
