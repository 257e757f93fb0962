// Sound: synthesised clips, the voices the scene's audio sources make, and the mix at the listener
// volume.

#include "app/window/audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/packages.h"
#include "platform/render.h"
#include "tests/support/fixture.h"
#include "tests/window/gathered.h"

namespace cr::testing {
namespace {

struct Level {
  float peak = 0, rms = 0;
};

Level measure(Mixer& mixer, int frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames), 99.0f);
  mixer.mix(out.data(), frames);
  Level l;
  double sum = 0;
  for (float s : out) {
    l.peak = std::max(l.peak, std::fabs(s));
    sum += static_cast<double>(s) * s;
  }
  l.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(out.size())));
  return l;
}

class AudioTest : public ::testing::Test {
 protected:
  /// Collects the scene's voices into the mixer, then mixes a tenth of a second.
  Level hear() {
    mixer.update(collector.collect(gathered(f.scene()), f.engine));
    return measure(mixer, kAudioRate / 10);
  }
  AudioSource& source(const std::string& name, const std::string& clip, bool loop = true) {
    AudioSource& s = f.add<AudioSource>(name);
    s.clip = clip;
    s.loop = loop;
    return s;
  }
  ScriptFixture f;
  VoiceCollector collector;
  Gathered gathered{f.engine};
  Mixer mixer;
};

TEST_F(AudioTest, APlayingSourceIsSilentAtListenerVolumeZeroAndHeardAtOne) {
  AudioSource& music = source("PubMusic", "pub_music");
  f.start();
  music.play();

  f.engine.setListenerVolume(0);
  EXPECT_EQ(hear().peak, 0.0f);
  f.engine.setListenerVolume(1);
  hear();  // the gain ramps up over one block
  const Level loud = hear();
  EXPECT_GT(loud.rms, 0.02f);
  EXPECT_LE(loud.peak, 1.0f);

  // The same stretch of the clip, mixed fresh at two listener volumes, scales with it.
  auto fresh = [&](float listener) {
    f.engine.setListenerVolume(listener);
    Mixer m;
    m.update(collector.collect(gathered(f.scene()), f.engine));
    return measure(m, kAudioRate / 10);
  };
  const Level full = fresh(1), half = fresh(0.5f);
  EXPECT_GT(full.rms, 0.02f);
  EXPECT_NEAR(half.rms, full.rms * 0.5f, full.rms * 0.01f);
}

TEST_F(AudioTest, OnlySourcesThatPlayOnActiveObjectsAreHeard) {
  AudioSource& a = source("Door", "door_open", false);
  a.clipLength = 0.6f;
  AudioSource& b = source("Voice", "lady_voice");
  f.start();
  EXPECT_EQ(hear().peak, 0.0f);  // nothing plays yet

  b.play();
  b.gameObject().setActive(false);  // switched off: its sound stops with it
  EXPECT_EQ(hear().peak, 0.0f);

  a.play();
  a.setVolume(0);
  EXPECT_EQ(hear().peak, 0.0f);
  a.setVolume(1);
  hear();
  EXPECT_GT(hear().peak, 0.01f);

  a.stop();
  hear();  // fades out within a block
  EXPECT_EQ(hear().peak, 0.0f);
  EXPECT_EQ(mixer.activeVoices(), 0u);
}

TEST_F(AudioTest, OneShotsPlayOnceAtTheListenerVolume) {
  AudioSource& typer = source("Typewriter", "");
  f.start();
  f.engine.setListenerVolume(0);
  typer.playOneShot("type_click");
  EXPECT_EQ(hear().peak, 0.0f);

  f.engine.setListenerVolume(1);
  typer.playOneShot("type_click");
  const Level click = hear();
  EXPECT_GT(click.peak, 0.05f);
  EXPECT_EQ(hear().peak, 0.0f);  // a 40 ms click is over within the first tenth of a second
  EXPECT_TRUE(EngineAccess::takeOneShots(typer).empty());
}

TEST_F(AudioTest, AnEngineSourceOnACarFollowsTheCarsGearbox) {
  GameObject& car = f.object("Car");
  VehicleController& controller = car.addComponent<VehicleController>();
  AudioSource& engine = car.addComponent<AudioSource>();
  engine.clip = "car_engine";
  engine.loop = true;
  f.start();
  engine.play();
  for (float kmh : {0.0f, 30.0f, 60.0f, 119.0f, 500.0f, -60.0f, NAN}) {
    controller.setCurrentSpeedKmh(kmh);
    const std::vector<Voice> voices = collector.collect(gathered(f.scene()), f.engine);
    ASSERT_EQ(voices.size(), 1u);  // the source's own voice, no second engine beside it
    EXPECT_FLOAT_EQ(voices[0].pitch, engineNote(kmh, controller.maxSpeedKmh).pitch) << kmh;
  }
}

