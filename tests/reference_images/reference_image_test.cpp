// Fixed views of the shipped game, drawn by the window front end (3-D view, interface and HUD as the
// window draws them) and compared with the reference images in this folder.
//
// Every view is set up by level, object and animator state, never by pixels: the engine's seed is
// fixed, every frame is 1/60 s (or a quarter second while the story waits) and the camera is an object
// the test places, so the same build draws the same images. How close a frame must come to its
// reference, and why, is in docs/reference_images.md.
//
//   CITYRUN_REGENERATE_REFERENCE_IMAGES=1  writes each view whose image changed beyond the tolerance (or
//                                           has none) over its reference instead of failing, and leaves
//                                           the old image and the difference in the output folder;
//                                           bash tools/reference_images.sh does this and lists them.
// On a mismatch the rendered image and a picture of the difference are written to
// CITYRUN_REFERENCE_IMAGE_OUTPUT (the build's reference_images folder), and the failure names them.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/window/renderer.h"
#include "app/window/window.h"
#include "director/Gamplay.h"
#include "platform/animator.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "shell/Level_Selection.h"
#include "tests/reference_images/image_diff.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_scenes.h"

namespace cr::testing {
namespace {

/// A pixel differs when a channel is off by more than 16 of 255; a view fails when more than 0.02% of
/// its pixels (184 of 1280 x 720) differ. docs/reference_images.md says what was measured and why.
constexpr Tolerance kTolerance{16, 0.0002};

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kFrame = 1.0 / 60;
constexpr uint64_t kSeed = 1;  // the engine's random streams: traffic, pedestrians
constexpr const char* kCameraName = "referencecam";

bool regenerating() {
  const char* v = std::getenv("CITYRUN_REGENERATE_REFERENCE_IMAGES");
  return v && *v && std::string(v) != "0";
}

std::filesystem::path referencePath(const std::string& view) {
  return std::filesystem::path(CITYRUN_REFERENCE_IMAGE_DIR) / (view + ".png");
}

RgbImage readPng(const std::filesystem::path& path) {
  RgbImage image;
  int channels = 0;
  uint8_t* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
  if (!data) return {};
  image.rgb.assign(data, data + image.pixels() * 3);
  stbi_image_free(data);
  return image;
}

bool writePng(const std::filesystem::path& path, const RgbImage& image) {
  std::filesystem::create_directories(path.parent_path());
  return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

/// Compares `actual` with the reference of `view` (or, when regenerating, replaces a reference it no
/// longer matches). Prints the figures of every comparison so a run shows how far each view moved.
void expectMatchesReference(const std::string& view, const RgbImage& actual) {
  ASSERT_FALSE(actual.empty()) << view << ": nothing was drawn";
  const std::filesystem::path refPath = referencePath(view);
  const RgbImage reference = readPng(refPath);
  const ImageDiff diff = compareImages(reference, actual, kTolerance.channelThreshold);
  const bool matches = !reference.empty() && diff.within(kTolerance);
  std::cout << "reference image " << view << ": "
            << (reference.empty() ? std::string("no reference yet") : diff.describe()) << "\n";
  const std::filesystem::path out(CITYRUN_REFERENCE_IMAGE_OUTPUT);
  const std::filesystem::path rendered = out / (view + ".png"), picture = out / (view + ".diff.png"),
                              old = out / (view + ".old.png");
  // The folder holds only the views that failed (or, regenerating, changed) in the last run.
  for (const auto& stale : {rendered, picture, old}) {
    std::error_code ignored;
    std::filesystem::remove(stale, ignored);
  }
  const bool comparable = !reference.empty() && diff.sameSize;
  if (regenerating()) {
    if (matches) {
      std::cout << "reference image " << view << ": "
                << (diff.identical() ? "unchanged" : "within tolerance, kept") << "\n";
      return;
    }
    // The old image and the difference stay beside the build's output to look at before committing.
    if (!reference.empty()) {
      EXPECT_TRUE(writePng(old, reference)) << "cannot write " << old;
    }
    if (comparable) {
      EXPECT_TRUE(writePng(picture, diffImage(reference, actual, kTolerance.channelThreshold)))
          << "cannot write " << picture;
    }
    ASSERT_TRUE(writePng(refPath, actual)) << "cannot write " << refPath;
    std::cout << "reference image " << view << ": " << (reference.empty() ? "new" : "CHANGED")
              << ", written to " << refPath.string() << "\n";
    return;
  }
  if (matches) return;
  EXPECT_TRUE(writePng(rendered, actual)) << "cannot write " << rendered;
  if (comparable) {
    EXPECT_TRUE(writePng(picture, diffImage(reference, actual, kTolerance.channelThreshold)))
        << "cannot write " << picture;
  }
  if (reference.empty()) {
    ADD_FAILURE() << view << ": no reference image " << refPath << "; the rendered image is " << rendered
                  << "; bash tools/reference_images.sh makes the references";
  } else {
    ADD_FAILURE() << view << " does not match " << refPath << ": " << diff.describe()
                  << " (allowed: " << 100.0 * kTolerance.maxDifferingFraction << "% beyond "
                  << kTolerance.channelThreshold << "). Rendered: " << rendered
                  << "; difference: " << picture;
  }
}

/// The rotation that looks along `direction` with the world's up axis up (the renderer's cameras look
/// along their forward axis).
Quat looking(Vec3 direction) { return glm::quatLookAtLH(glm::normalize(direction), kUp); }

/// Flat direction `degrees` around the vertical from `forward` (positive turns toward +x).
Vec3 turned(Vec3 forward, float degrees) {
  Vec3 flat{forward.x, 0, forward.z};
  if (glm::length(flat) < 1e-4f) flat = kForward;
  return angleAxis(degrees, kUp) * glm::normalize(flat);
}

/// The shipped game in a 1280 x 720 window, with a camera object of the test's own.
class ReferenceView : public ::testing::Test {
 public:
  static EngineOptions options() {
    EngineOptions o = ScriptFixture::quietOptions();
    o.seed = kSeed;
    return o;
  }

 protected:
  ReferenceView() : f(options()) {}
  void SetUp() override {
    useShippedScenes(f.engine);
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.sound = false;
    options.vsync = false;
    options.quality = 0;  // the best step, whatever the machine's speed: the same pictures every run
    session = std::make_unique<WindowSession>(f.engine, options);
    ASSERT_TRUE(session->ok()) << session->error();
    ASSERT_EQ(session->width(), kWidth);
    ASSERT_EQ(session->height(), kHeight);
    // No pointer over the window: nothing is hovered, whatever the desktop's mouse does.
    session->injectPointer(WindowSession::Pointer{-1, -1, false});
  }
  void TearDown() override {
    session.reset();
    Level_Selection::LevelNO = 0;
  }

  /// Loads the gameplay scene at level `n` (1 to 10) and runs two frames.
  void level(int n) {
    Level_Selection::LevelNO = n - 1;
    ASSERT_TRUE(f.engine.loadNow("Gamplay"));
    frames(2);
    ASSERT_NE(director(), nullptr);
  }
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) session->frame(dt);
  }
  /// Lets `seconds` of game time pass in quarter-second frames (the story's waits), then two short ones.
  void advance(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.25)); ++i) session->frame(0.25);
    frames(2);
  }
  Gamplay* director() { return Gamplay::instance.get(); }
  Scene& scene() { return *f.engine.current(); }
  /// Places the test's camera at `eye` looking at `target` (made, and so switched on last, on first use).
  void aim(Vec3 eye, Vec3 target) {
    if (!camera_.get()) camera_ = &scene().createObject(kCameraName);
    camera_->transform().setPosition(eye);
    camera_->transform().setRotation(looking(target - eye));
  }
  /// The last frame as the window showed it; the test's camera must have been the one in use.
  RgbImage shot() {
    EXPECT_EQ(session->renderer().stats().camera, kCameraName) << "another camera took the view";
    return RgbImage::fromRgba(session->width(), session->height(), session->pixels());
  }

  /// `hero` on, standing still at the level's on-foot marker and facing along it.
  void heroAtMarker(GameObject& hero, CharacterController& controller) {
    const size_t L = static_cast<size_t>(Level_Selection::LevelNO);
    const auto& markers = director()->GangsterpositioninLevels;
    Transform* marker = markers.size() > L ? markers[L].get() : nullptr;
    ASSERT_NE(marker, nullptr) << "no on-foot marker for level " << L + 1;
    hero.setActive(true);
    hero.transform().setPosition(marker->position());
    hero.transform().setRotation(marker->rotation());
    controller.setEnabled(true);
    controller.moveInput = Vec3{0, 0, 0};
    controller.run = false;
  }
  /// The camera 4 m from the hero, 40 degrees off its facing, at a tall person's eye height, looking at
  /// its feet: the hero stands in the upper half of the image, clear of the story's captions.
  void aimAtHero(const GameObject& hero, Vec3 facing) {
    const Vec3 feet = hero.transform().position();
    aim(feet + turned(facing, 40) * 4.0f + Vec3{0, 1.6f, 0}, feet);
  }

  ScriptFixture f;
  std::unique_ptr<WindowSession> session;
  Ref<GameObject> camera_;
};

