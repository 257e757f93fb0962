// The interface drawn with Dear ImGui: placement, clicks, slides, edits, and what is shown.

#include "app/window/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

class UiTest : public WindowFixture {
 protected:
  template <class T>
  T& control(const std::string& name, UIRect rect, GameObject* parent = nullptr) {
    GameObject& o = f.object(name, parent);
    o.addComponent<UIElement>().rect = rect;
    return o.addComponent<T>();
  }
};

TEST(UiPlacement, TheReferenceScreenFitsTheWindowUniformlyAndCentred) {
  struct Case {
    float w, h, scale, offsetX, offsetY;
  };
  const Case cases[] = {{1280, 720, 1, 0, 0},    {2560, 1440, 2, 0, 0},  {640, 360, 0.5f, 0, 0},
                        {1280, 1024, 1, 0, 152}, {1920, 720, 1, 320, 0}, {0, 720, 1, 0, 0}};
  for (const Case& c : cases) {
    const UiPlacement p = UiPlacement::fit(c.w, c.h);
    EXPECT_FLOAT_EQ(p.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.offsetX, c.offsetX) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.offsetY, c.offsetY) << c.w << "x" << c.h;
  }
}

TEST_F(UiTest, AMousePressOnAButtonRunsItsActionOnce) {
  Button& b = control<Button>("Play", {100, 100, 200, 80});
  b.label = "Play";
  int clicks = 0;
  b.addAction([&] { ++clicks; });
  f.start();
  session->frame(kFrame);
  EXPECT_EQ(session->ui().controlsDrawn(), 1u);

  click(310, 140);  // just right of the rect
  EXPECT_EQ(clicks, 0);
  pointer(200, 140, true);  // pressed, not yet released
  EXPECT_EQ(clicks, 0);
  pointer(200, 140, false);
  EXPECT_EQ(clicks, 1);
  click(101, 179);  // just inside the corner
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, HiddenOrNonInteractableButtonsDoNothing) {
  GameObject& panel = f.object("Panel");
  Button& b = control<Button>("Resume", {100, 100, 200, 80}, &panel);
  int clicks = 0;
  b.addAction([&] { ++clicks; });
  f.start();

  panel.setActive(false);
  click(200, 140);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(session->ui().controlsDrawn(), 0u);

  panel.setActive(true);
  b.interactable = false;
  click(200, 140);
  EXPECT_EQ(clicks, 0);

  b.interactable = true;
  click(200, 140);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, RectsScaleWithTheWindow) {
  // The fixture's window is 1280 x 720, so the reference rect is the pixel rect; a button placed on the
  // right half must not be hit on the left half.
  Button& b = control<Button>("Right", {900, 600, 300, 100});
  int clicks = 0;
  b.addAction([&] { ++clicks; });
  f.start();
  click(300, 650);
  EXPECT_EQ(clicks, 0);
  click(1050, 650);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, AButtonActionMaySwitchOffItsOwnPanelAndAFailingOneIsLogged) {
  GameObject& panel = f.object("Panel");
  Button& close = control<Button>("Close", {0, 0, 200, 100}, &panel);
  close.addAction([&] { panel.setActive(false); });
  Button& broken = control<Button>("Broken", {400, 0, 200, 100});
  broken.addAction([] { throw std::runtime_error("no target"); });
  f.start();
  click(100, 50);
  EXPECT_FALSE(panel.activeSelf());
  click(500, 50);
  EXPECT_EQ(f.logCount(LogLevel::Error, "no target"), 1u);
}

TEST_F(UiTest, DraggingASliderChangesItsValueThroughSetValue) {
  Slider& s = control<Slider>("Music", {200, 300, 400, 40});
  s.minValue = 0;
  s.maxValue = 10;
  std::vector<float> heard;
  s.addListener([&](float v) { heard.push_back(v); });
  f.start();

  pointer(500, 320, false);
  pointer(500, 320, true);  // press at three quarters
  EXPECT_NEAR(s.value(), 7.5f, 0.5f);
  pointer(300, 320, true, 3);  // drag to a quarter
  EXPECT_NEAR(s.value(), 2.5f, 0.5f);
  pointer(100, 320, true);  // past the left end: clamped
  EXPECT_FLOAT_EQ(s.value(), 0);
  pointer(100, 320, false);
  ASSERT_FALSE(heard.empty());
  EXPECT_FLOAT_EQ(heard.back(), 0);

  // Released: moving the pointer no longer slides.
  pointer(600, 320, false, 2);
  EXPECT_FLOAT_EQ(s.value(), 0);
}

