// What the player does in the interface is drawn as an intent and carried out once, at the start of the
// window's next frame, against the game as it is then.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <utility>
#include <vector>

#include "app/lib/replay.h"
#include "app/window/ui.h"
#include "platform/ui.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

class UiIntentsTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    session->ui().recordAction = [this](replay::Event e) { recorded.push_back(e.kind); };
  }
  template <class T>
  T& control(const std::string& name, UIRect rect, GameObject* parent = nullptr) {
    GameObject& o = f.object(name, parent);
    o.addComponent<UIElement>().rect = rect;
    return o.addComponent<T>();
  }
  std::vector<replay::Event::Kind> recorded;
};

TEST_F(UiIntentsTest, AClickIsCarriedOutOnceAtTheStartOfTheNextFrameBeforeTheGamesFrame) {
  Button& b = control<Button>("Go", {100, 100, 200, 80});
  uint64_t ranAtFrame = 0;
  int clicks = 0;
  b.addAction([&] {
    ++clicks;
    ranAtFrame = f.engine.frames();
  });
  f.start();
  pointer(200, 140, false);
  pointer(200, 140, true);
  pointer(200, 140, false);  // released: the click is drawn
  ASSERT_EQ(session->ui().intents().size(), 1u);
  EXPECT_EQ(session->ui().intents()[0].kind, UiIntent::Kind::Click);
  EXPECT_EQ(clicks, 0) << "drawing changes nothing";
  EXPECT_TRUE(recorded.empty());
  const uint64_t drawnAt = f.engine.frames();
  pointer(200, 140, false, 3);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ranAtFrame, drawnAt) << "carried out before the next game frame ran";
  EXPECT_EQ(recorded, (std::vector<replay::Event::Kind>{replay::Event::Kind::Click}));
  EXPECT_TRUE(session->ui().intents().empty());
}

TEST_F(UiIntentsTest, AClickDrawnInTheFrameOfASceneChangeIsDropped) {
  Button& b = control<Button>("Go", {100, 100, 200, 80});
  int clicks = 0;
  b.addAction([&] { ++clicks; });
  f.start();
  pointer(200, 140, false);
  pointer(200, 140, true);
  pointer(200, 140, false);
  ASSERT_EQ(session->ui().intents().size(), 1u);
  // The scene is replaced before the intent is carried out (as a load at the frame's end does).
  f.engine.beginScene("Next");
  f.engine.startScene();
  session->frame(kFrame);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(recorded.empty()) << "nothing that did not run is recorded";
  EXPECT_TRUE(session->ui().intents().empty());
  EXPECT_EQ(f.logCount(LogLevel::Error, ""), 0u);
}

TEST_F(UiIntentsTest, AnIntentWhoseControlWentOffOrCannotBeUsedIsDropped) {
  // Each case makes the control stale between the draw and the next frame, as a key or a script would.
  struct Case {
    const char* what;
    void (*spoil)(Button&, GameObject& panel);
  };
  const Case cases[] = {
      {"its panel closed", [](Button&, GameObject& panel) { panel.setActive(false); }},
      {"the button disabled", [](Button& b, GameObject&) { b.setEnabled(false); }},
      {"the button not interactable", [](Button& b, GameObject&) { b.interactable = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.engine.beginScene(c.what);
    GameObject& panel = f.object("Panel");
    Button& b = control<Button>("Go", {100, 100, 200, 80}, &panel);
    int clicks = 0;
    b.addAction([&] { ++clicks; });
    f.start();
    recorded.clear();
    pointer(200, 140, false);
    pointer(200, 140, true);
    pointer(200, 140, false);
    ASSERT_EQ(session->ui().intents().size(), 1u);
    c.spoil(b, panel);
    session->frame(kFrame);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(recorded.empty());
  }
}

TEST_F(UiIntentsTest, ASlideOnAPanelThatClosesBeforeItIsCarriedOutIsDropped) {
  // The player drags the music slider and presses Escape in the same moment: the key closes the panel
  // at the next frame's start, before the slide is carried out. The slide is dropped, so the value is
  // the one the slider showed last while it was still on screen, and no listener hears a change made
  // behind a closed panel.
  GameObject& panel = f.object("Settings");
  Slider& s = control<Slider>("Music", {200, 300, 400, 40}, &panel);
  s.maxValue = 10;
  std::vector<float> heard;
  s.addListener([&](float v) { heard.push_back(v); });
  f.start();
  pointer(500, 320, false);
  pointer(500, 320, true, 2);
  ASSERT_NEAR(s.value(), 7.5f, 0.5f);
  const size_t heardBefore = heard.size();
  const size_t recordedBefore = recorded.size();
  pointer(300, 320, true);  // dragged to a quarter: drawn, not yet carried out
  ASSERT_EQ(session->ui().intents().size(), 1u);
  panel.setActive(false);
  pointer(300, 320, false, 2);
  EXPECT_NEAR(s.value(), 7.5f, 0.5f);
  EXPECT_EQ(heard.size(), heardBefore);
  EXPECT_EQ(recorded.size(), recordedBefore);
}

TEST_F(UiIntentsTest, DrawingTheSameFrameAgainForAScreenshotRecordsNothingTwice) {
  Button& b = control<Button>("Go", {100, 100, 200, 80});
  int clicks = 0;
  b.addAction([&] { ++clicks; });
  Slider& s = control<Slider>("Music", {200, 300, 400, 40});
  s.maxValue = 10;
  int heard = 0;
  s.addListener([&](float) { ++heard; });
  f.start();

  pointer(200, 140, false);
  pointer(200, 140, true);
  pointer(200, 140, false);
  ASSERT_EQ(session->ui().intents().size(), 1u);
  EXPECT_FALSE(session->pixels().empty());  // the screenshot's redraw
  EXPECT_FALSE(session->pixels().empty());
  EXPECT_EQ(session->ui().intents().size(), 1u);
  session->frame(kFrame);
  EXPECT_EQ(clicks, 1);

  // A slider held where its value is not yet carried out: the redraw sees the same change again.
  pointer(500, 320, false);
  pointer(500, 320, true);
  ASSERT_EQ(session->ui().intents().size(), 1u);
  EXPECT_FALSE(session->pixels().empty());
  ASSERT_EQ(session->ui().intents().size(), 1u);
  EXPECT_EQ(session->ui().intents()[0].kind, UiIntent::Kind::Slide);
  pointer(500, 320, false, 2);
  EXPECT_EQ(heard, 1);
  EXPECT_NEAR(s.value(), 7.5f, 0.5f);
  EXPECT_EQ(recorded,
            (std::vector<replay::Event::Kind>{replay::Event::Kind::Click, replay::Event::Kind::Slide}));
}

}  // namespace
}  // namespace cr::testing

