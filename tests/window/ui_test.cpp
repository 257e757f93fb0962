// The interface drawn with Dear ImGui: placement, clicks, slides, edits, and what is shown.

#include "app/window/ui.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window/icons.h"
#include "app/window/portrait.h"
#include "app/window/theme.h"
#include "platform/ui.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

// Builds small scenes in code, drives them through the window session and reads the outcome back
// in three ways: side effects of listeners, the layout the interface kept from its last frame, and
// raw pixels. A test adds its controls, calls f.start(), then runs frames or pointer events, and
// only after that inspects anything, because layout and pixels describe the latest frame drawn. At
// 1280 x 720 a reference rect is also a pixel rect, so click positions can be worked out from the
// numbers passed to control().
class UiTest : public WindowFixture {
 protected:
  // Puts a UIElement holding the rect and the requested component on one new object, and returns
  // the component so the test can set its fields before f.start(). Several tests index the
  // layout's controls by creation order, so reordering the calls to control() changes which entry
  // they read.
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
  // The scale is the smaller of width / 1280 and height / 720, and the space left over is split
  // evenly. At 1280 x 1024 the width allows 1, leaving (1024 - 720) / 2 = 152 above; at 1920 x 720
  // the height allows 1, leaving (1920 - 1280) / 2 = 320 on the left. A window of zero width must
  // give scale 1 without offsets rather than scale 0, which would collapse every rect.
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
  pointer(200, 140, true, 2);  // pressed, not yet released
  EXPECT_EQ(clicks, 0);
  pointer(200, 140, false);  // released: drawn as an intent, carried out at the next frame's start
  EXPECT_EQ(clicks, 0);
  session->frame(kFrame);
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

  // Switching off the parent is enough: the button's own active flag stays on, yet it is neither
  // drawn nor clickable.
  panel.setActive(false);
  click(200, 140);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(session->ui().controlsDrawn(), 0u);

  panel.setActive(true);
  // Here the panel is back on, so only the interactable flag can be what stops the click.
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
  // The action deactivates the object whose button is being handled, in the middle of the
  // interface's pass over the scene. The pass has to survive the scene changing under it.
  close.addAction([&] { panel.setActive(false); });
  Button& broken = control<Button>("Broken", {400, 0, 200, 100});
  // An exception from an action must end as one Error entry in the log. If it escaped the frame,
  // it would reach the test body and fail the test there.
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
  pointer(500, 320, true, 2);  // press at three quarters (carried out at the next frame's start)
  EXPECT_NEAR(s.value(), 7.5f, 0.5f);
  pointer(300, 320, true, 3);  // drag to a quarter
  EXPECT_NEAR(s.value(), 2.5f, 0.5f);
  pointer(100, 320, true, 2);  // past the left end: clamped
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
  // The click before this gives the field the focus that the text needs. The two pointer calls
  // that follow keep the position and change nothing themselves; they give the interface time to
  // take the typed text in.
  session->injectText("Ana");
  pointer(600, 230, false);
  pointer(600, 230, false);
  EXPECT_EQ(field.text, "Ana");
  EXPECT_TRUE(ended.empty());  // still editing

  click(100, 600);  // elsewhere: the edit ends
  // The listener gets the finished text once, not one call per letter.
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
  // The sample point lies inside the image, which fills the left half of the window, and well away
  // from the text on the right.
  const Rgb shown = at(320, 600);
  EXPECT_GT(shown.g, 230);
  EXPECT_LT(shown.r, 30);
  size_t ink = 0;
  const std::vector<uint8_t> px = session->pixels();
  for (int y = 100; y < 300; ++y)
    for (int x = 700; x < 1200; ++x) {
      // Pixels are four bytes each, row after row from the top, 1280 to a row. For example (700,
      // 100) starts at (100 * 1280 + 700) * 4 = 514800. Strong red with little green counts as
      // ink, which leaves out the green image and the paler blended edges of the glyphs.
      const size_t i = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
      ink += px[i] > 200 && px[i + 1] < 80;
    }
  EXPECT_GT(ink, 500u);

