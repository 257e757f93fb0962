// Synthesised clips, the voice mixer and the SDL audio device.

#include "app/window/audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/audio.h"
#include "platform/packages.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

/// A small deterministic noise source, so every run synthesises the same clips.
class Noise {
 public:
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }

 private:
  uint32_t state_ = 0x12345678u;
};

std::vector<float> silence(double seconds) {
  return std::vector<float>(static_cast<size_t>(seconds * kAudioRate), 0.0f);
}

double t(size_t i) { return static_cast<double>(i) / kAudioRate; }

// A low engine hum: harmonics of 50 Hz with a little rumble. Whole cycles in one second, so it loops.
Clip engineClip() {
  Clip c{silence(1.0), true};
  Noise n;
  float lp = 0;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double x = t(i);
    double s = 0;
    for (int h = 1; h <= 6; ++h) s += std::sin(kTau * 50 * h * x) / h;
    lp += 0.05f * (n.next() - lp);
    c.samples[i] = static_cast<float>(0.22 * s + 0.5 * lp);
  }
  return c;
}

// A latch click, a wooden thump and a short creak.
Clip doorClip() {
  Clip c{silence(0.6), false};
  Noise n;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double x = t(i);
    double s = 0;
    if (x < 0.02) s += 0.6 * n.next() * (1 - x / 0.02);
    s += 0.7 * std::sin(kTau * 80 * x) * std::exp(-x * 12);
    if (x > 0.1)
      s += 0.15 * std::sin(kTau * (320 + 140 * std::sin(kTau * 7 * x)) * x) * std::exp(-(x - 0.1) * 6);
    c.samples[i] = static_cast<float>(s);
  }
  return c;
}

// Four bars of a plucked arpeggio over a bass line; every note fades to zero, so the loop is seamless.
Clip musicClip() {
  Clip c{silence(4.0), true};
  constexpr double kNotes[8] = {261.63, 329.63, 392.00, 523.25, 220.00, 261.63, 329.63, 440.00};
  constexpr double kBass[2] = {65.41, 55.00};
  const size_t note = kAudioRate / 2;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const size_t k = i / note;
    const double local = t(i % note);
    const double env = std::exp(-local * 5) * (1 - local / 0.5);
    const double tri = 2 / std::numbers::pi * std::asin(std::sin(kTau * kNotes[k % 8] * local));
    const double bass = std::sin(kTau * kBass[(k / 4) % 2] * local) * (1 - local / 0.5);
    c.samples[i] = static_cast<float>(0.3 * tri * env + 0.25 * bass);
  }
  return c;
}

// Murmured syllables: a buzzy tone with vibrato under a syllable envelope.
Clip voiceClip() {
  Clip c{silence(1.5), true};
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double x = t(i);
    const double f = 140 + 10 * std::sin(kTau * 5 * x);
    const double syllable = std::pow(std::sin(std::numbers::pi * std::fmod(x * 4, 1.0)), 2);
    const double s =
        std::sin(kTau * f * x) + 0.5 * std::sin(kTau * 2 * f * x) + 0.3 * std::sin(kTau * 3.5 * f * x);
    c.samples[i] = static_cast<float>(0.22 * s * syllable);
  }
  return c;
}

// A rising then falling cry with vibrato and breath noise.
Clip screamClip() {
  Clip c{silence(1.2), false};
  Noise n;
  double phase = 0;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double x = t(i);
    const double f = 700 + 400 * std::sin(std::numbers::pi * x / 1.2) + 25 * std::sin(kTau * 7 * x);
    phase += kTau * f / kAudioRate;
    const double env = std::min(1.0, x / 0.05) * std::min(1.0, (1.2 - x) / 0.3);
    c.samples[i] =
        static_cast<float>(env * (0.3 * std::sin(phase) + 0.1 * std::sin(2 * phase) + 0.05 * n.next()));
  }
  return c;
}

// One key strike of a typewriter.
Clip typeClip() {
  Clip c{silence(0.04), false};
  Noise n;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double x = t(i);
    c.samples[i] =
        static_cast<float>(std::exp(-x * 200) * (0.5 * n.next() + 0.4 * std::sin(kTau * 2000 * x)));
  }
  return c;
}

