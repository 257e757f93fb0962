// What the player does in the interface is drawn as an intent and carried out once, at the start of the
// window's next frame, against the game as it is then; and the full-screen shade the interface can
// leave to the 3-D view.

#include <gtest/gtest.h>
#include <imgui.h>

#include <stdexcept>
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

TEST_F(UiIntentsTest, OneIntentThatThrowsIsLoggedAndTheOthersStillRun) {
  Button& broken = control<Button>("Broken", {100, 100, 200, 80});
  broken.addAction([] { throw std::runtime_error("no target"); });
  Button& fine = control<Button>("Fine", {400, 100, 200, 80});
  int clicks = 0;
  fine.addAction([&] { ++clicks; });
  f.start();
  session->frame(kFrame);
  // Two clicks drawn before the window's next frame: the interface drawn on its own, pressed and
  // released on each button in turn.
  auto drawWith = [&](float x, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, 140);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    session->ui().draw(session->frameView(), 1280, 720);
    ImGui::Render();
  };
  for (float x : {200.0f, 500.0f}) {
    drawWith(x, false);
    drawWith(x, true);
    drawWith(x, false);
  }
  ASSERT_EQ(session->ui().intents().size(), 2u);
  session->injectPointer(WindowSession::Pointer{-1, -1, false});
  session->frame(kFrame);
  EXPECT_EQ(f.logCount(LogLevel::Error, "no target"), 1u);
  EXPECT_EQ(f.logCount(LogLevel::Error, "button Broken failed"), 1u);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(recorded,
            (std::vector<replay::Event::Kind>{replay::Event::Kind::Click, replay::Event::Kind::Click}));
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

TEST_F(UiShadeTest, ASeeThroughPlainImageOverTheWholeScreenIsAShadeBlackOverItemsAnyColourFirst) {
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
      {"black, with the interface under it", {0, 0, 1280, 720}, {0, 0, 0, 0.25f}, "blackimg", true, true},
      {"a colour, drawn first", {0, 0, 1280, 720}, {0.2f, 0.3f, 0.8f, 0.4f}, "blackimg", false, true},
      {"a colour, with the interface under it",
       {0, 0, 1280, 720},
       {0.2f, 0.3f, 0.8f, 0.4f},
       "blackimg",
       true,
       false},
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
  image("Below", {100, 100, 200, 100}, {0.8f, 0.6f, 0.4f, 0.7f}, "");
  image("Shade", {0, 0, 1280, 720}, dim);
  image("Card", {500, 300, 280, 120}, {0.9f, 0.2f, 0.2f, 1}, "");
  f.start();
  session->frame(kFrame);
  // The interface drawn on its own, between the window's frames: which vertices carry the shade's
  // colour, and the colours of the items under and over it.
  struct Drawn {
    int shadeCorners = 0;
    std::vector<ImU32> card, below;  // the vertex colours inside each item's rectangle
  };
  auto drawn = [&](bool inView) {
    session->ui().setShadeInView(inView);
    ImGui::NewFrame();
    session->ui().draw(session->frameView(), 1280, 720);
    ImGui::Render();
    Drawn out;
    const ImU32 shade = ImGui::ColorConvertFloat4ToU32(ImVec4(dim.r, dim.g, dim.b, dim.a));
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        if (v.col == shade && (v.pos.x <= 0 || v.pos.x >= 1280) && (v.pos.y <= 0 || v.pos.y >= 720))
          ++out.shadeCorners;
        if (v.pos.x >= 500 && v.pos.x <= 780 && v.pos.y >= 300 && v.pos.y <= 420) out.card.push_back(v.col);
        if (v.pos.x >= 100 && v.pos.x <= 300 && v.pos.y >= 100 && v.pos.y <= 200) out.below.push_back(v.col);
      }
    return out;
  };
  const Drawn itself = drawn(false), left = drawn(true);
  EXPECT_GE(itself.shadeCorners, 4) << "the interface draws the shade itself by default";
  EXPECT_EQ(left.shadeCorners, 0) << "left to the view";
  EXPECT_FALSE(left.card.empty());
  EXPECT_EQ(left.card, itself.card) << "drawn over the shade: as it was";
  // Drawn under the shade: darkened in place as the shade over it would, its alpha kept.
  ASSERT_FALSE(itself.below.empty());
  ASSERT_EQ(left.below.size(), itself.below.size());
  for (size_t i = 0; i < itself.below.size(); ++i) {
    const ImU32 was = itself.below[i], now = left.below[i];
    EXPECT_EQ(now >> IM_COL32_A_SHIFT, was >> IM_COL32_A_SHIFT);
    for (int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
      const float expected = static_cast<float>((was >> shift) & 0xFF) * (1 - dim.a);
      EXPECT_NEAR(static_cast<float>((now >> shift) & 0xFF), expected, 0.51f) << "vertex " << i;
    }
  }
}

}  // namespace
}  // namespace cr::testing
