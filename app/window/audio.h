#pragma once
// Sound for the window: clips synthesised in code by name, a mixer of the scene's playing audio sources
// at the global listener volume, and the SDL audio device that plays the mix.
//
// The engine keeps each AudioSource's state (playing, play time, volume, pending one-shots); the main
// thread turns that state into a list of voices once a frame (collectVoices), and the mixer renders the
// latest list on the audio thread. Nothing on the audio thread touches a component.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cr {

class Scene;
class Runtime;

inline constexpr int kAudioRate = 48000;  // samples per second, mono clips, stereo output

/// A synthesised clip: mono samples in -1..1 at kAudioRate, and whether it is made to loop seamlessly.
struct Clip {
  std::vector<float> samples;
  bool seamless = false;
};

/// Makes and caches the clip for a name. The kind is picked by words in the name (any case): "engine",
/// "door", "music"/"song"/"theme", "voice"/"talk", "scream", "type"/"click"/"key", "background"/
/// "ambient"/"city"/"traffic", "bell"; any other name gets a soft short chime.
class ClipBank {
 public:
  std::shared_ptr<const Clip> get(std::string_view name);
  /// The kind a name maps to ("engine", ..., "default"), for tests and the log.
  static std::string_view kindOf(std::string_view name);

 private:
  std::map<std::string, std::shared_ptr<const Clip>, std::less<>> cache_;
};

/// One sound the mixer should play now.
struct Voice {
  uint64_t id = 0;          // the same source keeps the same id across frames; one-shots get fresh ones
  uint64_t generation = 0;  // changes when the source restarts its clip: the mixer jumps to `startSeconds`
  std::shared_ptr<const Clip> clip;
  double startSeconds = 0;  // where in the clip the source stands now
  double endSeconds = 0;    // 0: loops until the source stops
  float gain = 1;           // source volume x listener volume
  float pitch = 1;          // playback-rate factor
  bool oneShot = false;     // plays once to its end, then the mixer drops it
};

/// Mixes voices into interleaved stereo floats. update() runs on the main thread, mix() on the audio
/// thread; a mutex hands the voice list over.
class Mixer {
 public:
  /// Replaces the set of source voices and adds new one-shots. Sources missing from `voices` fade out.
  void update(const std::vector<Voice>& voices);
  /// Renders `frames` stereo frames into `out` (2 x frames floats), overwriting it.
  void mix(float* out, int frames);
  /// Voices being rendered (one-shots included).
  size_t activeVoices() const;

 private:
  struct Playing {
    Voice voice;
    double position = 0;  // samples into the clip
    float gain = 0;       // the gain reached, ramped towards voice.gain to avoid clicks
    bool stopping = false;
  };
  mutable std::mutex mutex_;
  std::map<uint64_t, Playing> playing_;
};

/// Turns the scene's audio sources into voices: every source that is playing on an object active in the
/// hierarchy, at its volume times the listener volume; one-shots taken from every source (those of
/// inactive or disabled sources are dropped). An engine sound ("engine" in its clip name) on a car
/// rises in pitch with the car's speed.
class VoiceCollector {
 public:
  std::vector<Voice> collect(Scene& scene, const Runtime& runtime);
  ClipBank& clips() { return clips_; }

 private:
  struct Known {
    int playCount = -1;
    uint64_t generation = 0;
  };
  ClipBank clips_;
  std::map<uint64_t, Known> known_;
  uint64_t nextOneShotId_ = 1ull << 62;
  uint64_t nextGeneration_ = 1;
};

/// The SDL audio device. Opening can fail (no sound card): the game then runs silently.
class AudioOutput {
 public:
  explicit AudioOutput(Mixer& mixer);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool open() const { return device_ != 0; }
  /// Why no device opened; empty when one did.
  const std::string& error() const { return error_; }

 private:
  static void callback(void* user, Uint8* stream, int bytes);
  Mixer& mixer_;
  SDL_AudioDeviceID device_ = 0;
  bool ownsSubsystem_ = false;
  std::string error_;
};

}  // namespace cr
