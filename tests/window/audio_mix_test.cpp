// Sound in the shipped game. The mix of a scripted minute of play: the game played headless by the
// autopilot, the voices of each frame heard from the gameplay camera and mixed straight into a buffer
// (no sound device); it must stay under the limiter's ceiling at a healthy loudness, neither silent nor
// crushed. Then the player's own sounds in the gameplay scene (the driven car's engine, the hero's
// footsteps), and traffic heard on the side of the window's picture where it is seen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/autopilot.h"
#include "app/window/audio.h"
#include "app/window/camera_picker.h"
#include "app/window/frame_view.h"
#include "app/window/renderer.h"
#include "app/window/window.h"
#include "director/Gamplay.h"
#include "engine/engine.h"
#include "platform/scene.h"
#include "shell/Level_Selection.h"
#include "tests/support/shipped_scenes.h"
#include "tests/window/gathered.h"

namespace cr::testing {
namespace {

constexpr int kFrameSamples = kAudioRate / 60;  // one frame of 1/60 s
constexpr size_t kMinuteFrames = 60 * 60;

double dbfs(double level) { return 20 * std::log10(std::max(level, 1e-9)); }

/// The autopilot's hands, and after each frame of the gameplay scene the mixer fed and one frame of
/// sound rendered, for at most a minute: from the scene's start, or from the first frame the player has
/// the controls.
class ListeningHands : public autopilot::DirectActuator {
 public:
  ListeningHands(Engine& engine, bool skipOpening, bool fromPlay)
      : DirectActuator(engine), engine_(engine), skip_(skipOpening), fromPlay_(fromPlay) {}

  bool frame(double seconds, std::string& why) override {
    if (!DirectActuator::frame(seconds, why)) return false;
    Scene* scene = engine_.current();
    if (!scene || scene->name() != "Gamplay") return true;
    // The player skips the opening cut-scene (the advert in front of it watched): play starts at once.
    if (skip_ && frames_.size() == 30 && Gamplay::instance) Gamplay::instance->skip();
    const FrameView& game = gathered_(*scene);
    if (fromPlay_ && frames_.empty() && game.controlled.kind == Controlled::Kind::None) return true;
    const CameraView view = cameras_.pick(game, CameraFrame{seconds, 16.0f / 9.0f, {}, {}});
    const std::vector<Voice> voices =
        collector_.collect(game, engine_, Listener{view.position, view.rotation, true}, seconds);
    for (const Voice& v : voices) {
      const std::string_view kind = v.clip == siren_     ? "siren"
                                    : v.clip == step_    ? "step"
                                    : v.clip == traffic_ ? "traffic"
                                                         : "";
      if (kind == "siren" && v.gain > 0) ++heard.sirenFrames;
      if (kind == "step") ++heard.steps;
      if (kind == "traffic" && v.gain > 0) ++heard.trafficEngineFrames;
    }
    mixer_.update(voices);
    const size_t at = mix.size();
    mix.resize(at + 2 * kFrameSamples);
    mixer_.mix(mix.data() + at, kFrameSamples);
    frames_.push_back({game.controlled.kind != Controlled::Kind::None, mixer_.limiterGain()});
    if (frames_.size() >= kMinuteFrames) {
      why = "a minute recorded";
      return false;
    }
    return true;
  }

  struct Frame {
    bool inPlay;  // the player has the controls
    float limiterGain;
  };
  std::vector<float> mix;  // interleaved stereo, kFrameSamples frames per game frame
  struct {
    long sirenFrames = 0, steps = 0, trafficEngineFrames = 0;  // frames with a siren voice, ...
  } heard;
  const std::vector<Frame>& frames() const { return frames_; }