namespace cr::testing {
namespace {

class UiShadeTest : public WindowFixture {
 protected:
  Image& image(const std::string& name, UIRect rect, Color color, const std::string& sprite = "blackimg") {
    GameObject& o = f.object(name);
    o.addComponent<UIElement>().rect = rect;
    Image& i = o.addComponent<Image>();
    i.sprite = sprite;
    i.color = color;
    return i;
  }
};

TEST_F(UiShadeTest, OnlyASeeThroughPlainImageOverTheWholeScreenDrawnFirstIsAShade) {
  struct Case {
    const char* what;
    UIRect rect;
    Color color;
    const char* sprite;
    bool under;  // a button drawn before it
    bool shade;
  };
  const Case cases[] = {
      {"the cut-scenes' dimming", {0, 0, 1280, 720}, {0, 0, 0, 0.25f}, "blackimg", false, true},
      {"opaque: a cover, drawn as one", {0, 0, 1280, 720}, {0, 0, 0, 1}, "blackimg", false, false},
      {"not the whole screen", {0, 0, 1280, 700}, {0, 0, 0, 0.25f}, "blackimg", false, false},
      {"a picture of its own", {0, 0, 1280, 720}, {0, 0, 0, 0.25f}, "Cornerimg", false, false},
      {"something of the interface under it", {0, 0, 1280, 720}, {0, 0, 0, 0.25f}, "blackimg", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.engine.beginScene(c.what);
    if (c.under) {
      GameObject& b = f.object("Under");
      b.addComponent<UIElement>().rect = {10, 10, 100, 40};
      b.addComponent<Button>().label = "Go";
    }
    image("Shade", c.rect, c.color, c.sprite);
    f.start();
    session->frame(kFrame);
    ASSERT_EQ(session->ui().shade().has_value(), c.shade);
    if (c.shade) {
      EXPECT_FLOAT_EQ(session->ui().shade()->a, c.color.a);
    }
  }
}

TEST_F(UiShadeTest, LeftToTheViewTheShadeIsNotDrawnByTheInterfaceAndWhatIsOverItStillIs) {
  const Color dim{0, 0, 0, 0.5f};
  image("Shade", {0, 0, 1280, 720}, dim);
  image("Card", {500, 300, 280, 120}, {0.9f, 0.2f, 0.2f, 1}, "");
  f.start();
  session->frame(kFrame);
  // The interface drawn on its own, between the window's frames: which vertices carry the shade's
  // colour, and whether the card is still there.
  auto drawn = [&](bool inView) {
    session->ui().setShadeInView(inView);
    ImGui::NewFrame();
    session->ui().draw(session->frameView(), 1280, 720);
    ImGui::Render();
    int shadeCorners = 0, card = 0;
    const ImU32 shade = ImGui::ColorConvertFloat4ToU32(ImVec4(dim.r, dim.g, dim.b, dim.a));
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        if (v.col == shade && (v.pos.x <= 0 || v.pos.x >= 1280) && (v.pos.y <= 0 || v.pos.y >= 720))
          ++shadeCorners;
        if (v.pos.x >= 500 && v.pos.x <= 780 && v.pos.y >= 300 && v.pos.y <= 420) ++card;
      }
    return std::pair{shadeCorners, card};
  };
  const auto [drawnCorners, drawnCard] = drawn(false);
  const auto [leftCorners, leftCard] = drawn(true);
  EXPECT_GE(drawnCorners, 4) << "the interface draws the shade itself by default";
  EXPECT_EQ(leftCorners, 0) << "left to the view";
  EXPECT_GT(leftCard, 0);
  EXPECT_EQ(leftCard, drawnCard);
}

}  // namespace
}  // namespace cr::testing