  panel.setActive(false);
  text.gameObject().setActive(false);
  session->frame(kFrame);
  EXPECT_LT(at(320, 600).g, 200);
  // A fresh copy is needed, since px still holds the frame in which the text was on.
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
  // In bytes this is 0.2 * 255 = 51 and 0.6 * 255 = 153, the values the loop compares with.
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
      // The bytes are promoted to int before the subtraction, so a pixel darker than the card
      // gives a negative difference instead of wrapping round. A channel may be off by 3 to allow
      // for rounding.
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
  // Without this check a button that was never drawn would simply be missing from the loop below,
  // and the test would pass.
  ASSERT_EQ(l.controls.size(), std::size(cases));
  for (const UiLayout::Control& c : l.controls) {
    EXPECT_GT(c.label.w, 0) << c.text;
    // The label may stick out by half a pixel, as text measurements are fractional.
    EXPECT_TRUE(c.rect.contains(c.label, 0.5f)) << c.text << " spills out of its button";
    // Sets a floor so that fitting cannot be won by shrinking the text away: the 80 high Pause
    // button needs a label taller than 12 pixels.
    EXPECT_GT(c.label.h, c.rect.h * 0.15f) << c.text << " shrunk past reading";
  }
}

TEST_F(UiTest, AnOpaqueFullScreenImageCoversAndBlocksWhatIsBeneathIt) {
  Button& b = control<Button>("Level3", {100, 100, 200, 80});
  int clicks = 0;
  b.addAction([&] { ++clicks; });
  // Added after the button, so it lies above it. Its alpha is left at the default, which this test
  // relies on being opaque.
  Image& cover = control<Image>("Loading", {0, 0, 1280, 720});
  UIText& title = control<UIText>("Title", {440, 300, 400, 80}, &cover.gameObject());
  title.text = "Loading...";
  f.start();
  click(200, 140);
  EXPECT_EQ(clicks, 0);
  // A button wholly under an opaque cover is left out of the drawing altogether, not just made
  // deaf to clicks.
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
  // Has to come before the first frame; after it there would be a picture to save and the call
  // would succeed.
  EXPECT_FALSE(session->saveScreenshot(path));  // nothing drawn yet
  f.start();
  session->frame(kFrame);
  EXPECT_TRUE(saveScreenshot(path));  // the free function finds the current window's session
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  // A PNG signature starts with a byte outside ASCII, so the readable letters are at positions 1
  // to 3.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  // The parent folder does not exist. Saving reports failure and does not create it.
  EXPECT_FALSE(session->saveScreenshot((folder.path() / "missing" / "x.png").string()));
}

TEST(TypeScale, SceneSizesTakeTheNearestStepWhichFollowsTheWindowButNeverFallsBelowTheMinimum) {
  using theme::Type;
  struct Case {
    float sceneSize;
    Type type;
  };
  // The entries sit close to both sides of the boundaries. Small is 22 and Body 28, so they meet
  // at (22 + 28) / 2 = 25; the tie goes to the smaller step, and 25.1 is already Body.
  const Case steps[] = {{0, Type::Small},  {22, Type::Small}, {25, Type::Small},      {25.1f, Type::Body},
                        {28, Type::Body},  {32, Type::Body},  {32.1f, Type::Heading}, {42, Type::Heading},
                        {44, Type::Title}, {60, Type::Title}, {64, Type::Display},    {400, Type::Display}};
  for (const Case& c : steps) EXPECT_EQ(theme::typeFor(c.sceneSize), c.type) << c.sceneSize;
  // The reference screen at 800 x 600 is scaled by 0.625, at 1920 x 1080 by 1.5.
  EXPECT_FLOAT_EQ(theme::pixels(Type::Small, 0.625f), theme::kMinTextPixels);  // 13.75 held at the minimum
  EXPECT_FLOAT_EQ(theme::pixels(Type::Body, 0.625f), 17.5f);
  EXPECT_FLOAT_EQ(theme::pixels(Type::Display, 1.5f), 108);
  // A scale of zero or one that is not a number must still end at the minimum. NaN fails every
  // ordered comparison, so a plain min or max may let it through, depending on the order of its
  // arguments.
  EXPECT_FLOAT_EQ(theme::pixels(Type::Title, 0), theme::kMinTextPixels);
  EXPECT_FLOAT_EQ(theme::pixels(Type::Title, std::nanf("")), theme::kMinTextPixels);
  // 30 is nearest to Body, so the text is drawn at 28 and not at the size the scene asked for.
  EXPECT_FLOAT_EQ(theme::textPixels(30, 1), 28);
  EXPECT_FLOAT_EQ(theme::textPixels(std::nanf(""), 1), 22);  // a size that is not a number: the smallest
  // Steps rise: a larger step never draws smaller.
  for (float scale : {0.3f, 0.625f, 1.0f, 1.5f, 3.0f})
    for (int t = 1; t < 5; ++t)
      EXPECT_GE(theme::pixels(static_cast<Type>(t), scale), theme::pixels(static_cast<Type>(t - 1), scale));
}