 private:
  Engine& engine_;
  bool skip_, fromPlay_;
  VoiceCollector collector_;
  Mixer mixer_;
  CameraPicker cameras_;
  Gathered gathered_{engine_};
  std::vector<Frame> frames_;
  const std::shared_ptr<const Clip> siren_ = collector_.clips().get("police_siren");
  const std::shared_ptr<const Clip> step_ = collector_.clips().get("footstep");
  const std::shared_ptr<const Clip> traffic_ = collector_.clips().get("traffic_engine");
};

struct Figures {
  float peak = 0;
  long atFullScale = 0;
  double rms = 0;                    // over the frames in play
  double quietest = 1, loudest = 0;  // short-term (0.4 s) RMS over the stretches in play
  double limitedShare = 0;           // share of frames in play with the limiter below -1 dB of gain
  size_t framesInPlay = 0;
};

Figures measure(const ListeningHands& hands) {
  Figures fig;
  for (float s : hands.mix) {
    fig.peak = std::max(fig.peak, std::fabs(s));
    if (std::fabs(s) >= 1.0f) ++fig.atFullScale;
  }
  const auto& frames = hands.frames();
  double sum = 0;
  size_t limited = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i].inPlay) continue;
    ++fig.framesInPlay;
    if (frames[i].limiterGain < 0.89f) ++limited;
    for (size_t k = 0; k < 2 * kFrameSamples; ++k) {
      const double s = hands.mix[i * 2 * kFrameSamples + k];
      sum += s * s;
    }
  }
  if (fig.framesInPlay == 0) return fig;
  fig.rms = std::sqrt(sum / static_cast<double>(fig.framesInPlay * 2 * kFrameSamples));
  fig.limitedShare = static_cast<double>(limited) / static_cast<double>(fig.framesInPlay);
  // Short-term loudness: windows of 24 frames (0.4 s) wholly in play.
  constexpr size_t kWindow = 24;
  for (size_t start = 0; start + kWindow <= frames.size(); start += kWindow) {
    bool inPlay = true;
    double windowSum = 0;
    for (size_t i = start; i < start + kWindow; ++i) {
      inPlay = inPlay && frames[i].inPlay;
      for (size_t k = 0; k < 2 * kFrameSamples; ++k) {
        const double s = hands.mix[i * 2 * kFrameSamples + k];
        windowSum += s * s;
      }
    }
    if (!inPlay) continue;
    const double level = std::sqrt(windowSum / (kWindow * 2 * kFrameSamples));
    fig.quietest = std::min(fig.quietest, level);
    fig.loudest = std::max(fig.loudest, level);
  }
  return fig;
}

struct Script {
  int level;
  bool skipOpening;
  const char* what;
  bool siren = false, steps = false;  // the script holds the police car's siren, the hero's steps
  bool fromPlay = false;              // the minute starts when the player has the controls
};

void PrintTo(const Script& s, std::ostream* os) { *os << s.what; }

class MixOfAMinute : public ::testing::TestWithParam<Script> {
 protected:
  void TearDown() override { Level_Selection::LevelNO = 0; }
};

TEST_P(MixOfAMinute, StaysUnderTheCeilingNeitherSilentNorCrushed) {
  const Script& script = GetParam();
  EngineOptions eo;
  eo.echoLog = false;
  eo.seed = 1;
  Engine engine(eo);
  useShippedScenes(engine);
  ListeningHands hands(engine, script.skipOpening, script.fromPlay);
  autopilot::Options options;
  options.level = script.level;
  std::ostringstream out;
  autopilot::play(engine, options, out, &hands);  // ends when the minute is recorded or the level ends

  const Figures fig = measure(hands);
  std::cout << script.what << ": " << hands.frames().size() / 60.0 << " s recorded, "
            << fig.framesInPlay / 60.0 << " s in play; peak " << fig.peak << " (" << dbfs(fig.peak)
            << " dBFS), samples at full scale " << fig.atFullScale << "; RMS in play " << dbfs(fig.rms)
            << " dBFS, short-term " << dbfs(fig.quietest) << " .. " << dbfs(fig.loudest) << " dBFS; limiting "
            << 100 * fig.limitedShare << "% of frames in play; siren in " << hands.heard.sirenFrames
            << " frames, " << hands.heard.steps << " footsteps, " << hands.heard.trafficEngineFrames
            << " traffic-engine voice frames\n";

  ASSERT_GE(fig.framesInPlay, 5u * 60) << "the script should give at least five seconds of play\n"
                                       << out.str();
  EXPECT_LE(fig.peak, Limiter::kCeiling);
  EXPECT_EQ(fig.atFullScale, 0);
  // A healthy level for a game mix: heard in every stretch of play, never near full scale for long.
  EXPECT_GT(dbfs(fig.rms), -30);
  EXPECT_LT(dbfs(fig.rms), -10);
  EXPECT_GT(dbfs(fig.quietest), -40);
  EXPECT_LT(dbfs(fig.loudest), -6);
  // Not crushed: the limiter catches peaks, it does not hold the mix down.
  EXPECT_LT(fig.limitedShare, 0.1);
  // The minute holds the sounds it is chosen for.
  EXPECT_GT(hands.heard.trafficEngineFrames, 60);
  if (script.siren) {
    EXPECT_GT(hands.heard.sirenFrames, 60);
  }
  if (script.steps) {
    EXPECT_GT(hands.heard.steps, 10);
  }
}

