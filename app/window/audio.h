#pragma once
// Sound for the window: clips synthesised in code by name, a mixer of the scene's playing audio sources
// at the global listener volume, and the SDL audio device that plays the mix.
//
// The engine keeps each AudioSource's state (playing, play time, volume, pending one-shots); the main
// thread turns that state into a list of voices once a frame (collectVoices), and the mixer renders the
// latest list on the audio thread. Nothing on the audio thread touches a component.
//
// Sounds of things in the world come from where their object is, heard from the camera: quieter with
// distance (inverse-distance rolloff between kNearMetres and kFarMetres) and panned by direction.
// Music, interface sounds and the player's own car are heard un-panned. Beside the scene's sources the
// collector adds the sounds the world implies: the player's engine (pitch by speed and gear), the
// traffic cars' engines, the police car's siren and the hero's footsteps. The mix ends in a peak
// limiter, so the output never reaches full scale.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace cr {

class Runtime;
struct FrameView;

inline constexpr int kAudioRate = 48000;  // samples per second, mono clips, stereo output

/// A synthesised clip: mono samples in -1..1 at kAudioRate, and whether it is made to loop seamlessly.
struct Clip {
  std::vector<float> samples;
  bool seamless = false;
};

/// Makes and caches the clip for a name. The kind is picked by words in the name (any case): "engine",
/// "door", "music"/"song"/"theme", "voice"/"talk", "scream", "type"/"click"/"key", "background"/
/// "ambient"/"city"/"traffic", "bell", "siren", "step"; any other name gets a soft short chime.
class ClipBank {
 public:
  std::shared_ptr<const Clip> get(std::string_view name);
  /// The kind a name maps to ("engine", ..., "default"), for tests and the log.
  static std::string_view kindOf(std::string_view name);

 private:
  std::map<std::string, std::shared_ptr<const Clip>, std::less<>> cache_;
};

/// Where sounds are heard from: the camera. Not `placed`: there is no view, and nothing is panned or
/// attenuated by distance.
struct Listener {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  bool placed = false;
};

inline constexpr float kNearMetres = 5;   // full level up to here
inline constexpr float kFarMetres = 150;  // silent from here (the traffic's radius), fading over the last 20%

/// A placed sound's level (0..1) and side (-1 left .. 1 right), as heard by `listener`.
struct Placement {
  float gain = 1;
  float pan = 0;
};
Placement placeSound(const Listener& listener, Vec3 source);

/// A car's engine note: the gear (1 = first) and the playback rate of the engine clip. Gears change by
/// speed band; within a gear the note rises with speed, and drops at each change up. Reversing sounds
/// like going forward; a speed that is not a number idles in first.
struct EngineNote {
  int gear = 1;
  float pitch = 1;
};
EngineNote engineNote(float speedKmh, float topSpeedKmh);

/// Footsteps by pace: advance() takes the walker's speed (m/s) and a frame's length and says how many
/// steps fell in it. Cadence rises with speed (walking about 2 steps a second, running above 3); a
/// walker slower than kStandingSpeed takes none.
class Footsteps {
 public:
  static constexpr float kStandingSpeed = 0.3f;
  /// Steps per second at `speed` m/s; 0 when standing (or not a number).
  static float cadence(float speed);
  int advance(float speed, double seconds);

 private:
  double phase_ = 0.5;  // half a stride in hand: the first step comes soon after setting off
};

/// Keeps the stereo mix below kCeiling: linked stereo, instant attack (the gain never lets a sample
/// past the ceiling), held briefly, then released smoothly back to unity. Below the ceiling it passes
/// the signal unchanged.
class Limiter {
 public:
  static constexpr float kCeiling = 0.89f;  // just under -1 dBFS
  static constexpr double kHoldSeconds = 0.01;
  static constexpr double kReleaseSeconds = 0.06;  // time constant of the way back to unity
  void process(float* stereo, int frames);
  /// The gain applied to the last frame, 0..1.
  float gain() const { return gain_; }

 private:
  float gain_ = 1;
  int hold_ = 0;  // frames left before the gain may rise
};

/// One sound the mixer should play now.
struct Voice {
  uint64_t id = 0;          // the same source keeps the same id across frames; one-shots get fresh ones
  uint64_t generation = 0;  // changes when the source restarts its clip: the mixer jumps to `startSeconds`
  std::shared_ptr<const Clip> clip;
  double startSeconds = 0;  // where in the clip the source stands now
  double endSeconds = 0;    // 0: loops until the source stops
  float gain = 1;           // source volume x listener volume x distance
  float pan = 0;            // -1 left .. 1 right; 0 for un-panned sounds
  float pitch = 1;          // playback-rate factor
  bool oneShot = false;     // plays once to its end, then the mixer drops it
  bool fadeIn = false;      // a new voice ramps up from silence instead of sounding at once
};

/// Mixes voices into interleaved stereo floats. update() runs on the main thread, mix() on the audio
/// thread; a mutex hands the voice list over.
class Mixer {
 public:
  /// Replaces the set of source voices and adds new one-shots. Sources missing from `voices` fade out.
  void update(const std::vector<Voice>& voices);
  /// Renders `frames` stereo frames into `out` (2 x frames floats), overwriting it; limited.
  void mix(float* out, int frames);
  /// Voices being rendered (one-shots included).
  size_t activeVoices() const;
  /// The limiter's gain on the last frame mixed (1: not limiting).
  float limiterGain() const;

 private:
  struct Playing {
    Voice voice;
    double position = 0;        // samples into the clip
    float left = 0, right = 0;  // the channel gains reached, ramped towards the voice's to avoid clicks
    bool stopping = false;
  };
  mutable std::mutex mutex_;
  std::map<uint64_t, Playing> playing_;
  Limiter limiter_;
};

/// Turns the scene's audio sources into voices: every source that is playing on an object active in the
/// hierarchy, at its volume times the listener volume; one-shots taken from every source (those of
/// inactive or disabled sources are dropped). A source on an object drawn in the world (a Renderer on
/// it, an ancestor or a descendant) is placed there, unless it is on the body the player controls. An engine
/// sound
/// ("engine" in its clip name) on a car follows the car's speed and gear.
///
/// Added from the world: the engine of the car the player drives (un-panned, at the controller's idle
/// to maximum engine-sound volume by throttle), the engines of the traffic systems' cars and of the
/// police car, the police car's siren, and the hero's footsteps while walking or running. Speeds of
/// bodies without a controller come from how far they moved in `seconds` (the frame's real length).
class VoiceCollector {
 public:
  std::vector<Voice> collect(const FrameView& game, const Runtime& runtime, const Listener& listener = {},
                             double seconds = 0);
  ClipBank& clips() { return clips_; }

  // Levels of the sounds added from the world, before distance and the listener volume.
  static constexpr float kPlayerEngineLevel = 0.45f;
  static constexpr float kTrafficEngineLevel = 0.5f;
  static constexpr float kSirenLevel = 1.0f;
  static constexpr float kStepLevel = 0.6f;

 private:
  struct Known {
    int playCount = -1;
    uint64_t generation = 0;
  };
  struct Moving {
    Vec3 last{0, 0, 0};
    float speed = 0;  // m/s, smoothed
    uint64_t seen = 0;
  };
  float speedOf(uint64_t id, Vec3 position, double seconds);
  ClipBank clips_;
  std::map<uint64_t, Known> known_;
  std::map<uint64_t, Moving> moving_;
  uint64_t collected_ = 0;
  uint64_t walker_ = 0;  // the hero whose steps are counted
  Footsteps steps_;
  int stepCount_ = 0;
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
