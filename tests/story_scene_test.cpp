// The story as the shipped gameplay scene tells it: every level types a line of its own, under its own
// root, as it opens; a skipped opening leaves neither its caption nor its line behind.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/lib/game_scripts.h"
#include "director/Gamplay.h"
#include "engine/scene_file.h"
#include "platform/audio.h"
#include "platform/cutscene.h"
#include "platform/objective.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "props/AutoTypeText.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

// The opening cut-scene of each level that has one.
struct Opening {
  int level;  // 1..10
  Ref<GameObject> Gamplay::*root;
};
constexpr Opening kOpenings[] = {
    {1, &Gamplay::StartcutsceneLevel1}, {2, &Gamplay::StartCutdsceneLevel2},
    {4, &Gamplay::CutSceneLevel4},      {5, &Gamplay::StartCutSceneLevel5},
    {6, &Gamplay::StartCutSceneLevel6}, {9, &Gamplay::StartCutSceneLevel9},
    {10, &Gamplay::StartsceneLevel},
};

const Opening* openingOf(int level) {
  for (const Opening& o : kOpenings)
    if (o.level == level) return &o;
  return nullptr;
}

bool isUnder(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

size_t characters(const std::string& text) {
  size_t n = 0;
  for (size_t at = 0; at < text.size(); at += AutoTypeText::characterLength(text, at)) ++n;
  return n;
}

// The gameplay scene set up for one level, as the level button leaves it.
class Level {
 public:
  explicit Level(int level) {
    Level_Selection::LevelNO = level - 1;
    Scene& scene = f.engine.beginScene("Gamplay");
    std::string error;
    loaded = loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error);
    if (loaded) {
      f.start();
    } else {
      ADD_FAILURE() << error;
    }
  }
  ~Level() { Level_Selection::LevelNO = 0; }

  Gamplay& director() { return *Gamplay::instance; }
  /// The typewriter texts switched on now.
  std::vector<AutoTypeText*> typewriters() {
    std::vector<AutoTypeText*> out;
    f.scene().visit([&](GameObject& o) {
      if (auto* t = o.getComponent<AutoTypeText>(); t && t->enabled() && o.activeInHierarchy())
        out.push_back(t);
    });
    return out;
  }
  /// Texts of the story (typewriter lines and captions) that are switched on and hold some text.
  std::vector<std::string> storyTextsShown() {
    std::vector<std::string> out;
    f.scene().visit([&](GameObject& o) {
      const UIText* text = o.getComponent<UIText>();
      if (!text || !o.activeInHierarchy() || text->text.empty()) return;
      if (o.getComponent<AutoTypeText>() || o.getComponent<Captions>())
        out.push_back(o.path() + ": " + text->text);
    });
    return out;
  }

  ScriptFixture f;
  bool loaded = false;
};

/// Whether `o` or one of its parents is a body (a car, a walker): its colliders move with it.
bool onABody(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p->getComponent<RigidBody>() || p->getComponent<VehicleController>() ||
        p->getComponent<CharacterController>())
      return true;
  return false;
}