TEST_F(ReferenceView, StreetByDay) {
  level(5);  // midday
  ASSERT_TRUE(director()->Car.get());
  GameObject& car = *director()->Car;
  // From behind and above the player's car, down the street it stands in.
  const Vec3 pos = car.transform().position(), fwd = turned(car.transform().forward(), 0);
  aim(pos - fwd * 9.0f + Vec3{0, 4.5f, 0}, pos + fwd * 25.0f);
  frames(3);
  expectMatchesReference("street_day", shot());
}

TEST_F(ReferenceView, PubAtNight) {
  level(1);  // night; the pub is level 1's place
  // The director's pub and its door: the view is of the pub's front, from across the street outside the
  // door, a little to one side.
  GameObject* pub = director()->pub.get();
  GameObject* door = director()->PubDoor.get();
  ASSERT_TRUE(pub && door);
  const Vec3 centre = pub->transform().position(), front = door->transform().position();
  const Vec3 out = turned(front - centre, 0);
  ASSERT_GT(glm::length(Vec3{front.x - centre.x, 0, front.z - centre.z}), 0.5f)
      << "the door is not at a wall";
  const Vec3 at{front.x, 2.0f, front.z};
  aim(at + turned(out, 25) * 18.0f + Vec3{0, 1.5f, 0}, at);
  frames(3);
  expectMatchesReference("pub_night", shot());
}