TEST(FontLadder, ATextIsDrawnFromARasterisedSizeAtOrJustAboveItsOwn) {
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/no/such/font.ttf"}) {
    SCOPED_TRACE(path);
    ImFontAtlas atlas;
    theme::Fonts fonts;
    fonts.build(atlas, path);  // a missing file falls back to ImGui's own font at the same sizes
    ASSERT_EQ(fonts.size(), theme::Fonts::kLadder.size());
    // The glyphs are rasterised here, and the texture size checked next is the result of it.
    ASSERT_TRUE(atlas.Build());
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    // The limit is on the area, not on each side. The product is widened before multiplying.
    EXPECT_LE(static_cast<long>(w) * h, 4096L * 4096L) << w << "x" << h;  // one texture a GPU takes
    // Steps of a quarter pixel are exact in a float, so the loop does reach the top of the ladder.
    // Together the two bounds limit the gaps in the ladder: a 20 pixel text needs a font between
    // about 20 and 23, so a new rung may not lie much more than 15% above the one below it.
    for (float px = theme::kMinTextPixels; px <= theme::Fonts::kLadder.back(); px += 0.25f) {
      const ImFont* font = fonts.forPixels(px);
      ASSERT_NE(font, nullptr);
      EXPECT_GE(font->FontSize, px - 0.01f) << px;  // never enlarged: no blur
      EXPECT_LE(font->FontSize, px * 1.15f) << px;  // shrunk at most a little: no thin, broken strokes
    }
    // Outside the ladder the nearest end is used. Only above the top is a text enlarged.
    EXPECT_EQ(fonts.forPixels(400)->FontSize, theme::Fonts::kLadder.back());
    EXPECT_EQ(fonts.forPixels(1)->FontSize, theme::Fonts::kLadder.front());
  }
}

