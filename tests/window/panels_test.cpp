// The shipped scenes' panels and on-screen controls as the window lays them out: each panel shows its
// title, no two visible controls overlap, none sits in a shown banner's strip, and every label and text
// fits its rect, at the smallest and the largest window sizes we support. Read back from the interface's
// layout, not from pixels.
//
// With CITYRUN_PANEL_SHOTS set to a folder, each case also writes a screenshot there to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/lib/game_scripts.h"
#include "app/window/adverts.h"
#include "app/window/frame_view.h"
#include "app/window/hud.h"
#include "app/window/renderer.h"
#include "app/window/theme.h"
#include "app/window/ui.h"
#include "app/window/window.h"
#include "director/Gamplay.h"
#include "engine/scene_file.h"
#include "platform/packages.h"
#include "shell/Level_Selection.h"
#include "shell/MainMenu.h"
#include "tests/support/fixture.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{800, 600}, {1920, 1080}};
void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }

/// The shipped game in a window of a given size.
class ShippedWindow {
 public:
  explicit ShippedWindow(Size size) {
    f.engine.setSceneSource(sceneFolderSource(CITYRUN_SCENE_DIR, allComponents()));
    WindowOptions options;
    options.width = size.w;
    options.height = size.h;
    options.sound = false;
    options.vsync = false;
    options.drawWorld = drawWorldForShots("CITYRUN_PANEL_SHOTS");
    session = std::make_unique<WindowSession>(f.engine, options);
  }
  ~ShippedWindow() { session.reset(); }

  bool ok() const { return session->ok(); }
  /// Loads a scene; the gameplay scene at level `level` (1 to 10).
  bool load(const std::string& scene, int level = 1) {
    Level_Selection::LevelNO = level - 1;
    return f.engine.loadNow(scene);
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) session->frame(dt);
  }
  /// Scaled game time passes in long frames (the story's waits), then two short frames draw it.
  void advance(double seconds) {
    for (double t = 0; t < seconds; t += 0.25) session->frame(0.25);
    frames(2);
  }
  /// Closes a full-screen advert at once, as a player would after its countdown.
  void closeAdvert() {
    if (f.engine.adSimulator().showing() != AdSimulator::Showing::None) f.engine.adSimulator().close();
    frames(2);
  }
  Gamplay& director() { return *Gamplay::instance.get(); }
  MainMenu& menu() { return *f.scene().findComponent<MainMenu>(); }
  const UiLayout& layout() { return session->ui().lastLayout(); }
  void pointer(float x, float y, bool down, int frames = 1) {
    session->injectPointer(WindowSession::Pointer{x, y, down});
    for (int i = 0; i < frames; ++i) session->frame(1.0 / 60);
  }
  /// A click in the middle of `r`, and one more frame, so the layout shows what the click did.
  void click(const ScreenRect& r) {
    const float x = r.x + r.w / 2, y = r.y + r.h / 2;
    pointer(x, y, false);
    pointer(x, y, true);
    pointer(x, y, false, 3);
  }

  ScriptFixture f;
  std::unique_ptr<WindowSession> session;
};

std::string describe(const UiLayout::Control& c) {
  return c.path + " (" + c.text + ") at " + std::to_string(c.rect.x) + "," + std::to_string(c.rect.y) + " " +
         std::to_string(c.rect.w) + "x" + std::to_string(c.rect.h);
}

/// Places the gameplay HUD draws in, on the reference screen: the map, the speed and the objective line.
constexpr UIRect kHud[] = {{16, 136, 200, 200}, {16, 344, 200, 56}, {340, 124, 600, 40}};

/// What every laid-out screen must keep: controls apart, clear of banners (and in play of the HUD's
/// places), inside the window, labels and texts inside their rects.
void expectSoundLayout(const UiLayout& l, const std::string& where, bool inPlay) {
  const ScreenRect window{0, 0, l.width, l.height};
  const UiPlacement& p = l.placement;
  for (size_t i = 0; i < l.controls.size(); ++i) {
    const UiLayout::Control& a = l.controls[i];
    EXPECT_TRUE(window.contains(a.rect, 0.5f)) << where << ": off screen: " << describe(a);
    for (size_t j = i + 1; j < l.controls.size(); ++j)
      EXPECT_FALSE(a.rect.overlaps(l.controls[j].rect))
          << where << ": " << describe(a) << " overlaps " << describe(l.controls[j]);
    for (const ScreenRect& banner : l.banners)
      EXPECT_FALSE(a.rect.overlaps(banner)) << where << ": under a banner: " << describe(a);
    for (const UIRect& hud : kHud) {
      if (!inPlay) break;
      EXPECT_FALSE(a.rect.overlaps({p.x(hud.x), p.y(hud.y), hud.w * p.scale, hud.h * p.scale}))
          << where << ": over the HUD: " << describe(a);
    }
    if (a.label.w > 0) {
      EXPECT_TRUE(a.rect.contains(a.label, 0.5f)) << where << ": label cut off: " << describe(a);
    }
  }
  for (const UiLayout::Text& t : l.texts)
    EXPECT_TRUE(t.rect.contains(t.ink, 1.0f))
        << where << ": text spills out of " << t.path << ": \"" << t.text << "\"";
}

