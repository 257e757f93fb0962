// The frame view of the shipped levels against what walks of the whole scene find: what the player
// controls, the cameras on, the panel up, the sources and renderers, on foot, at the wheel, in a
// cut-scene and paused.

#include "app/window/frame_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/window/story_text.h"
#include "app/window/ui_items.h"
#include "director/Gamplay.h"
#include "platform/audio.h"
#include "platform/cutscene.h"
#include "platform/packages.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_game.h"
#include "tests/window/gathered.h"

namespace cr::testing {
namespace {

bool on(const Ref<GameObject>& o) { return o.get() && o.get()->activeInHierarchy(); }

// ---- the oracle: the rules read by walking the whole scene and the director's own fields ----

bool anyStoryCamera(GameObject& o, const Gamplay& g) {
  if (!o.activeSelf()) return false;
  if (isCameraName(o.name()) && &o != g.drivocam.get() && &o != g.thirdpersoncamera.get()) return true;
  for (Transform* child : o.transform().children())
    if (anyStoryCamera(child->gameObject(), g)) return true;
  return false;
}

Controlled walkedControl(Scene& scene) {
  Controlled c;
  const Gamplay* g = Gamplay::instance.get();
  if (!g || &g->gameObject().scene() != &scene) return c;
  for (GameObject* root : scene.roots())
    if (anyStoryCamera(*root, *g)) return c;
  if (on(g->walkothings)) {
    scene.visit([&](GameObject& o) {
      if (c.hero || !o.activeInHierarchy()) return;
      if (auto* h = o.getComponent<CharacterController>(); h && h->enabled()) {
        c = {Controlled::Kind::Hero, &o, h, nullptr};
      }
    });
    return c;
  }
  if (!on(g->drivocavas) || !on(g->GameControl)) return c;
  Transform* player = g->trafficComponent.get() ? g->trafficComponent.get()->player.get() : nullptr;
  if (!player) return c;
  auto* v = player->gameObject().getComponent<VehicleController>();
  if (player->gameObject().activeInHierarchy() && v && v->enabled())
    c = {Controlled::Kind::Car, &player->gameObject(), nullptr, v};
  return c;
}

template <class T>
std::vector<T*> walked(Scene& scene) {
  std::vector<T*> out;
  scene.visit([&](GameObject& o) {
    for (T* c : o.getComponents<T>()) out.push_back(c);
  });
  return out;
}

std::vector<GameObject*> walkedCameras(Scene& scene) {
  std::vector<GameObject*> out;
  scene.visit([&](GameObject& o) {
    if (o.activeInHierarchy() && isCameraName(o.name())) out.push_back(&o);
  });
  return out;
}

Panel walkedPanel(const Gamplay& g) {
  if (on(g.Pausepanel)) return Panel::Pause;
  if (on(g.WinPanel)) return Panel::Win;
  if (on(g.failpanel)) return Panel::Fail;
  if (on(g.Loading)) return Panel::Loading;
  if (on(g.Instructionpanel)) return Panel::Instructions;
  return Panel::None;
}

// ---- the cases ----

struct Moment {
  const char* what;
  int level;  // 1 to 10
  std::function<void(ScriptFixture&)> reach;
  Controlled::Kind kind;  // what the player controls then
  bool storyCamera;
  Panel panel;
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.what; }

void skipOpening(ScriptFixture& f) {
  f.advance(0.5);
  Gamplay::instance.get()->skip();
  f.advance(1);
}

const Moment kMoments[] = {
    {"level 1 opening", 1, [](ScriptFixture& f) { f.advance(1); }, Controlled::Kind::None, true, Panel::None},
    {"level 3 at the wheel", 3, skipOpening, Controlled::Kind::Car, false, Panel::None},
    {"level 8 on foot", 8, skipOpening, Controlled::Kind::Hero, false, Panel::None},
    {"level 3 paused", 3,
     [](ScriptFixture& f) {
       skipOpening(f);
       Gamplay::instance.get()->pause();
       f.frames(2);
     },
     Controlled::Kind::None, false, Panel::Pause},  // the pause takes the top controls away
};

class FrameViewOfLevels : public ::testing::TestWithParam<Moment> {
 protected:
  ~FrameViewOfLevels() override { Level_Selection::LevelNO = 0; }
};

TEST_P(FrameViewOfLevels, FindsWhatWalksOfTheWholeSceneFind) {
  const Moment& m = GetParam();
  ScriptFixture f;
  std::string error;
  ASSERT_TRUE(useShippedGame(f.engine, error)) << error;
  Level_Selection::LevelNO = m.level - 1;
  ASSERT_TRUE(f.engine.loadNow("Gamplay"));
  m.reach(f);
  Scene& scene = f.scene();
  Gathered gathered(f.engine);
  const FrameView& view = gathered(scene);

  const Controlled walkedNow = walkedControl(scene);
  EXPECT_EQ(view.controlled.kind, m.kind);
  EXPECT_EQ(view.controlled.kind, walkedNow.kind);
  EXPECT_EQ(view.controlled.body, walkedNow.body);
  EXPECT_EQ(view.controlled.hero, walkedNow.hero);
  EXPECT_EQ(view.controlled.car, walkedNow.car);
  EXPECT_EQ(view.storyCamera, m.storyCamera);
  EXPECT_EQ(view.panel, m.panel);
  EXPECT_EQ(view.panel, walkedPanel(*Gamplay::instance.get()));
  EXPECT_EQ(view.timeHeld, m.panel == Panel::Pause);
  EXPECT_EQ(view.director.levelNo, m.level - 1);
  EXPECT_EQ(view.director.director, Gamplay::instance.get());
  EXPECT_EQ(view.director.hero, Gamplay::instance.get()->Gangster1.get());
  EXPECT_EQ(view.cameras, walkedCameras(scene));

  // The sources in hierarchy order, and the lists by type the rest of the front end reads.
  const std::vector<AudioSource*> sources = walked<AudioSource>(scene);
  ASSERT_EQ(view.sounds.size(), sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(view.sounds[i].source, sources[i]) << i;
    EXPECT_EQ(view.sounds[i].object, &sources[i]->gameObject()) << i;
  }
  EXPECT_EQ(view.lists->renderers, walked<Renderer>(scene));
  EXPECT_EQ(view.lists->characters, walked<CharacterController>(scene));
  EXPECT_EQ(view.lists->vehicles, walked<VehicleController>(scene));
  EXPECT_EQ(view.lists->lanes, walked<RoadLane>(scene));
  EXPECT_EQ(view.lists->elements, walked<UIElement>(scene));
  EXPECT_EQ(view.lists->paths, walked<CameraPath>(scene));

  // The interface's items: every object on with a UIElement, in the order a walk reaches them.
  StoryTextFilter story;
  const UiItems ui = collectUiItems(view, story);
  std::vector<GameObject*> expected, got;
  scene.visit([&](GameObject& o) {
    if (o.activeInHierarchy() && o.getComponent<UIElement>()) expected.push_back(&o);
  });
  for (const UiItem& item : ui.items) got.push_back(item.object);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(ui.game.controlled, view.controlled.kind);
}

INSTANTIATE_TEST_SUITE_P(Shipped, FrameViewOfLevels, ::testing::ValuesIn(kMoments));

// The one-shots asked for since the last gather are handed over once, with their source; a source
// switched off is listed too (the sound leaves it silent).
TEST(FrameViewSounds, OneShotsAreHandedOverOnceAtTheGather) {
  ScriptFixture f;
  AudioSource& door = f.add<AudioSource>("Door");
  AudioSource& bell = f.add<AudioSource>("Bell");
  f.start();
  Gathered gathered(f.engine);
  door.playOneShot("door_open");
  door.playOneShot("door_close");
  bell.playOneShot("bell");
  bell.gameObject().setActive(false);  // asked for while on, switched off before the gather
  const FrameView& first = gathered(f.scene());
  ASSERT_EQ(first.sounds.size(), 2u);
  EXPECT_EQ(first.sounds[0].oneShots, (std::vector<std::string>{"door_open", "door_close"}));
  EXPECT_EQ(first.sounds[1].source, &bell);
  EXPECT_EQ(gathered(f.scene()).sounds[0].oneShots, std::vector<std::string>{});  // once only
}

// The lists follow the scene's contents: a component added or an object destroyed between gathers is
// seen at the next one.
TEST(FrameViewLists, FollowComponentsAddedAndObjectsDestroyed) {
  ScriptFixture f;
  f.add<Renderer>("Box");
  GameObject& doomed = f.object("Doomed");
  doomed.addComponent<Renderer>();
  f.start();
  Gathered gathered(f.engine);
  EXPECT_EQ(gathered(f.scene()).lists->renderers.size(), 2u);
  Renderer& late = f.object("Late").addComponent<Renderer>();
  EXPECT_EQ(gathered(f.scene()).lists->renderers.back(), &late);
  f.scene().destroy(doomed);
  f.frames(1);  // destroyed at the frame's end
  EXPECT_EQ(gathered(f.scene()).lists->renderers, walked<Renderer>(f.scene()));
  EXPECT_EQ(gathered(f.scene()).lists->renderers.size(), 2u);
}

}  // namespace
}  // namespace cr::testing
