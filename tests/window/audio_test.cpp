// Sound: synthesised clips, the voices the scene's audio sources make, and the mix at the listener
// volume.

#include "app/window/audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/packages.h"
#include "tests/support/fixture.h"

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
    mixer.update(collector.collect(f.scene(), f.engine));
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
    m.update(collector.collect(f.scene(), f.engine));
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
  EXPECT_TRUE(typer.takeOneShots().empty());
}

TEST_F(AudioTest, TheEngineSoundRisesInPitchWithTheCarsSpeed) {
  GameObject& car = f.object("Car");
  VehicleController& controller = car.addComponent<VehicleController>();
  AudioSource& engine = car.addComponent<AudioSource>();
  engine.clip = "car_engine";
  engine.loop = true;
  f.start();
  engine.play();
  struct Case {
    float kmh, pitch;
  };
  const Case cases[] = {{0, 0.7f}, {60, 1.35f}, {120, 2.0f}, {500, 2.0f}, {-60, 1.35f}, {NAN, 0.7f}};
  for (const Case& c : cases) {
    controller.setCurrentSpeedKmh(c.kmh);
    const std::vector<Voice> voices = collector.collect(f.scene(), f.engine);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_NEAR(voices[0].pitch, c.pitch, 1e-4) << c.kmh;
  }
}

TEST(ClipBank, ClipNamesPickTheirKindAndUnknownNamesGetTheSoftDefault) {
  const std::pair<const char*, const char*> cases[] = {
      {"CarEngine", "engine"}, {"door_open", "door"}, {"PubMusic", "music"},  {"menu_theme", "music"},
      {"LadyVoice", "voice"},  {"scream2", "scream"}, {"typewriter", "type"}, {"Background", "background"},
      {"doorbell", "door"},    {"bell", "bell"},      {"whoosh", "default"},  {"", "default"}};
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
      // Wait (up to 5 s) until a few device buffers have been written.
      for (int i = 0;
           i < 500 && (!std::filesystem::exists(path) || std::filesystem::file_size(path) < 64 * 1024); ++i)
        SDL_Delay(10);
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
  const std::vector<char> loud = record(1, "loud.raw"), quiet = record(0, "quiet.raw");
  ASSERT_GE(loud.size(), 64u * 1024);
  ASSERT_GE(quiet.size(), 64u * 1024);
  EXPECT_GT(level(loud), 0.02);
  EXPECT_EQ(level(quiet), 0.0);
}

}  // namespace
}  // namespace cr::testing