TEST(EngineNote, RisesWithinAGearAndDropsAtEachChangeUp) {
  constexpr float top = 120;
  EngineNote last = engineNote(0, top);
  EXPECT_EQ(last.gear, 1);
  int changes = 0;
  for (float kmh = 0.5f; kmh <= top; kmh += 0.5f) {
    const EngineNote now = engineNote(kmh, top);
    SCOPED_TRACE(kmh);
    if (now.gear == last.gear) {
      EXPECT_GT(now.pitch, last.pitch);  // revving up within the gear
    } else {
      EXPECT_EQ(now.gear, last.gear + 1);       // one gear at a time
      EXPECT_LT(now.pitch, last.pitch - 0.4f);  // a clear drop as the gear changes
      ++changes;
    }
    last = now;
  }
  EXPECT_EQ(changes, 4);  // five gears
  EXPECT_EQ(last.gear, 5);

  // Faster than the top speed holds the top gear's note; reversing sounds as forward; a speed that is
  // not a number (a blown-up simulation) idles; a car with no usable top speed still gets a gearbox.
  EXPECT_EQ(engineNote(900, top).pitch, engineNote(top, top).pitch);
  EXPECT_EQ(engineNote(-45, top).pitch, engineNote(45, top).pitch);
  EXPECT_EQ(engineNote(NAN, top).pitch, engineNote(0, top).pitch);
  EXPECT_EQ(engineNote(NAN, top).gear, 1);
  EXPECT_TRUE(std::isfinite(engineNote(60, 0).pitch));
  EXPECT_TRUE(std::isfinite(engineNote(60, NAN).pitch));
  EXPECT_GT(engineNote(60, 0).gear, 1);
}

// ---- sounds placed in the world ----

TEST(PlaceSound, FartherIsQuieterAndSidesFollowTheCameraNotTheWorld) {
  Listener camera;
  camera.placed = true;
  camera.position = {10, 2, 10};
  // Along the camera's view (+z): full level within the near distance, then inverse distance, silent
  // at the far distance.
  const struct {
    float metres, gain;
  } rolloff[] = {{0, 1},      {2, 1},       {kNearMetres, 1}, {10, 0.5f},
                 {20, 0.25f}, {40, 0.125f}, {kFarMetres, 0},  {400, 0}};
  for (const auto& c : rolloff) {
    const Placement p = placeSound(camera, camera.position + Vec3(0, 0, c.metres));
    EXPECT_NEAR(p.gain, c.gain, 1e-4) << c.metres;
    EXPECT_NEAR(p.pan, 0, 1e-4) << c.metres;
  }
  for (float m = 1; m < kFarMetres + 10; m += 1)  // never louder farther away
    EXPECT_LE(placeSound(camera, camera.position + Vec3(0, 0, m + 1)).gain,
              placeSound(camera, camera.position + Vec3(0, 0, m)).gain);

  const Vec3 right = camera.position + Vec3(20, 0, 0), left = camera.position + Vec3(-20, 0, 0);
  EXPECT_GT(placeSound(camera, right).pan, 0.5f);
  EXPECT_LT(placeSound(camera, left).pan, -0.5f);
  EXPECT_EQ(placeSound(camera, right).gain, placeSound(camera, left).gain);
  // Turned to look along +x, the camera has the world's -z on its right.
  camera.rotation = angleAxis(90, kUp);
  EXPECT_NEAR(placeSound(camera, right).pan, 0, 1e-4);
  EXPECT_GT(placeSound(camera, camera.position + Vec3(0, 0, -20)).pan, 0.5f);

  // No camera: nothing is placed. A position that is not a number is not heard.
  EXPECT_EQ(placeSound(Listener{}, right).gain, 1);
  EXPECT_EQ(placeSound(Listener{}, right).pan, 0);
  EXPECT_EQ(placeSound(camera, Vec3(NAN, 0, 0)).gain, 0);
}

/// Left and right RMS of a tenth of a second.
std::pair<float, float> sides(Mixer& mixer) {
  std::vector<float> out(2 * kAudioRate / 10);
  mixer.mix(out.data(), kAudioRate / 10);
  double l = 0, r = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    l += static_cast<double>(out[i]) * out[i];
    r += static_cast<double>(out[i + 1]) * out[i + 1];
  }
  return {static_cast<float>(std::sqrt(l / (out.size() / 2))),
          static_cast<float>(std::sqrt(r / (out.size() / 2)))};
}