// Level 10 plays its opening and is recorded from its instruction panel, whose button the autopilot's
// route presses to start the chase (a skip starts it too, but shows no panel to press).
INSTANTIATE_TEST_SUITE_P(
    Scripts, MixOfAMinute,
    ::testing::Values(Script{3, false, "level 3, driving with traffic"},
                      Script{8, false, "level 8, on foot, then at the wheel", false, true},
                      Script{10, false, "level 10, the chase with the siren", true, false, true}),
    [](const auto& test) { return "Level" + std::to_string(test.param.level); });

// ---- the player's own sounds, in the shipped gameplay scene ----

class PlayerSounds : public ::testing::Test {
 protected:
  PlayerSounds() : engine(options()) { useShippedScenes(engine); }
  void TearDown() override { Level_Selection::LevelNO = 0; }
  static EngineOptions options() {
    EngineOptions eo;
    eo.echoLog = false;
    eo.seed = 1;
    return eo;
  }
  /// Loads the gameplay scene at `level` (1 to 10) and runs a first frame.
  Scene& level(int n) {
    Level_Selection::LevelNO = n - 1;
    EXPECT_TRUE(engine.loadNow("Gamplay"));
    engine.frame(1.0 / 60);
    return *engine.current();
  }
  /// This frame's voices whose clip is `clip`.
  std::vector<Voice> voicesOf(Scene& scene, const Listener& listener, std::string_view clip) {
    const auto wanted = collector.clips().get(clip);
    std::vector<Voice> out;
    for (const Voice& v : collector.collect(gathered(scene), engine, listener, 1.0 / 60))
      if (v.clip == wanted) out.push_back(v);
    return out;
  }
  Engine engine;
  VoiceCollector collector;
  Gathered gathered{engine};
};

TEST_F(PlayerSounds, TheDrivenCarsEngineIsUnpannedAndFollowsSpeedGearAndEngineVolumes) {
  Scene& scene = level(3);  // at the wheel of Car from the start
  const Controlled c = controlledNow(scene);
  ASSERT_EQ(c.kind, Controlled::Kind::Car);
  VehicleController& car = *c.car;
  // A camera well off to the side: the player's own engine is still heard in the middle, at full level.
  Listener camera{c.body->transform().position() + Vec3(40, 5, 0), Quat(1, 0, 0, 0), true};
  for (float kmh : {0.0f, 15.0f, 30.0f, 60.0f, 100.0f}) {
    car.setCurrentSpeedKmh(kmh);
    const std::vector<Voice> engines = voicesOf(scene, camera, "player_engine");
    ASSERT_EQ(engines.size(), 1u) << kmh;
    EXPECT_FLOAT_EQ(engines[0].pitch, engineNote(kmh, car.maxSpeedKmh).pitch) << kmh;
    EXPECT_EQ(engines[0].pan, 0);
    EXPECT_FLOAT_EQ(engines[0].gain, VoiceCollector::kPlayerEngineLevel);  // the level set idle and max to 1
  }
  // Between the idle and the maximum engine-sound volume by the throttle; silent when both are 0.
  car.idleEngineSoundVolume = 0.2f;
  car.maxEngineSoundVolume = 1;
  for (float throttle : {0.0f, 0.5f, 1.0f, -1.0f}) {
    car.throttle = throttle;
    const std::vector<Voice> engines = voicesOf(scene, camera, "player_engine");
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_FLOAT_EQ(engines[0].gain,
                    VoiceCollector::kPlayerEngineLevel * (0.2f + 0.8f * std::fabs(throttle)));
  }
  car.idleEngineSoundVolume = car.maxEngineSoundVolume = 0;
  EXPECT_TRUE(voicesOf(scene, camera, "player_engine").empty());
  car.idleEngineSoundVolume = car.maxEngineSoundVolume = 1;
  engine.setListenerVolume(0);  // the pause mute
  EXPECT_TRUE(voicesOf(scene, camera, "player_engine").empty());
}

