// Story texts in the window: typewriter lines and captions give way to the director's panels, and a
// line from the start of play gives way to a later cut-scene; against the shipped gameplay scene.

#include "app/window/story_text.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/lib/game_scripts.h"
#include "app/window/ui.h"
#include "director/Gamplay.h"
#include "engine/scene_file.h"
#include "platform/cutscene.h"
#include "platform/ui.h"
#include "props/AutoTypeText.h"
#include "shell/Level_Selection.h"
#include "tests/window/gathered.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

::testing::AssertionResult loadLevel(ScriptFixture& f, int level) {
  Level_Selection::LevelNO = level - 1;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  if (!loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error))
    return ::testing::AssertionFailure() << error;
  f.start();
  return ::testing::AssertionSuccess();
}

GameObject& typewriterOf(Scene& scene) {
  GameObject* found = nullptr;
  scene.visit([&](GameObject& o) {
    if (!found && o.activeInHierarchy() && o.getComponent<AutoTypeText>()) found = &o;
  });
  if (!found) throw std::runtime_error("no typewriter line is on");
  return *found;
}

GameObject& captionsOf(GameObject& root) {
  for (Transform* c : root.transform().children())
    if (c->gameObject().getComponent<Captions>()) return c->gameObject();
  throw std::runtime_error("no captions under " + root.path());
}

class StoryTextTest : public ::testing::Test {
 protected:
  ~StoryTextTest() override { Level_Selection::LevelNO = 0; }
  bool hidden(const GameObject& o) {
    filter.update(gathered(f.scene()));
    return filter.hides(o);
  }
  /// Story texts (typewriter lines, captions) that are on, hold some text and are not left out.
  std::vector<std::string> drawnStoryTexts() {
    filter.update(gathered(f.scene()));
    std::vector<std::string> out;
    f.scene().visit([&](GameObject& o) {
      const UIText* text = o.getComponent<UIText>();
      if (!text || text->text.empty() || !o.activeInHierarchy()) return;
      if ((o.getComponent<AutoTypeText>() || o.getComponent<Captions>()) && !filter.hides(o))
        out.push_back(o.path() + ": " + text->text);
    });
    return out;
  }
  ScriptFixture f;
  StoryTextFilter filter;
  Gathered gathered{f.engine};
};

TEST_F(StoryTextTest, ALineFromTheStartOfPlayGivesWayToALaterCutSceneAndToTheWinPanel) {
  ASSERT_TRUE(loadLevel(f, 3));  // level 3 opens at the wheel: its line types as play begins
  Gamplay& g = *Gamplay::instance;
  GameObject& line = typewriterOf(f.scene());
  f.advance(0.5);
  EXPECT_FALSE(hidden(line));
  EXPECT_FALSE(hidden(g.Levelno->gameObject()));  // texts that are not the story's are never left out

  g.HomeNathaliyan();
  f.frames(1);
  GameObject& caption = captionsOf(*g.NathaliyanhousecutScene);
  ASSERT_TRUE(caption.activeInHierarchy());
  EXPECT_FALSE(hidden(caption));
  EXPECT_TRUE(hidden(line));

  f.advance(16.5 + 0.1);  // the cut-scene is over, the loading panel is up
  ASSERT_TRUE(g.Loading->activeSelf());
  ASSERT_TRUE(line.activeInHierarchy());
  EXPECT_TRUE(hidden(line));
  f.advance(3);
  ASSERT_TRUE(g.WinPanel->activeSelf());
  ASSERT_FALSE(g.Loading->activeSelf());
  EXPECT_EQ(line.getComponent<UIText>()->text, line.getComponent<AutoTypeText>()->word);  // typed, still on
  EXPECT_TRUE(hidden(line));
}

TEST_F(StoryTextTest, ALinePushedAsideByACutSceneStaysAwayWhenPlayGoesOnButAPauseDoesNotPushItAside) {
  ASSERT_TRUE(loadLevel(f, 8));  // level 8 opens on foot, with a cut-scene in the middle
  Gamplay& g = *Gamplay::instance;
  GameObject& line = typewriterOf(f.scene());
  f.advance(0.5);
  g.pause();
  f.frames(1);
  EXPECT_TRUE(hidden(line));
  g.Resume();
  f.frames(1);
  EXPECT_FALSE(hidden(line));

  g.brenlowhouse();  // the hand-over at the house, under a black cover: no cut-scene
  f.advance(1.1);
  EXPECT_FALSE(hidden(line));
  g.midcutsceneLevel8();
  f.frames(1);
  EXPECT_TRUE(hidden(line));
  f.advance(39 + 0.1);
  ASSERT_FALSE(g.Level8CutSceneThings->activeSelf());
  ASSERT_TRUE(g.GameControl->activeSelf());  // driving again
  ASSERT_TRUE(line.activeInHierarchy());
  EXPECT_TRUE(hidden(line));
}