TEST_F(ReferenceView, CarCloseUp) {
  level(3);  // afternoon
  ASSERT_TRUE(director()->Car.get());
  GameObject& car = *director()->Car;
  const Vec3 pos = car.transform().position(), fwd = turned(car.transform().forward(), 0);
  // Three-quarters from the front, 6.5 m off and a little above the roof, looking at the ground under
  // it: the car stands in the upper half of the image, clear of the story's captions.
  const Vec3 under{pos.x, pos.y - 0.75f, pos.z};
  aim(under + turned(fwd, 35) * 6.5f + Vec3{0, 2.4f, 0}, under);
  frames(3);
  expectMatchesReference("car_close", shot());
}

TEST_F(ReferenceView, HeroInEachMainPose) {
  level(5);  // midday
  struct Pose {
    const char* view;
    const char* state;  // animator state on layer 0
    float move;         // 0 stands; otherwise walks (or runs) ahead at this input
    bool run;
    double seconds;  // into the pose when the image is taken
  };
  const Pose poses[] = {
      {"hero_standing", "Idle", 0, false, 0.5},
      {"hero_walking", "Idle", 1, false, 0.8},
      {"hero_running", "Idle", 1, true, 0.8},
      {"hero_dancing", "Dancing", 0, false, 0.6},
      {"hero_kick", "InvertedDoublekick", 0, false, 0.35},
      {"hero_hit", "Standingreact", 0, false, 0.2},
  };
  ASSERT_TRUE(director()->Gangster1.get());
  GameObject& hero = *director()->Gangster1;
  auto* animator = hero.getComponent<Animator>();
  auto* controller = hero.getComponent<CharacterController>();
  ASSERT_NE(animator, nullptr);
  ASSERT_NE(controller, nullptr);
  ASSERT_FALSE(animator->layers().empty());
  // The hero's own animator has the idle and the four moves; the dancers' and the hit reaction's states
  // are given to it too, so the hero's build shows every pose.
  for (const char* state : {"Dancing", "Standingreact"})
    if (!animator->hasState(state)) animator->layers()[0].states.emplace_back(state);
  for (const Pose& p : poses) {
    SCOPED_TRACE(p.view);
    ASSERT_NO_FATAL_FAILURE(heroAtMarker(hero, *controller));
    const Vec3 facing = turned(hero.transform().forward(), 0);
    animator->play("Idle", 0);
    aimAtHero(hero, facing);
    frames(2);  // at rest before the pose starts
    animator->play(p.state, 0);
    ASSERT_EQ(animator->current(0), p.state);
    const Vec3 start = hero.transform().position();
    const int n = static_cast<int>(std::lround(p.seconds / kFrame));
    for (int i = 0; i < n; ++i) {
      controller->moveInput = facing * p.move;
      controller->run = p.run;
      aimAtHero(hero, facing);
      session->frame(kFrame);
    }
    // A walk or a run is shown by the body's speed: it must really have gone ahead at about its pace.
    if (p.move > 0) {
      const float pace = p.run ? controller->runSpeed : controller->walkSpeed;
      EXPECT_GT(glm::length(hero.transform().position() - start),
                0.5f * pace * static_cast<float>(p.seconds));
    }
    EXPECT_EQ(animator->current(0), p.state) << "the pose ended before its image";
    expectMatchesReference(p.view, shot());
    controller->moveInput = Vec3{0, 0, 0};
    controller->run = false;
  }
}