TEST(Icons, TheShippedControlsShowTheIconOfWhatTheyDo) {
  using icons::Icon;
  struct Case {
    const char *name, *label, *hold;
    Icon icon;
  };
  // Neither name, label nor hold settles the icon alone. The label Exit means ExitCar on
  // CarExitbtn but Quit on Exit, and SteeringWheel is found both by its hold with an empty label
  // and by its label with no hold. Level3 and Avatar1 guard against an icon where the label is a
  // bare number.
  const Case cases[] = {
      {"PauseButton", "Pause", "", Icon::Pause},
      {"Resume", "Resume", "", Icon::Play},
      {"Settings", "Settings", "", Icon::Settings},
      {"MusicLabel", "Music", "", Icon::Music},
      {"SoundLabel", "Sound", "", Icon::Sound},
      {"Home", "Home", "", Icon::Home},
      {"Restart", "Restart", "", Icon::Restart},
      {"skipbtn", "Skip", "", Icon::Skip},
      {"doublesppedbtn", "x3", "", Icon::Speed},
      {"Accelerate", "Gas", "gas", Icon::Gas},
      {"Brake", "Brake", "brake", Icon::Brake},
      {"SteerLeft", "Left", "left", Icon::Left},
      {"SteerRight", "Right", "right", Icon::Right},
      {"Joystick", "", "joystick", Icon::Joystick},
      {"SteeringWheel", "", "wheel", Icon::Wheel},
      {"SteeringWheel", "Steering wheel", "", Icon::Wheel},
      {"Steering", "Steering", "", Icon::Wheel},
      {"Seatbeltbtn", "Seat belt", "", Icon::SeatBelt},
      {"CarExitbtn", "Exit", "", Icon::ExitCar},
      {"CarEnterButton", "Enter", "", Icon::EnterCar},
      {"ZemradaDoor", "Get in", "", Icon::EnterCar},
      {"Butterflykickbtn", "Kick", "", Icon::Kick},
      {"InvertedDoublekickbtn", "Kick 2", "", Icon::Kick2},
      {"Flipbtn", "Flip", "", Icon::Flip},
      {"flipsecbrn", "Flip 2", "", Icon::Flip2},
      {"HouseDoorbtn", "House door", "", Icon::Door},
      {"PubDoorbtn", "Pub door", "", Icon::Door},
      {"dancigbtn", "Dance", "", Icon::Dance},
      {"dancingoffbtn", "Stop dance", "", Icon::StopDance},
      {"CoinsLabel", "Coins", "", Icon::Coins},
      {"nextbtn", "Next", "", Icon::Next},
      {"Exit", "Exit", "", Icon::Quit},
      {"Yes", "Yes", "", Icon::Yes},
      {"No", "No", "", Icon::No},
      {"Tilt", "Tilt", "", Icon::Tilt},
      {"TouchButtons", "Buttons", "", Icon::Buttons},
      {"Level3", "3", "", Icon::None},
      {"Avatar1", "2", "", Icon::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(icons::iconFor(c.name, c.label, c.hold), c.icon)
        << c.name << " shows " << icons::nameOf(icons::iconFor(c.name, c.label, c.hold)) << ", not "
        << icons::nameOf(c.icon);
}

/// What one drawing put in a draw list: its vertices.
struct Drawing {
  std::vector<ImDrawVert> vertices;
  std::vector<std::pair<ImVec4, std::vector<ImVec2>>> shown;  // each command's clip rect and its points
  // Compares the raw bytes of position, texture coordinate and colour, so any difference counts,
  // however small. The sizes are compared first to keep memcmp within both arrays. Clip rects are
  // not part of equality.
  bool operator==(const Drawing& o) const {
    return vertices.size() == o.vertices.size() &&
           std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(ImDrawVert)) == 0;
  }
};

// Records what a drawing function emits into a private draw list, apart from the window's own. It
// borrows ImGui's shared data and font texture, so a frame must have run before it is called.
template <class Draw>
Drawing drawn(Draw&& draw) {
  ImDrawList list(ImGui::GetDrawListSharedData());
  // A new list has no command to add to until it is reset. The clip rect pushed next is far larger
  // than any drawing here, so a narrower one found later was set by the drawing itself.
  list._ResetForNewFrame();
  list.PushClipRect(ImVec2(-1e4f, -1e4f), ImVec2(1e4f, 1e4f));
  list.PushTextureID(ImGui::GetIO().Fonts->TexID);
  draw(list);
  Drawing d{std::vector<ImDrawVert>(list.VtxBuffer.begin(), list.VtxBuffer.end()), {}};
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    std::vector<ImVec2> points;
    // Each command owns a slice of the index buffer, and its indices count from the command's own
    // vertex offset. Leaving out either offset would credit points to the wrong command and clip
    // rect.
    for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i)
      points.push_back(list.VtxBuffer[list.IdxBuffer[i] + cmd.VtxOffset].pos);
    d.shown.emplace_back(cmd.ClipRect, std::move(points));
  }
  return d;
}