TEST_F(UiTest, TypingIntoAnInputFieldSetsItsTextAndEndsTheEditOnLeaving) {
  InputField& field = control<InputField>("Name", {400, 200, 400, 60});
  field.placeholder = "Your name";
  std::vector<std::string> ended;
  field.addEndEditListener([&](const std::string& t) { ended.push_back(t); });
  f.start();

  click(600, 230);
  session->injectText("Ana");
  pointer(600, 230, false);
  pointer(600, 230, false);
  EXPECT_EQ(field.text, "Ana");
  EXPECT_TRUE(ended.empty());  // still editing

  click(100, 600);  // elsewhere: the edit ends
  EXPECT_EQ(ended, (std::vector<std::string>{"Ana"}));

  click(600, 230);  // focus and leave without a change: no edit to end
  click(100, 600);
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(UiTest, ImagesAndTextsShowOnlyWhileActive) {
  GameObject& panel = f.object("WinPanel");
  Image& img = control<Image>("Background", {0, 0, 640, 720}, &panel);
  img.color = {0, 1, 0, 1};
  img.sprite = "panel";
  UIText& text = control<UIText>("Coins", {700, 100, 500, 200});
  text.text = "5000";
  text.fontSize = 120;
  text.color = {1, 0, 0, 1};
  f.start();
  session->frame(kFrame);
  const Rgb shown = at(320, 600);
  EXPECT_GT(shown.g, 230);
  EXPECT_LT(shown.r, 30);
  size_t ink = 0;
  const std::vector<uint8_t> px = session->pixels();
  for (int y = 100; y < 300; ++y)
    for (int x = 700; x < 1200; ++x) {
      const size_t i = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
      ink += px[i] > 200 && px[i + 1] < 80;
    }
  EXPECT_GT(ink, 500u);

  panel.setActive(false);
  text.gameObject().setActive(false);
  session->frame(kFrame);
  EXPECT_LT(at(320, 600).g, 200);
  const std::vector<uint8_t> after = session->pixels();
  ink = 0;
  for (int y = 100; y < 300; ++y)
    for (int x = 700; x < 1200; ++x) {
      const size_t i = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
      ink += after[i] > 200 && after[i + 1] < 80;
    }
  EXPECT_EQ(ink, 0u);
}

TEST_F(UiTest, AnImageWithoutItsPictureIsAPlainShapeAndNeverShowsThePictureName) {
  // A coloured card named after a picture that does not exist: every pixel inside it is its colour.
  Image& card = control<Image>("Card", {100, 100, 600, 300});
  card.color = {0.2f, 0.6f, 0.2f, 1};
  card.sprite = "a_long_picture_name_that_must_not_show";
  f.start();
  session->frame(kFrame);
  const std::vector<uint8_t> px = session->pixels();
  size_t off = 0;
  // All of it but the rounded corners, the top edge included (where a name would be written).
  for (int y = 101; y < 399; ++y)
    for (int x = 116; x < 684; ++x) {
      const size_t i = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
      off += std::abs(px[i] - 51) > 3 || std::abs(px[i + 1] - 153) > 3 || std::abs(px[i + 2] - 51) > 3;
    }
  EXPECT_EQ(off, 0u);
}

TEST_F(UiTest, EveryLabelFitsItsButton) {
  struct Case {
    const char* label;
    UIRect rect;
  };
  const Case cases[] = {{"Pause", {20, 20, 80, 80}},
                        {"Seat belt", {120, 20, 100, 60}},
                        {"Stop dance", {240, 20, 90, 80}},
                        {"Steering wheel", {350, 20, 160, 50}},
                        {"Create profile", {530, 20, 120, 40}},
                        {"Kick 2", {670, 20, 90, 90}},
                        {"x3", {780, 20, 60, 30}}};
  for (const Case& c : cases) control<Button>(c.label, c.rect).label = c.label;
  f.start();
  session->frame(kFrame);
  const UiLayout& l = session->ui().lastLayout();
  ASSERT_EQ(l.controls.size(), std::size(cases));
  for (const UiLayout::Control& c : l.controls) {
    EXPECT_GT(c.label.w, 0) << c.text;
    EXPECT_TRUE(c.rect.contains(c.label, 0.5f)) << c.text << " spills out of its button";
    EXPECT_GT(c.label.h, c.rect.h * 0.15f) << c.text << " shrunk past reading";
  }
}

TEST_F(UiTest, AnOpaqueFullScreenImageCoversAndBlocksWhatIsBeneathIt) {
  Button& b = control<Button>("Level3", {100, 100, 200, 80});
  int clicks = 0;
  b.addAction([&] { ++clicks; });
  Image& cover = control<Image>("Loading", {0, 0, 1280, 720});
  UIText& title = control<UIText>("Title", {440, 300, 400, 80}, &cover.gameObject());
  title.text = "Loading...";
  f.start();
  click(200, 140);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(session->ui().controlsDrawn(), 0u);
  ASSERT_EQ(session->ui().lastLayout().texts.size(), 1u);  // what is on the cover still shows

  cover.color.a = 0.5f;  // a translucent cover (the cut-scenes' dimming) lets the button through
  click(200, 140);
  EXPECT_EQ(clicks, 1);
  cover.gameObject().setActive(false);
  click(200, 140);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ScreenshotsAreWrittenAsPngFiles) {
  TempFolder folder;
  const std::string path = (folder.path() / "frame.png").string();
  EXPECT_FALSE(session->saveScreenshot(path));  // nothing drawn yet
  f.start();
  session->frame(kFrame);
  EXPECT_TRUE(saveScreenshot(path));  // the free function finds the current window's session
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  EXPECT_FALSE(session->saveScreenshot((folder.path() / "missing" / "x.png").string()));
}

}  // namespace
}  // namespace cr::testing