TEST_F(StoryTextTest, AnOpeningsLineAndCaptionShowTogetherAndBothGiveWayToThePausePanel) {
  ASSERT_TRUE(loadLevel(f, 1));
  Gamplay& g = *Gamplay::instance;
  f.advance(1);
  GameObject& line = typewriterOf(f.scene());
  GameObject& caption = captionsOf(*g.StartcutsceneLevel1);
  EXPECT_FALSE(hidden(line));
  EXPECT_FALSE(hidden(caption));

  g.pause();
  f.frames(1);
  ASSERT_TRUE(g.Pausepanel->activeSelf());
  EXPECT_TRUE(hidden(line));
  EXPECT_TRUE(hidden(caption));

  g.Resume();
  f.frames(1);
  EXPECT_FALSE(hidden(line));
  EXPECT_FALSE(hidden(caption));
}

TEST_F(StoryTextTest, NoStoryTextIsDrawnOverTheFailPanel) {
  ASSERT_TRUE(loadLevel(f, 10));
  Gamplay& g = *Gamplay::instance;
  f.advance(1);
  EXPECT_EQ(drawnStoryTexts().size(), 2u);  // the opening's caption and line
  g.skip();
  g.levelfail10();
  f.frames(1);
  const std::vector<std::string> losing = drawnStoryTexts();
  ASSERT_EQ(losing.size(), 1u);
  EXPECT_EQ(losing[0].rfind(g.Levelfail10->path(), 0), 0u) << losing[0];  // the losing scene's caption
  f.advance(9 + 3 + 0.1);
  ASSERT_TRUE(g.failpanel->activeSelf());
  EXPECT_EQ(drawnStoryTexts(), std::vector<std::string>{});
}

// Drawn: the line's own ink in its rect, before and after the win panel comes up.
class StoryTextWindowTest : public WindowFixture {
 protected:
  ~StoryTextWindowTest() override { Level_Selection::LevelNO = 0; }
  /// Pixels of strong magenta inside the rect, placed on the window as the interface placed it (banners
  /// shift and shrink the reference screen); glyph edges blend with what is behind them, so the test
  /// allows for less than full ink.
  size_t magentaIn(const UIRect& ref) {
    session->frame(kFrame);
    const UiPlacement& place = session->ui().lastLayout().placement;
    const UIRect r{place.x(ref.x), place.y(ref.y), ref.w * place.scale, ref.h * place.scale};
    const std::vector<uint8_t> px = session->pixels();
    size_t n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(session->width()) + static_cast<size_t>(x)) * 4;
        n += px[i] > 140 && px[i + 1] < 70 && px[i + 2] > 140;
      }
    return n;
  }
};

TEST_F(StoryTextWindowTest, NothingOfTheLineIsDrawnOverTheWinPanel) {
  ASSERT_TRUE(loadLevel(f, 3));
  Gamplay& g = *Gamplay::instance;
  GameObject& line = typewriterOf(f.scene());
  f.advance(4);  // typed out
  line.getComponent<UIText>()->color = {1, 0, 1, 1};
  const UIRect rect = line.getComponent<UIElement>()->rect;
  ASSERT_EQ(session->width(), 1280);
  EXPECT_GT(magentaIn(rect), 200u);

  g.HomeNathaliyan();
  f.advance(16.5 + 3 + 0.1);
  ASSERT_TRUE(g.WinPanel->activeSelf());
  ASSERT_TRUE(line.activeInHierarchy());
  EXPECT_EQ(magentaIn(rect), 0u);
}

// Every caption and typewriter line of the shipped story reads on one line of its strip, with room at
// both ends, in the window's own font. Rects and fonts scale together, so this holds at every size.
TEST_F(StoryTextWindowTest, EveryLineOfTheStoryFitsItsStripOnOneLine) {
  Level_Selection::LevelNO = 0;
  Scene& scene = f.engine.beginScene("Gamplay");
  std::string error;
  ASSERT_TRUE(loadSceneFile(scene, CITYRUN_SCENE_DIR, "Gamplay", allComponents(), error)) << error;
  session->frame(kFrame);  // the first frame builds the font's glyphs
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ASSERT_FALSE(atlas.Fonts.empty());
  const ImFont& font = *atlas.Fonts[0];  // the font the window draws its interface in
  constexpr float kMargin = 16;          // at each end of the strip
  size_t lines = 0;
  float fullest = 0;  // the largest share of its strip a line takes
  scene.visit([&](GameObject& o) {
    const UIText* text = o.getComponent<UIText>();
    const UIElement* element = o.getComponent<UIElement>();
    std::vector<std::string> told;
    if (const Captions* c = o.getComponent<Captions>()) told = c->lines;
    if (o.getComponent<AutoTypeText>()) told.push_back(text ? text->text : std::string());
    if (told.empty()) return;
    ASSERT_NE(text, nullptr) << o.path();
    ASSERT_NE(element, nullptr) << o.path();
    for (const std::string& line : told) {
      ++lines;
      const ImVec2 size = font.CalcTextSizeA(text->fontSize, FLT_MAX, 0, line.c_str());
      EXPECT_LE(size.x, element->rect.w - 2 * kMargin) << o.path() << ": " << line;
      fullest = std::max(fullest, size.x / element->rect.w);
      EXPECT_LE(size.y, element->rect.h) << o.path() << ": " << line;
    }
  });
  EXPECT_GT(lines, 60u);     // the whole story was read, not a part of it
  EXPECT_GT(fullest, 0.5f);  // and measured: the longest lines fill most of their strips
}

}  // namespace
}  // namespace cr::testing