TEST_F(UiTest, EveryIconDrawsItsOwnShapeInsideItsSquareAtEverySize) {
  f.start();
  session->frame(kFrame);  // the draw lists' shared data is set up by a frame
  const ImU32 ink = IM_COL32(255, 255, 255, 255), back = IM_COL32(0, 0, 80, 255);
  std::vector<Drawing> seen;
  for (icons::Icon icon : icons::kAll) {
    SCOPED_TRACE(icons::nameOf(icon));
    for (float side : {14.0f, 40.0f, 160.0f}) {
      const ImVec2 centre(500, 300);
      const Drawing d = drawn([&](ImDrawList& l) { icons::draw(l, icon, centre, side, ink, back); });
      ASSERT_FALSE(d.vertices.empty()) << "nothing drawn at " << side;
      // Strokes may reach past the square by half their width and the anti-aliasing fringe.
      const float slack = std::max(1.5f, side * 0.09f) + 1.5f;
      for (const ImDrawVert& v : d.vertices) {
        EXPECT_LE(std::fabs(v.pos.x - centre.x), side / 2 + slack) << side;
        EXPECT_LE(std::fabs(v.pos.y - centre.y), side / 2 + slack) << side;
      }
      // Shapes are compared at one size only, since the same icon at two sizes differs anyway and
      // would prove nothing.
      if (side == 40.0f) {
        for (const Drawing& other : seen) EXPECT_FALSE(d == other) << "draws the same as another icon";
        seen.push_back(d);
      }
    }
  }
  // Nothing at all for no icon, a side too small to draw in, or a centre that is not a number.
  EXPECT_TRUE(drawn([&](ImDrawList& l) {
                icons::draw(l, icons::Icon::None, {10, 10}, 40, ink, back);
              }).vertices.empty());
  EXPECT_TRUE(drawn([&](ImDrawList& l) {
                icons::draw(l, icons::Icon::Home, {10, 10}, 0.5f, ink, back);
              }).vertices.empty());
  EXPECT_TRUE(drawn([&](ImDrawList& l) {
                icons::draw(l, icons::Icon::Home, {std::nanf(""), 10}, 40, ink, back);
              }).vertices.empty());
}

TEST_F(UiTest, AvatarPortraitsAreTheSameForTheSameAvatarAndDifferBetweenAvatars) {
  f.start();
  session->frame(kFrame);
  // The profile's large picture and the menu's small one of an avatar show the same face.
  EXPECT_EQ(portraitNumber("avatar_2_profile"), 2);
  EXPECT_EQ(portraitNumber("avatar_2_menu"), 2);
  EXPECT_EQ(portraitNumber("avatar_menu_default"), -1);
  EXPECT_TRUE(portraitLook(-1).blank);
  EXPECT_EQ(portraitLook(portraitNumber("avatar_profile_default")),
            portraitLook(portraitNumber("avatar_menu_default")));
  std::vector<Drawing> faces;
  // Starts at -1, the blank portrait, so faces[0] is the blank one and avatar n is at faces[n +
  // 1].
  for (int n = -1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    const PortraitLook look = portraitLook(n);
    EXPECT_EQ(look, portraitLook(n));
    if (n >= 0) {
      EXPECT_FALSE(look.blank);
      for (int m = 0; m < n; ++m) EXPECT_FALSE(look == portraitLook(m)) << "like avatar " << m;
    }
    auto draw = [&](ImDrawList& l) { drawPortrait(l, ImVec2(100, 100), ImVec2(220, 220), look, 8); };
    const Drawing d = drawn(draw);
    EXPECT_EQ(d, drawn(draw));  // deterministic: no time or randomness in it
    // Everything shows inside its picture: drawn there, or clipped to it.
    for (const auto& [clip, points] : d.shown) {
      // The clip rect holds left, top, right and bottom. The picture spans 100 to 220, and one
      // pixel is allowed on each side. A drawing clipped this tightly may have points anywhere;
      // under the wide default clip each point is checked itself.
      const bool clipped = clip.x >= 99 && clip.y >= 99 && clip.z <= 221 && clip.w <= 221;
      if (clipped) continue;
      for (const ImVec2& p : points) {
        EXPECT_GE(p.x, 99.0f);
        EXPECT_LE(p.x, 221.0f);
        EXPECT_GE(p.y, 99.0f);
        EXPECT_LE(p.y, 221.0f);
      }
    }
    for (const Drawing& other : faces) EXPECT_FALSE(d == other);
    faces.push_back(d);
  }
  // The chosen avatars carry a face in many colours (skin, hair, eyes, clothes); the blank one a few greys.
  auto colours = [](const Drawing& d) {
    std::set<ImU32> seen;
    for (const ImDrawVert& v : d.vertices)
      if ((v.col >> IM_COL32_A_SHIFT) == 0xFF) seen.insert(v.col);
    return seen.size();
  };
  EXPECT_LE(colours(faces[0]), 4u);
  for (size_t i = 1; i < faces.size(); ++i) EXPECT_GE(colours(faces[i]), 8u) << "avatar " << i - 1;
}