TEST(ShippedStory, NoObjectivesPlaceOrGuideArrowStandsInABuildingsBox) {
  ScriptFixture f;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  ASSERT_TRUE(loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error)) << error;
  // The ground footprints of the solid boxes that stand up from the street: buildings, walls, the beams
  // over doorways, shelters; not the ground, the kerbs or the cars.
  struct Footprint {
    std::string name;
    float x0, x1, z0, z1;
  };
  std::vector<Footprint> boxes;
  scene.visit([&](GameObject& o) {
    for (const BoxCollider* c : o.getComponents<BoxCollider>()) {
      if (c->isTrigger || onABody(o)) continue;
      const Vec3 centre = c->worldCenter(), half = c->worldHalfExtents();
      if (centre.y + half.y < 0.5f) continue;
      boxes.push_back({o.path(), centre.x - half.x, centre.x + half.x, centre.z - half.z, centre.z + half.z});
    }
  });
  ASSERT_GT(boxes.size(), 300u);
  // The places the player is shown: each objective's place and each guide arrow.
  struct Marker {
    std::string name;
    Vec3 at;
  };
  std::vector<Marker> markers;
  scene.visit([&](GameObject& o) {
    if (const Objective* objective = o.getComponent<Objective>(); objective && objective->marker)
      markers.push_back({o.path(), o.transform().position()});
    const GameObject* group = o.parent();
    const std::string groupName = group ? group->name() : "";
    if (o.getComponent<Renderer>() && (groupName == "DirectionalArrows" || groupName == "AnimatedArrows" ||
                                       groupName == "AnimatedArrowsbylevels"))
      markers.push_back({o.path(), o.transform().position()});
  });
  ASSERT_GT(markers.size(), 100u);
  constexpr float kClear = 0.3f;  // metres a marker's centre keeps from a box's edge
  for (const Marker& m : markers)
    for (const Footprint& b : boxes)
      EXPECT_FALSE(m.at.x > b.x0 - kClear && m.at.x < b.x1 + kClear && m.at.z > b.z0 - kClear &&
                   m.at.z < b.z1 + kClear)
          << m.name << " at (" << m.at.x << ", " << m.at.z << ") stands in " << b.name;
}

TEST(ShippedStory, EveryLevelTypesALineOfItsOwnUnderItsOwnRootAsItOpens) {
  std::set<std::string> lines;
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    Level l(level);
    ASSERT_TRUE(l.loaded);
    const std::vector<AutoTypeText*> typing = l.typewriters();
    ASSERT_EQ(typing.size(), 1u) << "one line types as the level opens";
    AutoTypeText& typer = *typing[0];
    const GameObject& o = typer.gameObject();
    EXPECT_TRUE(isUnder(o, *l.director().LevelSelector[static_cast<size_t>(level - 1)]));
    // In a level with an opening, the line goes with the opening's root.
    if (const Opening* opening = openingOf(level)) {
      EXPECT_TRUE(isUnder(o, *(l.director().*opening->root)));
    }

    const std::string full = typer.word;
    ASSERT_FALSE(full.empty());
    lines.insert(full);
    const UIText& text = *o.getComponent<UIText>();
    EXPECT_NE(text.text, full);
    l.f.advance(static_cast<double>(characters(full)) * (typer.letterPause + ScriptFixture::kFrame) + 0.1);
    EXPECT_EQ(text.text, full);
    EXPECT_EQ(o.getComponent<AudioSource>()->oneShotCount(), static_cast<int>(characters(full)));
  }
  EXPECT_EQ(lines.size(), 10u) << "no two levels share a line";
}

TEST(ShippedStory, ASkippedOpeningLeavesNeitherItsCaptionNorItsLineBehind) {
  for (const Opening& opening : kOpenings) {
    SCOPED_TRACE("level " + std::to_string(opening.level));
    Level l(opening.level);
    ASSERT_TRUE(l.loaded);
    l.f.advance(1.5);
    GameObject& root = *(l.director().*opening.root);
    ASSERT_TRUE(root.activeInHierarchy());
    const Captions* captions = nullptr;
    for (const Transform* c : root.transform().children())
      if (const auto* k = c->gameObject().getComponent<Captions>()) captions = k;
    ASSERT_NE(captions, nullptr);
    const UIText& caption = *captions->gameObject().getComponent<UIText>();
    EXPECT_EQ(caption.text, captions->lines.front());
    EXPECT_EQ(l.storyTextsShown().size(), 2u) << "the caption and the line being typed";

    l.director().skip();
    l.f.frames(1);
    EXPECT_FALSE(root.activeSelf());
    EXPECT_EQ(caption.text, "");
    EXPECT_EQ(l.storyTextsShown(), std::vector<std::string>{});
    EXPECT_TRUE(l.typewriters().empty());
  }
}

}  // namespace
}  // namespace cr::testing