TEST_F(AudioTest, SourcesOnDrawnObjectsAreHeardFromTheirPlaceOthersUnpanned) {
  // A pedestrian's voice (drawn in the world) and the level's music (an object of sound only).
  GameObject& person = f.object("Pedestrian");
  person.addComponent<Renderer>();
  GameObject& mouth = f.object("Mouth", &person);  // a source on a child of the drawn body counts too
  AudioSource& voice = mouth.addComponent<AudioSource>();
  voice.clip = "lady_voice";
  voice.loop = true;
  AudioSource& music = source("Music", "level_theme");
  f.start();
  voice.play();
  Listener camera;
  camera.placed = true;

  // Both objects put at `at`, the scene's voices mixed fresh.
  auto heard = [&](Vec3 at) {
    person.transform().setPosition(at);
    music.gameObject().transform().setPosition(at);
    Mixer m;
    m.update(collector.collect(gathered(f.scene()), f.engine, camera, 1.0 / 60));
    return sides(m);
  };
  const auto [nearL, nearR] = heard({0, 0, 8});
  const auto [farL, farR] = heard({0, 0, 40});
  EXPECT_GT(nearL, 0.01f);
  EXPECT_NEAR(nearL, nearR, nearL * 0.01f);  // straight ahead: the same on both sides
  EXPECT_LT(farL, nearL * 0.3f);             // five times as far: a fifth of the level
  const auto [rightL, rightR] = heard({15, 0, 2});
  EXPECT_GT(rightR, 3 * rightL);
  const auto [leftL, leftR] = heard({-15, 0, 2});
  EXPECT_GT(leftL, 3 * leftR);

  // A character whose drawn body is a child, as the waiter's: heard from where it stands too.
  GameObject& waiter = f.object("waiter");
  f.object("Body", &waiter).addComponent<Renderer>();
  AudioSource& talk = waiter.addComponent<AudioSource>();
  talk.clip = "waiter_voice";
  talk.loop = true;
  talk.play();
  waiter.transform().setPosition({-15, 0, 2});
  const std::vector<Voice> voices = collector.collect(gathered(f.scene()), f.engine, camera, 1.0 / 60);
  const auto waiterVoice = std::find_if(voices.begin(), voices.end(), [&](const Voice& v) {
    return v.id == ((static_cast<uint64_t>(talk.handleIndex()) << 32) | talk.handleGeneration());
  });
  ASSERT_NE(waiterVoice, voices.end());
  EXPECT_LT(waiterVoice->pan, -0.5f);
  EXPECT_LT(waiterVoice->gain, 0.5f);
  talk.stop();

  voice.stop();
  music.play();
  const auto [musicNearL, musicNearR] = heard({0, 0, 8});
  const auto [musicFarL, musicFarR] = heard({90, 0, 0});
  EXPECT_GT(musicNearL, 0.02f);
  EXPECT_NEAR(musicFarL, musicNearL, musicNearL * 0.01f);  // wherever its object stands
  EXPECT_NEAR(musicFarR, musicFarL, musicFarL * 0.01f);
  EXPECT_NEAR(musicNearR, musicNearL, musicNearL * 0.01f);
}

TEST_F(AudioTest, ThePoliceCarSoundsItsSirenAndEngineFromWhereItIs) {
  GameObject& police = f.object("policecar");
  police.addComponent<Renderer>().model = "car:police";
  GameObject& plain = f.object("parked");
  plain.addComponent<Renderer>().model = "car:traffic";  // not in a traffic system: silent
  f.start();
  Listener camera;
  camera.placed = true;
  police.transform().setPosition({20, 0, 5});
  const auto siren = collector.clips().get("police_siren");
  auto sirenOf = [&](const std::vector<Voice>& voices) {
    const Voice* found = nullptr;
    for (const Voice& v : voices)
      if (v.clip == siren) found = &v;
    return found ? std::optional<Voice>(*found) : std::nullopt;
  };
  std::vector<Voice> voices = collector.collect(gathered(f.scene()), f.engine, camera, 1.0 / 60);
  ASSERT_EQ(voices.size(), 2u);  // the siren and the engine
  const std::optional<Voice> near = sirenOf(voices);
  ASSERT_TRUE(near);
  EXPECT_GT(near->pan, 0.5f);
  EXPECT_NEAR(near->gain, VoiceCollector::kSirenLevel * placeSound(camera, {20, 0, 5}).gain, 1e-5);
  EXPECT_TRUE(near->fadeIn);

  police.transform().setPosition({-60, 0, 5});
  const std::optional<Voice> far =
      sirenOf(collector.collect(gathered(f.scene()), f.engine, camera, 1.0 / 60));
  ASSERT_TRUE(far);
  EXPECT_LT(far->pan, -0.5f);
  EXPECT_LT(far->gain, near->gain / 2);

  f.engine.setListenerVolume(0);  // the pause mute silences it
  const std::optional<Voice> muted =
      sirenOf(collector.collect(gathered(f.scene()), f.engine, camera, 1.0 / 60));
  EXPECT_FALSE(muted && muted->gain > 0);
  f.engine.setListenerVolume(1);
  police.setActive(false);
  EXPECT_TRUE(collector.collect(gathered(f.scene()), f.engine, camera, 1.0 / 60).empty());
}