TEST_F(UiTest, AButtonsIconAndLabelShareItWithoutTouchingAndATightButtonKeepsItsLabel) {
  enum Icon { Always, NotAt800, Never };  // NotAt800: the icon would squeeze the label below the minimum
  struct Case {
    const char* name;
    const char* label;
    UIRect rect;
    Icon icon;
  };
  // The Home button is 100 x 40, which at 800 x 600 (scale 0.625) leaves 62.5 x 25 pixels for icon
  // and label.
  const Case cases[] = {{"Restart", "Restart", {20, 20, 200, 70}, Always},   // wide: side by side
                        {"Flipbtn", "Flip", {240, 20, 100, 90}, Always},     // square: icon above
                        {"Accelerate", "Gas", {360, 20, 110, 210}, Always},  // tall: icon above
                        {"Seatbeltbtn", "Seat belt", {500, 20, 120, 70}, Always},
                        {"Home", "Restart", {640, 20, 100, 40}, NotAt800},
                        {"Level3", "3", {760, 20, 150, 140}, Never}};  // a number, no icon
  for (const Case& c : cases) control<Button>(c.name, c.rect).label = c.label;
  f.start();
  for (const std::pair<int, int>& size : {std::pair{1280, 720}, std::pair{800, 600}, std::pair{1920, 1080}}) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), size.first, size.second);
    // The second frame gives the new size time to reach the layout; the width assertion below
    // stops the test if it has not.
    session->frame(kFrame);
    session->frame(kFrame);
    const UiLayout& l = session->ui().lastLayout();
    ASSERT_EQ(l.width, static_cast<float>(size.first));
    ASSERT_EQ(l.controls.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      // Pairs layout entries with cases by position, which holds because the controls come out in
      // the order they were added.
      const UiLayout::Control& b = l.controls[i];
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.first));
      EXPECT_GT(b.label.w, 0);
      EXPECT_GE(b.labelPx, theme::kMinTextPixels);
      EXPECT_TRUE(b.rect.contains(b.label, 0.5f));
      if (c.icon == Always) {
        EXPECT_FALSE(b.icon.empty());
      }
      // For NotAt800 the other two sizes leave the icon optional: with or without it the test goes
      // on, but an icon that is drawn still has to pass the checks below.
      if (c.icon == Never || (c.icon == NotAt800 && size.first == 800)) {
        EXPECT_TRUE(b.icon.empty());
      }
      if (b.icon.empty()) continue;
      EXPECT_TRUE(b.rect.contains(b.iconRect, 0.5f));
      EXPECT_FALSE(b.iconRect.overlaps(b.label));
      // Measured against the button's height: the 200 x 70 button needs an icon wider than 14
      // pixels at scale 1.
      EXPECT_GT(b.iconRect.w, b.rect.h * 0.2f) << "an icon too small to make out";
    }
  }
}

TEST_F(UiTest, ARowOfButtonsReadsAtOneSizeWhileAButtonOnItsOwnKeepsItsOwn) {
  GameObject& panel = f.object("SettingsPanel");
  const char* row[] = {"Buttons", "Tilt", "Steering wheel"};
  float x = 100;
  // The three buttons are equal in size and share y = 300, at x = 100, 340 and 580, so only their
  // labels differ.
  for (const char* label : row) {
    control<Button>(label, {x, 300, 200, 60}, &panel).label = label;
    x += 240;
  }
  control<Button>("Alone", {100, 420, 200, 60}, &panel).label = "Tilt";  // another row: its own size
  f.start();
  session->frame(kFrame);
  const UiLayout& l = session->ui().lastLayout();
  ASSERT_EQ(l.controls.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(l.controls[i].labelPx, theme::kMinTextPixels);
    EXPECT_FLOAT_EQ(l.controls[i].labelPx, l.controls[0].labelPx) << row[i];
  }
  // The long label holds its row down; the same word on its own reads larger.
  EXPECT_GT(l.controls[3].labelPx, l.controls[1].labelPx);
}

}  // namespace
}  // namespace cr::testing