/// Whether `px` is a size of the type scale at `scale`, or a text shrunk below its smallest step to fit.
bool onTheScale(float px, float scale) {
  if (px <= theme::pixels(theme::Type::Small, scale) + 0.01f) return true;
  for (int t = 0; t < 5; ++t)
    if (std::fabs(px - theme::pixels(static_cast<theme::Type>(t), scale)) < 0.01f) return true;
  return false;
}

/// Every text of the interface and the HUD is drawn at a size of the type scale, never below the
/// minimum pixel size, and with its icon inside its control without covering its label.
void expectReadable(const UiLayout& l, const HudFrame& hud, const std::string& where) {
  const float scale = l.placement.scale;
  for (const UiLayout::Text& t : l.texts) {
    EXPECT_GE(t.px, theme::kMinTextPixels)
        << where << ": too small to read: " << t.path << " \"" << t.text << "\"";
    EXPECT_TRUE(onTheScale(t.px, scale))
        << where << ": " << t.path << " at " << t.px << " px, off the type scale";
    if (t.iconRect.w > 0) {
      EXPECT_TRUE(t.rect.contains(t.iconRect, 0.5f)) << where << ": icon out of " << t.path;
      EXPECT_FALSE(t.iconRect.overlaps(t.ink)) << where << ": icon over the text of " << t.path;
    }
  }
  for (const UiLayout::Control& c : l.controls) {
    const bool arrow = c.hold == "left" || c.hold == "right";  // an arrow is its own label
    const bool drawnLabel = !c.text.empty() && c.hold != "wheel" && c.hold != "joystick" && !arrow;
    if (drawnLabel || c.labelPx > 0) {
      EXPECT_GE(c.labelPx, theme::kMinTextPixels) << where << ": label too small: " << describe(c);
      EXPECT_TRUE(onTheScale(c.labelPx, scale))
          << where << ": label at " << c.labelPx << " px: " << describe(c);
    }
    if (c.iconRect.w > 0) {
      EXPECT_TRUE(c.rect.contains(c.iconRect, 0.5f)) << where << ": icon out of " << describe(c);
      if (!arrow) {
        EXPECT_FALSE(c.iconRect.overlaps(c.label)) << where << ": icon over the label of " << describe(c);
      }
    }
  }
  for (const HudFrame::Text& t : hud.texts) {
    EXPECT_GE(t.px, theme::kMinTextPixels) << where << ": HUD text too small: " << t.text;
    EXPECT_TRUE(onTheScale(t.px, scale) || t.px < theme::pixels(theme::Type::Heading, scale))
        << where << ": HUD text " << t.text << " at " << t.px << " px";
    EXPECT_TRUE(t.plate.contains(t.ink, 1.0f)) << where << ": HUD text spills off its plate: " << t.text;
    // A HUD plate covers no text of the interface (it is drawn over them).
    for (const UiLayout::Text& u : l.texts)
      EXPECT_FALSE(t.plate.overlaps(u.ink))
          << where << ": the HUD's plate of " << t.text << " covers " << u.path;
  }
}

bool hasText(const UiLayout& l, const std::string& text) {
  for (const UiLayout::Text& t : l.texts)
    if (t.text == text) return true;
  for (const UiLayout::Control& c : l.controls)
    if (c.text == text) return true;
  return false;
}