// ---- footsteps ----

TEST(Footsteps, ComeAtTheCadenceOfThePaceAndNoneWhenStanding) {
  const struct {
    float speed;
    int low, high;  // steps in ten seconds
  } cases[] = {
      {0, 0, 0},      {0.2f, 0, 0}, {NAN, 0, 0}, {-3, 0, 0},  // standing, shuffling, nonsense
      {1.2f, 14, 17},                                         // a stroll
      {2, 19, 21},                                            // the hero's walk: two steps a second
      {6, 32, 34},                                            // the hero's run: over three a second
      {40, 35, 36},                                           // a body flung fast: the cadence is capped
  };
  for (const auto& c : cases) {
    Footsteps steps;
    int n = 0;
    for (int i = 0; i < 600; ++i) n += steps.advance(c.speed, 1.0 / 60);
    EXPECT_GE(n, c.low) << c.speed;
    EXPECT_LE(n, c.high) << c.speed;
  }
  EXPECT_GT(Footsteps::cadence(6), Footsteps::cadence(2));

  // Setting off, the first step comes within half a stride; stopping and setting off again too.
  Footsteps steps;
  int frames = 0;
  while (steps.advance(2, 1.0 / 60) == 0 && frames < 600) ++frames;
  EXPECT_LE(frames, 16);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(steps.advance(0, 1.0 / 60), 0);
  frames = 0;
  while (steps.advance(2, 1.0 / 60) == 0 && frames < 600) ++frames;
  EXPECT_LE(frames, 16);
  // A frame of no length or of nonsense length takes no step.
  EXPECT_EQ(steps.advance(2, 0), 0);
  EXPECT_EQ(steps.advance(2, NAN), 0);
}

// ---- the limiter ----

TEST(Limiter, KeepsEverySampleUnderTheCeilingAndReleasesSmoothly) {
  Limiter limiter;
  // A quiet tone passes untouched.
  std::vector<float> quiet(2 * 4800);
  for (size_t i = 0; i < quiet.size(); ++i) quiet[i] = 0.5f * std::sin(0.01f * static_cast<float>(i / 2));
  std::vector<float> passed = quiet;
  limiter.process(passed.data(), 4800);
  EXPECT_EQ(passed, quiet);

  // A burst at three times full scale, then the quiet tone again.
  std::vector<float> burst(2 * 4800);
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = 3.0f * std::sin(0.05f * static_cast<float>(i / 2));
  limiter.process(burst.data(), 4800);
  float peak = 0;
  for (float s : burst) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(peak, Limiter::kCeiling);
  EXPECT_GT(peak, 0.85f * Limiter::kCeiling);  // limited, not silenced
  EXPECT_LT(limiter.gain(), 0.35f);

  // Released smoothly: the gain climbs back without jumps and is home within half a second.
  float gain = limiter.gain();
  std::vector<float> frame(2, 0.1f);
  int frames = 0;
  for (; frames < kAudioRate && limiter.gain() < 1; ++frames) {
    frame.assign(2, 0.1f);
    limiter.process(frame.data(), 1);
    EXPECT_LE(limiter.gain() - gain, 0.002f);
    EXPECT_GE(limiter.gain(), gain);
    gain = limiter.gain();
  }
  EXPECT_EQ(limiter.gain(), 1.0f);
  EXPECT_GT(frames, static_cast<int>(Limiter::kHoldSeconds * kAudioRate));
  EXPECT_LT(frames, kAudioRate / 2);
}