// Distant city: low-passed noise and a faint hum; the last half second crossfades into the start.
Clip backgroundClip() {
  const double length = 4.0, fade = 0.5;
  std::vector<float> raw = silence(length + fade);
  Noise n;
  float lp = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    lp += 0.02f * (n.next() - lp);
    raw[i] = static_cast<float>(1.5 * lp + 0.03 * std::sin(kTau * 60 * t(i)));
  }
  Clip c{silence(length), true};
  const size_t fadeSamples = static_cast<size_t>(fade * kAudioRate);
  for (size_t i = 0; i < c.samples.size(); ++i) {
    c.samples[i] = raw[i];
    if (i < fadeSamples) {
      const float w = static_cast<float>(i) / static_cast<float>(fadeSamples);
      c.samples[i] = w * raw[i] + (1 - w) * raw[i + c.samples.size()];
    }
  }
  return c;
}

Clip bellClip() {
  Clip c{silence(1.5), false};
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double x = t(i);
    c.samples[i] = static_cast<float>(
        std::exp(-x * 3) * (0.3 * std::sin(kTau * 880 * x) + 0.15 * std::sin(kTau * 880 * 2.76 * x)));
  }
  return c;
}

// The soft default for clip names nothing else matches.
Clip chimeClip() {
  Clip c{silence(0.4), false};
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double x = t(i);
    c.samples[i] = static_cast<float>(0.15 * std::exp(-x * 8) * std::sin(kTau * 523.25 * x));
  }
  return c;
}

bool contains(const std::string& lower, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

/// The car whose engine a source belongs to: a vehicle controller on its object or an ancestor.
const VehicleController* carOf(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* v = o->getComponent<VehicleController>()) return v;
  return nullptr;
}

}  // namespace

std::string_view ClipBank::kindOf(std::string_view name) {
  std::string lower(name);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (contains(lower, {"engine"})) return "engine";
  if (contains(lower, {"door"})) return "door";
  if (contains(lower, {"music", "song", "theme"})) return "music";
  if (contains(lower, {"voice", "talk"})) return "voice";
  if (contains(lower, {"scream"})) return "scream";
  if (contains(lower, {"type", "click", "key"})) return "type";
  if (contains(lower, {"background", "ambient", "city", "traffic"})) return "background";
  if (contains(lower, {"bell"})) return "bell";
  return "default";
}

std::shared_ptr<const Clip> ClipBank::get(std::string_view name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  const std::string_view kind = kindOf(name);
  Clip clip = kind == "engine"       ? engineClip()
              : kind == "door"       ? doorClip()
              : kind == "music"      ? musicClip()
              : kind == "voice"      ? voiceClip()
              : kind == "scream"     ? screamClip()
              : kind == "type"       ? typeClip()
              : kind == "background" ? backgroundClip()
              : kind == "bell"       ? bellClip()
                                     : chimeClip();
  auto shared = std::make_shared<const Clip>(std::move(clip));
  cache_.emplace(std::string(name), shared);
  return shared;
}

void Mixer::update(const std::vector<Voice>& voices) {
  std::lock_guard lock(mutex_);
  for (auto& [id, p] : playing_)
    if (!p.voice.oneShot) p.stopping = true;
  for (const Voice& v : voices) {
    auto it = playing_.find(v.id);
    if (it == playing_.end() || it->second.voice.generation != v.generation) {
      Playing p;
      p.voice = v;
      p.position = v.startSeconds * kAudioRate;
      // A fresh start sounds at once; a voice already heard keeps ramping from where it was.
      p.gain = it == playing_.end() ? v.gain : it->second.gain;
      playing_[v.id] = std::move(p);
    } else {
      it->second.voice.gain = v.gain;
      it->second.voice.pitch = v.pitch;
      it->second.voice.endSeconds = v.endSeconds;
      it->second.stopping = false;
    }
  }
}

