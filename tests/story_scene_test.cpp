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