TEST(Mixer, LoudVoicesTogetherNeverReachFullScale) {
  ClipBank bank;
  Mixer mixer;
  std::vector<Voice> voices;
  for (const char* name : {"level_theme", "city_effects", "traffic_ambience", "car_engine", "police_siren"}) {
    Voice v;
    v.id = voices.size() + 1;
    v.clip = bank.get(name);
    v.gain = 1;
    v.pan = voices.size() % 2 ? 0.6f : -0.6f;
    voices.push_back(v);
  }
  mixer.update(voices);
  std::vector<float> out(2 * kAudioRate);
  float peak = 0;
  double sum = 0;
  for (int second = 0; second < 4; ++second) {
    mixer.mix(out.data(), kAudioRate);
    for (float s : out) {
      peak = std::max(peak, std::fabs(s));
      sum += static_cast<double>(s) * s;
    }
  }
  EXPECT_LE(peak, Limiter::kCeiling);
  EXPECT_GT(peak, 0.8f * Limiter::kCeiling);            // the sum is well over: the limiter worked
  EXPECT_GT(std::sqrt(sum / (4.0 * out.size())), 0.1);  // and the mix is still there
}

TEST(ClipBank, ClipNamesPickTheirKindAndUnknownNamesGetTheSoftDefault) {
  const std::pair<const char*, const char*> cases[] = {
      {"CarEngine", "engine"}, {"door_open", "door"}, {"PubMusic", "music"},     {"menu_theme", "music"},
      {"LadyVoice", "voice"},  {"scream2", "scream"}, {"typewriter", "type"},    {"Background", "background"},
      {"doorbell", "door"},    {"bell", "bell"},      {"police_siren", "siren"}, {"footstep", "step"},
      {"whoosh", "default"},   {"", "default"}};
  for (auto [name, kind] : cases) EXPECT_EQ(ClipBank::kindOf(name), kind) << name;

  ClipBank bank;
  const auto quiet = bank.get("whoosh");
  ASSERT_FALSE(quiet->samples.empty());
  float peak = 0;
  for (float s : quiet->samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.01f);
  EXPECT_LT(peak, 0.3f);                 // soft
  EXPECT_EQ(bank.get("whoosh"), quiet);  // made once
}

TEST(AudioOutput, WithNoUsableDeviceTheGameIsSilentNotFailing) {
  ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  Mixer mixer;
  {
    AudioOutput out(mixer);
    EXPECT_FALSE(out.open());
    EXPECT_FALSE(out.error().empty());
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioOutput dummy(mixer);
  EXPECT_TRUE(dummy.open()) << dummy.error();
}

// Through a real SDL device: the disk driver writes the samples it is given to a file.
TEST(AudioOutput, TheDeviceCarriesTheMixSilentAtVolumeZero) {
  TempFolder folder;
  size_t from = 0;  // where the last recording's samples after open() begin, in bytes
  auto record = [&](float gain, const std::string& name) {
    const std::string path = (folder.path() / name).string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    Mixer mixer;
    ClipBank bank;
    Voice v;
    v.id = 1;
    v.clip = bank.get("pub_music");
    v.gain = gain;
    mixer.update({v});
    {
      AudioOutput out(mixer);
      EXPECT_TRUE(out.open()) << out.error();
      // SDL's device thread writes silence while the device is still paused, as fast as the disk
      // takes it, so what counts is what was written after open() returned: wait (up to 5 s) for a few
      // device buffers beyond that.
      const auto size = [&] { return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0; };
      from = size() / 8 * 8;  // whole stereo frames of floats
      for (int i = 0; i < 500 && size() < from + 64 * 1024; ++i) SDL_Delay(10);
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto level = [](const std::vector<char>& bytes) {
    std::vector<float> f(bytes.size() / sizeof(float));
    std::memcpy(f.data(), bytes.data(), f.size() * sizeof(float));
    double sum = 0;
    for (float s : f) sum += static_cast<double>(s) * s;
    return f.empty() ? -1.0 : std::sqrt(sum / static_cast<double>(f.size()));
  };
  std::vector<char> loud = record(1, "loud.raw");
  ASSERT_GE(loud.size(), from + 64u * 1024);
  loud.erase(loud.begin(), loud.begin() + static_cast<std::ptrdiff_t>(from));
  const std::vector<char> quiet = record(0, "quiet.raw");
  ASSERT_GE(quiet.size(), from + 64u * 1024);
  EXPECT_GT(level(loud), 0.02);
  EXPECT_EQ(level(quiet), 0.0);  // the whole file, the samples written while paused included
}

}  // namespace
}  // namespace cr::testing