size_t Mixer::activeVoices() const {
  std::lock_guard lock(mutex_);
  return playing_.size();
}

void Mixer::mix(float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  for (auto it = playing_.begin(); it != playing_.end();) {
    Playing& p = it->second;
    static const std::vector<float> kNone;
    const std::vector<float>& s = p.voice.clip ? p.voice.clip->samples : kNone;
    const double length = static_cast<double>(s.size());
    const bool loops =
        !p.voice.oneShot && (p.voice.endSeconds <= 0 || (p.voice.clip && p.voice.clip->seamless));
    const double end = p.voice.oneShot          ? length
                       : p.voice.endSeconds > 0 ? p.voice.endSeconds * kAudioRate
                                                : -1;
    const float target = p.stopping ? 0.0f : p.voice.gain;
    const float step = (target - p.gain) / static_cast<float>(frames);
    bool finished = s.empty();
    for (int f = 0; f < frames && !finished; ++f) {
      if (end >= 0 && p.position >= end) {
        finished = true;
        break;
      }
      double pos = p.position;
      if (pos >= length) {
        if (!loops) {
          p.position += p.voice.pitch;
          p.gain += step;
          continue;  // past a clip that does not loop: silent until the source's length is up
        }
        pos = std::fmod(pos, length);
      }
      const size_t i0 = static_cast<size_t>(pos);
      const size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (loops ? 0 : i0);
      const float frac = static_cast<float>(pos - static_cast<double>(i0));
      const float sample = s[i0] + (s[i1] - s[i0]) * frac;
      p.gain += step;
      out[2 * f] += sample * p.gain;
      out[2 * f + 1] += sample * p.gain;
      p.position += p.voice.pitch;
    }
    p.gain = target;
    if (finished || (p.stopping && p.gain <= 0))
      it = playing_.erase(it);
    else
      ++it;
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::vector<Voice> VoiceCollector::collect(Scene& scene, const Runtime& runtime) {
  std::vector<Voice> voices;
  const float listener = runtime.listenerVolume();
  scene.visit([&](GameObject& o) {
    for (AudioSource* src : o.getComponents<AudioSource>()) {
      const bool audible = src->isActiveAndEnabled();
      std::vector<std::string> shots = src->takeOneShots();
      // Handles are never reused with the same generation, so a new scene's source never inherits a voice.
      const uint64_t id = (static_cast<uint64_t>(src->handleIndex()) << 32) | src->handleGeneration();
      if (!audible) continue;
      for (const std::string& name : shots) {
        Voice v;
        v.id = nextOneShotId_++;
        v.clip = clips_.get(name);
        v.gain = src->volume() * listener;
        v.oneShot = true;
        voices.push_back(std::move(v));
      }
      if (!src->isPlaying() || src->clip.empty()) continue;
      Known& k = known_[id];
      if (k.playCount != src->playCount()) {
        k.playCount = src->playCount();
        k.generation = nextGeneration_++;
      }
      Voice v;
      v.id = id;
      v.generation = k.generation;
      v.clip = clips_.get(src->clip);
      v.startSeconds = src->playTime();
      v.endSeconds = src->loop ? 0 : src->clipLength;
      v.gain = src->volume() * listener;
      if (ClipBank::kindOf(src->clip) == "engine") {
        if (const VehicleController* car = carOf(o)) {
          const float speed = car->currentSpeedKmh();
          const float top = car->maxSpeedKmh > 0 ? car->maxSpeedKmh : 120.0f;
          const float share = std::isfinite(speed) ? std::clamp(std::fabs(speed) / top, 0.0f, 1.0f) : 0.0f;
          v.pitch = 0.7f + 1.3f * share;
        }
      }
      voices.push_back(std::move(v));
    }
  });
  return voices;
}

AudioOutput::AudioOutput(Mixer& mixer) : mixer_(mixer) {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    ownsSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error_ = SDL_GetError();
    if (error_.empty()) error_ = "no audio device";
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::callback(void* user, Uint8* stream, int bytes) {
  auto* self = static_cast<AudioOutput*>(user);
  self->mixer_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace cr