TEST_F(PlayerSounds, TheHerosFootstepsComeAtThePaceOfHisWalkAndRunAndNoneStanding) {
  Scene& scene = level(8);  // on foot from the start
  const Controlled c = controlledNow(scene);
  ASSERT_EQ(c.kind, Controlled::Kind::Hero);
  Transform& hero = c.body->transform();
  const Vec3 start = hero.position();
  Listener camera{start + Vec3(0, 3, -8), Quat(1, 0, 0, 0), true};
  // Ten seconds at a pace, the hero moved a frame's way each frame; the camera follows him.
  auto stepsAt = [&](float speed, float* gain = nullptr) {
    int steps = 0;
    for (int frame = 0; frame < 600; ++frame) {
      hero.setPosition(hero.position() + Vec3(speed / 60, 0, 0));
      camera.position = hero.position() + Vec3(0, 3, -8);
      for (const Voice& v : voicesOf(scene, camera, "footstep")) {
        ++steps;
        EXPECT_TRUE(v.oneShot);
        if (gain) *gain = v.gain;
      }
    }
    return steps;
  };
  float walkGain = 0, runGain = 0;
  EXPECT_EQ(stepsAt(0), 0);
  const int walking = stepsAt(c.hero->walkSpeed, &walkGain);
  const int running = stepsAt(c.hero->runSpeed, &runGain);
  EXPECT_NEAR(walking, 10 * Footsteps::cadence(c.hero->walkSpeed), 2);
  EXPECT_NEAR(running, 10 * Footsteps::cadence(c.hero->runSpeed), 2);
  EXPECT_GT(running, walking);
  EXPECT_GT(runGain, walkGain);  // a run lands harder
  // Stopping stops them: a last step as the run comes to a halt at most, then none.
  int settling = 0;
  for (int frame = 0; frame < 30; ++frame)
    settling += static_cast<int>(voicesOf(scene, camera, "footstep").size());
  EXPECT_LE(settling, 1);
  EXPECT_EQ(stepsAt(0), 0);
}

// ---- heard as seen: the window's own camera ----

TEST_F(PlayerSounds, TrafficSeenOnTheRightOfThePictureIsHeardOnTheRight) {
  WindowOptions options;
  options.sound = false;
  options.vsync = false;
  options.width = 640;  // software rendering: a small window keeps the run short
  options.height = 360;
  options.drawWorld = false;
  WindowSession session(engine, options);
  ASSERT_TRUE(session.ok()) << session.error();
  Level_Selection::LevelNO = 2;
  ASSERT_TRUE(engine.loadNow("Gamplay"));
  for (int i = 0; i < 90; ++i) session.frame(1.0 / 60);  // traffic spreads out around the car
  Scene& scene = *engine.current();
  const CameraView& view = session.view();
  const std::vector<Voice> voices =
      collector.collect(gathered(scene), engine, Listener{view.position, view.rotation, true}, 1.0 / 60);
  const auto traffic = collector.clips().get("traffic_engine");
  // Where each traffic car is in the picture, as the renderer projects it.
  const glm::mat4 viewProj =
      glm::perspectiveLH_NO(glm::radians(view.fovDegrees), 640.0f / 360.0f, 0.1f, 2000.0f) *
      glm::lookAtLH(view.position, view.position + view.rotation * kForward, view.rotation * kUp);
  int seen = 0, checked = 0;
  scene.visit([&](GameObject& o) {
    if (o.tag() != "traffic" || !o.activeInHierarchy()) return;
    const glm::vec4 clip = viewProj * glm::vec4(o.transform().position(), 1);
    if (clip.w <= 0 || std::fabs(clip.x / clip.w) > 1) return;  // behind the camera or out of the picture
    ++seen;
    const float across = clip.x / clip.w;  // -1 left edge .. 1 right edge
    const uint64_t id = (static_cast<uint64_t>(o.handleIndex()) << 32) | o.handleGeneration();
    for (const Voice& v : voices) {
      if (v.id != id || v.clip != traffic) continue;
      SCOPED_TRACE(o.name() + " at " + std::to_string(across) + " across the picture");
      if (std::fabs(across) > 0.2f) {
        EXPECT_GT(v.pan * across, 0);  // the same side
        ++checked;
      }
      EXPECT_LE(std::fabs(v.pan),
                2 * std::fabs(across) + 0.1f);  // near the middle of the picture: of the sound too
    }
  });
  EXPECT_GT(seen, 0) << "traffic in the picture";
  EXPECT_GT(checked, 0) << "traffic to one side of the picture";
}

}  // namespace
}  // namespace cr::testing