TEST_F(ReferenceView, WinPanel) {
  level(3);
  director()->HomeNathaliyan();  // level 3's last goal: the house cut-scene, then the level-won ending
  advance(20);
  ASSERT_TRUE(director()->WinPanel.get() && director()->WinPanel->activeInHierarchy());
  expectMatchesReference("win_panel",
                         RgbImage::fromRgba(session->width(), session->height(), session->pixels()));
}

// The interface has a clock of its own (the loading spinner turns with it); it must run on the frame
// lengths, or no image with the spinner could be compared.
struct Spinner {
  RgbImage now, later;  // `later`: a quarter second of frames on
};
Spinner loadingPanel(std::chrono::milliseconds pause) {
  ScriptFixture f(ReferenceView::options());
  useShippedScenes(f.engine);
  WindowOptions options;
  options.width = 640;
  options.height = 360;
  options.sound = false;
  options.vsync = false;
  WindowSession session(f.engine, options);
  EXPECT_TRUE(session.ok()) << session.error();
  if (!session.ok()) return {};
  session.injectPointer(WindowSession::Pointer{-1, -1, false});
  Level_Selection::LevelNO = 2;
  EXPECT_TRUE(f.engine.loadNow("Gamplay"));
  session.frame(kFrame);
  Gamplay::instance->HomeNathaliyan();  // the house cut-scene, then the loading panel before the win
  for (int i = 0; i < 70; ++i) session.frame(0.25);
  EXPECT_TRUE(Gamplay::instance->Loading->activeInHierarchy());
  auto image = [&] { return RgbImage::fromRgba(session.width(), session.height(), session.pixels()); };
  Spinner spinner;
  for (int i = 0; i < 20; ++i) {
    session.frame(kFrame);
    std::this_thread::sleep_for(pause);
  }
  spinner.now = image();
  for (int i = 0; i < 15; ++i) session.frame(kFrame);
  spinner.later = image();
  Level_Selection::LevelNO = 0;
  return spinner;
}

TEST(ReferenceImageClock, TheInterfaceDrawsTheSameFramesHoweverLongTheyTakeOnTheWallClock) {
  const Spinner quick = loadingPanel(std::chrono::milliseconds(0));
  const Spinner slow = loadingPanel(std::chrono::milliseconds(15));  // 0.3 s more: a third of a turn
  ASSERT_FALSE(quick.now.empty());
  const ImageDiff same = compareImages(quick.now, slow.now, 0);
  EXPECT_TRUE(same.identical()) << same.describe();
  // ... and the spinner still turns with the frames.
  EXPECT_GT(compareImages(quick.now, quick.later, 16).differing, 0u);
}

}  // namespace
}  // namespace cr::testing