const UiLayout::Control* control(const UiLayout& l, const std::string& pathEnd) {
  for (const UiLayout::Control& c : l.controls)
    if (c.path.size() >= pathEnd.size() &&
        c.path.compare(c.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
      return &c;
  return nullptr;
}

const UiLayout::Text* text(const UiLayout& l, const std::string& pathEnd) {
  for (const UiLayout::Text& t : l.texts)
    if (t.path.size() >= pathEnd.size() &&
        t.path.compare(t.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
      return &t;
  return nullptr;
}

void shoot(ShippedWindow& w, const std::string& name, Size size) {
  const char* folder = std::getenv("CITYRUN_PANEL_SHOTS");
  if (!folder || !*folder) return;
  std::filesystem::create_directories(folder);
  const std::string file =
      std::string(folder) + "/" + name + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png";
  w.session->saveScreenshot(file);
}

struct PanelCase {
  const char* name;
  const char* scene;
  int level;
  std::function<void(ShippedWindow&)> show;
  std::vector<std::string> texts;  // must be shown: the title first
};

const PanelCase kPanels[] = {
    {"pause",
     "Gamplay",
     3,
     [](ShippedWindow& w) {
       w.director().pause();
       w.closeAdvert();
     },
     {"Paused", "Music", "Sound", "Resume", "Restart", "Home"}},
    {"win",
     "Gamplay",
     3,
     [](ShippedWindow& w) {
       w.director().HomeNathaliyan();
       w.advance(20);
     },
     {"Level complete", "5000", "Next", "Restart", "Home"}},
    {"fail",
     "Gamplay",
     10,
     [](ShippedWindow& w) {
       w.director().levelfail10();
       w.advance(12.5);
     },
     {"Busted", "Restart", "Home"}},
    {"loading",
     "Gamplay",
     3,
     [](ShippedWindow& w) {
       w.director().HomeNathaliyan();
       w.advance(17.5);
     },
     {"Loading..."}},
    {"instruction", "Gamplay", 10, [](ShippedWindow& w) { w.advance(56); }, {"Lose the police!", "Got it"}},
    {"menu_loading",
     "MainMenu",
     1,
     [](ShippedWindow& w) {
       w.menu().Playing();
       w.frames(2);
     },
     {"Loading..."}},
    {"exit",
     "MainMenu",
     1,
     [](ShippedWindow& w) {
       w.menu().Exiting();
       w.closeAdvert();
     },
     {"Do you want to quit?", "Yes", "No"}},
    {"settings",
     "MainMenu",
     1,
     [](ShippedWindow& w) {
       w.menu().Sett();
       w.closeAdvert();
     },
     {"Settings", "Music", "Sound", "Buttons", "Tilt", "Steering wheel", "Back"}},
    {"profile", "MainMenu", 1, [](ShippedWindow& w) { w.frames(2); }, {"Profile", "Male", "Female", "Play"}},
    {"mode_select",
     "MainMenu",
     1,
     [](ShippedWindow& w) {
       w.menu().Playing();
       w.advance(3.5);
       w.closeAdvert();
     },
     {"Select mode", "Story mode", "Back"}},
    {"level_select",
     "MainMenu",
     1,
     [](ShippedWindow& w) {
       w.menu().Playing();
       w.advance(3.5);
       w.menu().levelselectionopn();
       w.frames(2);
       w.closeAdvert();
     },
     {"Select level", "1", "10", "Back"}},
    {"splash", "Splash", 1, [](ShippedWindow& w) { w.frames(2); }, {"City Run"}},
};

class PanelsTest : public ::testing::TestWithParam<Size> {};

TEST_P(PanelsTest, EachPanelShowsItsTextsOnALayoutThatKeepsApartAndClearOfBanners) {
  const Size size = GetParam();
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(c.name);
    ShippedWindow w(size);
    ASSERT_TRUE(w.ok()) << w.session->error();
    ASSERT_TRUE(w.load(c.scene, c.level));
    w.frames(2);
    c.show(w);
    const UiLayout& l = w.layout();
    shoot(w, c.name, size);
    for (const std::string& t : c.texts) EXPECT_TRUE(hasText(l, t)) << c.name << ": no \"" << t << "\"";
    const std::string where =
        std::string(c.name) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h);
    expectSoundLayout(l, where, std::string(c.scene) == "Gamplay");
    expectReadable(l, w.session->hud().last(), where);
  }
}

TEST_P(PanelsTest, TheVolumeLabelsStandBesideTheirSlidersAndTheChosenModeIsMarked) {
  const Size size = GetParam();
  struct Case {
    const char* scene;
    const char *musicLabel, *music, *soundLabel, *sound;
    const char* modes[3];
  };
  const Case cases[] = {
      {"Gamplay",
       "Pausepanel/MusicLabel",
       "Pausepanel/Musicimg",
       "Pausepanel/SoundLabel",
       "Pausepanel/soundimg",
       {"Pausepanel/Buttons", "Pausepanel/Tilt", "Pausepanel/Steering"}},
      {"MainMenu",
       "SettingsPanel/MusicLabel",
       "SettingsPanel/MusicSlider",
       "SettingsPanel/SoundLabel",
       "SettingsPanel/SoundSlider",
       {"SettingsPanel/TouchButtons", "SettingsPanel/Tilt", "SettingsPanel/SteeringWheel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ShippedWindow w(size);
    ASSERT_TRUE(w.load(c.scene, 3));
    w.frames(2);
    if (std::string(c.scene) == "Gamplay")
      w.director().pause();
    else
      w.menu().Sett();
    w.closeAdvert();
    for (auto [labelPath, sliderPath] :
         {std::pair{c.musicLabel, c.music}, std::pair{c.soundLabel, c.sound}}) {
      const UiLayout::Text* label = text(w.layout(), labelPath);
      const UiLayout::Control* slider = control(w.layout(), sliderPath);
      ASSERT_NE(label, nullptr) << labelPath;
      ASSERT_NE(slider, nullptr) << sliderPath;
      // Left of the slider, on the same row.
      EXPECT_LE(label->ink.right(), slider->rect.x);
      EXPECT_GT(label->ink.bottom(), slider->rect.y);
      EXPECT_LT(label->ink.y, slider->rect.bottom());
    }
    // Each mode in force marks its own button and no other; choosing one through its button moves the mark.
    for (int mode = 0; mode < 3; ++mode) {
      w.f.engine.vehicles().mobileInputMode = mode;
      w.frames(1);
      for (int other = 0; other < 3; ++other) {
        const UiLayout::Control* b = control(w.layout(), c.modes[other]);
        ASSERT_NE(b, nullptr) << c.modes[other];
        EXPECT_EQ(b->marked, other == mode) << c.modes[other] << " in mode " << mode;
      }
    }
    w.click(control(w.layout(), c.modes[1])->rect);
    EXPECT_EQ(w.f.engine.vehicles().mobileInputMode, 1);
    EXPECT_TRUE(control(w.layout(), c.modes[1])->marked);
  }
}

TEST_P(PanelsTest, OnlyTheControlsOfTheMomentShowAndTheyKeepApart) {
  const Size size = GetParam();
  struct Case {
    const char* name;
    int level;
    int mode;
    double seconds;  // of play before looking
    std::vector<std::string> shown, hidden;
  };
  const Case cases[] = {
      // Level 3 starts at the wheel: pedals, exit and seat belt; the arrows only in the buttons mode.
      {"driving_buttons",
       3,
       0,
       1,
       {"Accelerate", "Brake", "SteerLeft", "SteerRight", "Seatbeltbtn", "CarExitbtn", "PauseButton"},
       {"Joystick", "Flipbtn", "SteeringWheel"}},
      {"driving_wheel",
       7,
       2,
       1,
       {"Accelerate", "Brake", "SteeringWheel", "Seatbeltbtn", "PauseButton"},
       {"SteerLeft", "SteerRight", "Joystick", "Flipbtn", "CarExitbtn"}},
      // Level 8 starts on foot: the joystick and the four moves, nothing of the car.
      {"on_foot",
       8,
       0,
       1,
       {"Joystick", "Flipbtn", "flipsecbrn", "Butterflykickbtn", "InvertedDoublekickbtn"},
       {"Accelerate", "Brake", "Seatbeltbtn", "CarExitbtn", "SteerLeft"}},
      // Level 1 opens with a cut-scene: skip and double speed, and nothing of the control layers.
      {"cut_scene",
       1,
       0,
       1,
       {"skipbtn", "doublesppedbtn"},
       {"Joystick", "Flipbtn", "Accelerate", "Seatbeltbtn", "SteerLeft"}},
      // Level 5 goes on foot after its opening while the driving layer stays on: the car's controls hide.
      {"on_foot_beside_the_car",
       5,
       0,
       30,
       {"Joystick", "Flipbtn"},
       {"Accelerate", "Brake", "Seatbeltbtn", "CarExitbtn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShippedWindow w(size);
    ASSERT_TRUE(w.load("Gamplay", c.level));
    w.f.engine.vehicles().mobileInputMode = c.mode;
    w.advance(c.seconds);
    shoot(w, c.name, size);
    for (const std::string& name : c.shown)
      EXPECT_NE(control(w.layout(), "/" + name), nullptr) << name << " not shown";
    for (const std::string& name : c.hidden)
      EXPECT_EQ(control(w.layout(), "/" + name), nullptr) << name << " shown";
    const std::string where =
        std::string(c.name) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h);
    expectSoundLayout(w.layout(), where, true);
    expectReadable(w.layout(), w.session->hud().last(), where);
  }
}

TEST_P(PanelsTest, TheInstructionPanelClosesWithItsButtonAndTheChaseGoesOn) {
  const Size size = GetParam();
  ShippedWindow w(size);
  ASSERT_TRUE(w.load("Gamplay", 10));
  w.advance(56);
  ASSERT_TRUE(w.director().Instructionpanel->activeSelf());
  const UiLayout::Control* close = control(w.layout(), "Instructionpanel/startbtn");
  ASSERT_NE(close, nullptr);
  w.click(close->rect);
  EXPECT_FALSE(w.director().Instructionpanel->activeSelf());
  EXPECT_FALSE(hasText(w.layout(), "Lose the police!"));
  EXPECT_EQ(controlledNow(w.f.scene()).kind, Controlled::Kind::Car);
}

TEST_P(PanelsTest, TheJoystickWalksTheHeroTheWayItIsPushed) {
  const Size size = GetParam();
  ShippedWindow w(size);
  ASSERT_TRUE(w.load("Gamplay", 8));  // level 8 starts on foot
  w.frames(3);
  const UiLayout::Control* stick = control(w.layout(), "walkothings/Joystick");
  ASSERT_NE(stick, nullptr);
  ASSERT_EQ(stick->hold, "joystick");
  const ScreenRect r = stick->rect;
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  CharacterController* hero = controlledNow(w.f.scene()).hero;
  ASSERT_NE(hero, nullptr);
  auto forward = [&] {
    const Vec3 f = w.session->view().rotation * kForward;
    return glm::normalize(Vec3{f.x, 0, f.z});
  };
  // Pressed at the centre, then pushed all the way up: the hero walks along the camera's heading.
  w.pointer(cx, cy, false);
  w.pointer(cx, cy, true);
  w.pointer(cx, r.y, true, 3);
  EXPECT_GT(glm::dot(hero->moveInput, forward()), 0.9f);
  // Pushed half way to the right: a slower walk, across the heading.
  w.pointer(cx + r.w * 0.2f, cy, true, 3);
  EXPECT_NEAR(glm::dot(hero->moveInput, forward()), 0, 0.05f);
  EXPECT_NEAR(glm::length(hero->moveInput), 0.5f, 0.05f);
  // Let go: the hero stops.
  w.pointer(cx + r.w * 0.2f, cy, false, 3);
  EXPECT_FLOAT_EQ(glm::length(hero->moveInput), 0);
}

TEST(HeldControls, APedalHeldWhenTheWindowIsMinimisedLetsGo) {
  ShippedWindow w({1280, 720});
  ASSERT_TRUE(w.load("Gamplay", 3));  // at the wheel
  w.frames(3);
  const UiLayout::Control* gas = nullptr;
  for (const UiLayout::Control& c : w.layout().controls)
    if (c.hold == "gas") gas = &c;
  ASSERT_NE(gas, nullptr);
  const ScreenRect r = gas->rect;
  VehicleController* car = controlledNow(w.f.scene()).car;
  ASSERT_NE(car, nullptr);
  w.pointer(r.x + r.w / 2, r.y + r.h / 2, false);
  w.pointer(r.x + r.w / 2, r.y + r.h / 2, true, 2);
  ASSERT_EQ(car->throttle, 1);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&e);
  w.frames(3);  // the pointer is still down, but nothing is drawn to hold
  ASSERT_TRUE(w.session->minimised());
  EXPECT_EQ(car->throttle, 0);
}

TEST(BannerStrips, TheInterfaceFitsBetweenTheShownBanners) {
  struct Case {
    float w, h, top, bottom, scale, offsetX, offsetY;
  };
  // 1280 x 720 with a 54-pixel strip at the bottom: the reference screen shrinks to 666 high.
  const Case cases[] = {{1280, 720, 0, 54, 666.0f / 720, (1280 - 1280 * 666.0f / 720) / 2, 0},
                        {1280, 720, 54, 54, 612.0f / 720, (1280 - 1280 * 612.0f / 720) / 2, 54},
                        {1920, 1080, 81, 0, 999.0f / 720, (1920 - 1280 * 999.0f / 720) / 2, 81},
                        {800, 600, 0, 45, 800.0f / 1280, 0, (555 - 720 * 800.0f / 1280) / 2},
                        // no room left between them: the whole window, as if none were shown
                        {800, 20, 12, 12, 20.0f / 720, (800 - 1280 * 20.0f / 720) / 2, 0}};
  for (const Case& c : cases) {
    const UiPlacement p = UiPlacement::fit(c.w, c.h, c.top, c.bottom);
    EXPECT_NEAR(p.scale, c.scale, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(p.offsetX, c.offsetX, 1e-2) << c.w << "x" << c.h;
    EXPECT_NEAR(p.offsetY, c.offsetY, 1e-2) << c.w << "x" << c.h;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelsTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<Size>& p) {
                           return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });

}  // namespace
}  // namespace cr::testing
