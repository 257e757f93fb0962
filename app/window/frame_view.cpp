// The once-a-frame gather of what the front end shows.

#include "app/window/frame_view.h"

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

// Each gather empties the view, refreshes the cached lists if the scene changed, reads the
// director and the active cameras, and decides who has the controls. The later steps build on that
// order: the goal needs the controlled kind, and the beacon needs the goal, the panel and the held
// time. The view points into the gather's own lists, so it must not outlive the gather or be read
// across a relisting.
bool on(const GameObject* o) { return o && o->activeInHierarchy(); }

// The order settles ties: with the pause and win panels both active, the answer is Pause.
Panel panelUp(const DirectorView& d) {
  if (on(d.pausePanel)) return Panel::Pause;
  if (on(d.winPanel)) return Panel::Win;
  if (on(d.failPanel)) return Panel::Fail;
  if (on(d.loading)) return Panel::Loading;
  if (on(d.instructionPanel)) return Panel::Instructions;
  return Panel::None;
}

}  // namespace

// Each failed test returns the untouched default, so Kind::None comes with null pointers.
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
    // The on-foot layer settles the matter even when no usable character was found: the result is
    // then None, and the driving layers are not consulted.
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

// Entries are listed whether on or off, so code walking the lists must test enabled and active
// itself each frame.
void FrameGather::refreshLists(Scene& scene) {
  // A new scene may sit at the old one's address with the same counts of changes: its first root tells
  // them apart (a destroyed one reads as absent). A scene without roots is listed afresh every time.
  GameObject* mark = scene.roots().empty() ? nullptr : scene.roots().front();
  if (listed_ && mark && scene_ == &scene && sceneMark_.get() == mark &&
      structure_ == scene.structureVersion() && hierarchy_ == scene.hierarchyVersion())
    return;
  scene_ = &scene;
  sceneMark_ = Ref<GameObject>(mark);
  structure_ = scene.structureVersion();
  hierarchy_ = scene.hierarchyVersion();
  listed_ = true;
  // The scene keeps its components by type; the cameras are objects known by their names.
  lists_.renderers = scene.componentsOf<Renderer>();
  lists_.sources = scene.componentsOf<AudioSource>();
  lists_.characters = scene.componentsOf<CharacterController>();
  lists_.paths = scene.componentsOf<CameraPath>();
  lists_.captions = scene.componentsOf<Captions>();
  lists_.lanes = scene.componentsOf<RoadLane>();
  lists_.objectives = scene.componentsOf<Objective>();
  // Rebuilt along with the plain list, so that currentObjective chooses among the same objectives.
  objectives_.assign(lists_.objectives.begin(), lists_.objectives.end());
  lists_.traffic = scene.componentsOf<TrafficSystem>();
  lists_.vehicles = scene.componentsOf<VehicleController>();
  lists_.elements = scene.componentsOf<UIElement>();
  lists_.buttons = scene.componentsOf<Button>();
  lists_.typewriters.clear();
  // The type is compared by identity, so a type derived from the declared one is not listed.
  if (typewriter_)
    for (Component* c : scene.componentsOf<Component>())
      if (&c->type() == typewriter_) lists_.typewriters.push_back(c);
  lists_.cameras.clear();
  scene.visit([&](GameObject& o) {
    if (isCameraName(o.name())) lists_.cameras.push_back(&o);
  });
}

// Resets the fields it fills, because it can run without gather() before it. The director is read
// ahead of the camera loop, which needs it to tell gameplay cameras from story ones.
void FrameGather::gatherControl(Scene& scene, FrameView& out) {
  refreshLists(scene);
  out.director = director_.read(scene);
  out.lists = &lists_;
  out.cameras.clear();
  out.storyCamera = false;
  for (GameObject* o : lists_.cameras) {
    if (!o->activeInHierarchy()) continue;
    out.cameras.push_back(o);
    // One story camera is enough: with drivocam and a cut-scene camera both on, the flag is set
    // and the player controls nothing.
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
  out.goal = {};
  out.render.beacon = false;
  out.cameras.clear();
  out.sounds.clear();
  out.lists = nullptr;
  out.render.items.clear();
  out.render.sceneToken = scene;
  if (!scene) {
    // Dropping the mark forces a fresh listing when a scene comes back, even at the same address.
    listed_ = false;
    return;
  }
  gatherControl(*scene, out);
  for (CameraPath* p : lists_.paths)
    if (p->enabled() && p->gameObject().activeInHierarchy()) out.cutScene = true;
  out.panel = out.director ? panelUp(out.director) : Panel::None;
  // Written as a negated comparison so that zero, a negative scale and NaN all count as held.
  out.timeHeld = !(scene->runtime().time().timeScale() > 0);
  if (out.controlled.kind != Controlled::Kind::None) {
    out.goal.objective = currentObjective(objectives_, out.controlled.kind == Controlled::Kind::Car);
    // An objective without a marker stays in the goal for its name, but is not placed and so
    // raises no beacon.
    if (out.goal.objective && out.goal.objective->marker) {
      out.goal.placed = true;
      out.goal.at = out.goal.objective->gameObject().transform().position();
    }
  }
  // The beacon stands over the goal while the player plays towards it: not under a panel or a cut-scene.
  out.render.beacon = out.goal.placed && out.panel == Panel::None && !out.timeHeld && !out.cutScene;
  out.render.beaconAt = out.goal.at;
  out.render.timeOfDay = out.director ? gfx::timeOfDayForLevel(out.director.levelNo) : gfx::TimeOfDay::Midday;
  out.render.gameSeconds = scene->runtime().time().time();
  draws_.build(lists_.renderers, out.render.items);
  out.sounds.reserve(lists_.sources.size());
  // One-shots are taken from the sources here and not in gatherControl(), which can therefore run
  // again in a frame without losing sounds.
  for (AudioSource* s : lists_.sources)
    out.sounds.push_back({s, &s->gameObject(), EngineAccess::takeOneShots(*s)});
}

// The local gather and its lists end with this call, so only the controlled part is returned: its
// pointers lead to scene objects, not into the lists.
Controlled controlledNow(Scene& scene) {
  FrameGather gather(scene.runtime());
  FrameView view;
  view.scene = &scene;
  gather.gatherControl(scene, view);
  return view.controlled;
}

}  // namespace cr
