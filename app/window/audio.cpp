// Synthesised clips, the voice mixer and the SDL audio device.

#include "app/window/audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <set>
#include <tuple>
#include <utility>

#include "app/window/frame_view.h"
#include "engine/engine_access.h"
#include "platform/audio.h"
#include "platform/packages.h"
#include "platform/render.h"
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

// A police siren's wail: the note sweeps 500..1300 Hz and back every two seconds. The sweep has whole
// periods and the mean note whole cycles in the clip, so the phase meets itself at the loop.
Clip sirenClip() {
  Clip c{silence(4.0), true};
  double phase = 0;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double f = 900 - 400 * std::cos(kTau * 0.5 * t(i));
    c.samples[i] =
        static_cast<float>(0.3 * std::sin(phase) + 0.12 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase));
    phase += kTau * f / kAudioRate;
  }
  return c;
}

// One footstep: a heel's low thump and the scuff of the sole.
Clip stepClip() {
  Clip c{silence(0.14), false};
  Noise n;
  float lp = 0;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    const double x = t(i);
    lp += 0.3f * (n.next() - lp);
    const double thump = std::sin(kTau * 95 * x) * std::exp(-x * 45);
    const double scuff = lp * std::exp(-x * 30) * std::min(1.0, x / 0.004);
    c.samples[i] = static_cast<float>(0.45 * thump + 0.5 * scuff);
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

bool drawnBelow(const GameObject& object) {
  if (object.getComponent<Renderer>()) return true;
  for (const Transform* c : object.transform().children())
    if (drawnBelow(c->gameObject())) return true;
  return false;
}

/// Whether `object` is part of something drawn in the world: a renderer on it, on an ancestor (a voice
/// on a pedestrian's head) or below it (a character whose body is a child).
bool drawnInWorld(const GameObject& object) {
  for (const GameObject* o = object.parent(); o; o = o->parent())
    if (o->getComponent<Renderer>()) return true;
  return drawnBelow(object);
}

bool within(const GameObject& object, const GameObject* root) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (o == root) return true;
  return false;
}

/// A voice id for a sound an object makes without a source; handles never repeat with one generation.
uint64_t objectId(const GameObject& o) {
  return (static_cast<uint64_t>(o.handleIndex()) << 32) | o.handleGeneration();
}
constexpr uint64_t kSirenBit = 1ull << 63;

/// Left and right gains for a level and a side: equal-power curves scaled so that the middle keeps the
/// full level on both channels; a side is never louder than the middle.
std::pair<float, float> channelGains(float gain, float pan) {
  const float theta = (std::clamp(pan, -1.0f, 1.0f) + 1) * static_cast<float>(std::numbers::pi) / 4;
  const float root2 = std::numbers::sqrt2_v<float>;
  return {gain * std::min(1.0f, root2 * std::cos(theta)), gain * std::min(1.0f, root2 * std::sin(theta))};
}

constexpr float kPanWidth = 0.85f;  // a sound hard to one side still reaches the other ear a little
constexpr float kGearTop[] = {0.18f, 0.36f, 0.56f, 0.78f, 1.0f};  // share of top speed ending each gear
constexpr float kIdlePitch = 0.7f, kChangeUpPitch = 1.05f, kRedlinePitch = 1.7f;
constexpr float kTrafficTopKmh = 120;
constexpr float kTeleportSpeed = 100;  // m/s: a jump this fast is a body put somewhere, not moving

}  // namespace

Placement placeSound(const Listener& listener, Vec3 source) {
  if (!listener.placed) return {};
  const Vec3 d = source - listener.position;
  const float dist = glm::length(d);
  if (!std::isfinite(dist)) return {0, 0};
  float gain = dist <= kNearMetres ? 1.0f : kNearMetres / dist;
  const float fadeFrom = 0.8f * kFarMetres;
  if (dist > fadeFrom) gain *= std::clamp((kFarMetres - dist) / (kFarMetres - fadeFrom), 0.0f, 1.0f);
  const Vec3 local = glm::inverse(listener.rotation) * d;
  const float side = std::clamp(local.x / std::max(dist, 1.0f), -1.0f, 1.0f);
  return {gain, std::isfinite(side) ? side * kPanWidth : 0.0f};
}

EngineNote engineNote(float speedKmh, float topSpeedKmh) {
  const float top = std::isfinite(topSpeedKmh) && topSpeedKmh > 0 ? topSpeedKmh : kTrafficTopKmh;
  if (!std::isfinite(speedKmh)) return {1, kIdlePitch};
  const float share = std::fabs(speedKmh) / top;
  constexpr int kGears = static_cast<int>(std::size(kGearTop));
  int g = 0;
  while (g + 1 < kGears && share >= kGearTop[g]) ++g;
  const float low = g == 0 ? 0.0f : kGearTop[g - 1];
  const float within = std::clamp((share - low) / (kGearTop[g] - low), 0.0f, 1.0f);
  const float from = g == 0 ? kIdlePitch : kChangeUpPitch;
  return {g + 1, from + (kRedlinePitch - from) * within};
}

float Footsteps::cadence(float speed) {
  if (!std::isfinite(speed) || speed < kStandingSpeed) return 0;
  const float stride = 0.6f + 0.2f * std::min(speed, 8.0f);  // metres a step, longer at a run
  return std::min(speed / stride, 3.6f);
}

int Footsteps::advance(float speed, double seconds) {
  const float c = cadence(speed);
  if (c <= 0) {
    phase_ = 0.5;
    return 0;
  }
  if (!(seconds > 0)) return 0;
  phase_ += c * seconds;
  const double whole = std::floor(phase_);
  phase_ -= whole;
  return static_cast<int>(whole);
}

void Limiter::process(float* stereo, int frames) {
  static const int holdFrames = static_cast<int>(kHoldSeconds * kAudioRate);
  static const float release = static_cast<float>(1 - std::exp(-1.0 / (kReleaseSeconds * kAudioRate)));
  for (int f = 0; f < frames; ++f) {
    float& l = stereo[2 * f];
    float& r = stereo[2 * f + 1];
    const float peak = std::max(std::fabs(l), std::fabs(r));
    // A hair under the ceiling, so that rounding in the product cannot land above it.
    const float need = peak > kCeiling ? kCeiling * 0.99999f / peak : 1.0f;
    float g = gain_;
    if (hold_ > 0) {
      --hold_;
    } else if (g < 1) {
      g += (1 - g) * release;
      if (g > 0.999f) g = 1;  // the last hundredth of a decibel, inaudible
    }
    if (need < g) {
      g = need;
      hold_ = holdFrames;
    }
    gain_ = g;
    l *= g;
    r *= g;
  }
}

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
  if (contains(lower, {"siren"})) return "siren";
  if (contains(lower, {"step"})) return "step";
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
              : kind == "siren"      ? sirenClip()
              : kind == "step"       ? stepClip()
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
      // A fresh start sounds at once (unless it fades in); a voice already heard keeps ramping from
      // where it was.
      if (it != playing_.end()) {
        p.left = it->second.left;
        p.right = it->second.right;
      } else if (!v.fadeIn) {
        std::tie(p.left, p.right) = channelGains(v.gain, v.pan);
      }
      playing_[v.id] = std::move(p);
    } else {
      it->second.voice.gain = v.gain;
      it->second.voice.pan = v.pan;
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

float Mixer::limiterGain() const {
  std::lock_guard lock(mutex_);
  return limiter_.gain();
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
    const auto [left, right] = p.stopping ? std::pair{0.0f, 0.0f} : channelGains(p.voice.gain, p.voice.pan);
    const float stepLeft = (left - p.left) / static_cast<float>(frames);
    const float stepRight = (right - p.right) / static_cast<float>(frames);
    bool finished = s.empty();
    for (int f = 0; f < frames && !finished; ++f) {
      if (end >= 0 && p.position >= end) {
        finished = true;
        break;
      }
      double pos = p.position;
      p.left += stepLeft;
      p.right += stepRight;
      if (pos >= length) {
        if (!loops) {
          p.position += p.voice.pitch;
          continue;  // past a clip that does not loop: silent until the source's length is up
        }
        pos = std::fmod(pos, length);
      }
      const size_t i0 = static_cast<size_t>(pos);
      const size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (loops ? 0 : i0);
      const float frac = static_cast<float>(pos - static_cast<double>(i0));
      const float sample = s[i0] + (s[i1] - s[i0]) * frac;
      out[2 * f] += sample * p.left;
      out[2 * f + 1] += sample * p.right;
      p.position += p.voice.pitch;
    }
    p.left = left;
    p.right = right;
    if (finished || (p.stopping && p.left <= 0 && p.right <= 0))
      it = playing_.erase(it);
    else
      ++it;
  }
  limiter_.process(out, frames);
}

float VoiceCollector::speedOf(uint64_t id, Vec3 position, double seconds) {
  Moving& m = moving_[id];
  const bool followed = m.seen + 1 == collected_;
  if (followed && seconds > 0 && std::isfinite(position.x) && std::isfinite(position.z)) {
    const Vec3 d = position - m.last;
    const float raw = std::hypot(d.x, d.z) / static_cast<float>(seconds);
    if (std::isfinite(raw) && raw < kTeleportSpeed)
      m.speed += (raw - m.speed) * std::min(1.0f, static_cast<float>(seconds / 0.12));
  } else if (!followed) {
    m.speed = 0;
  }
  m.last = position;
  m.seen = collected_;
  return m.speed;
}

std::vector<Voice> VoiceCollector::collect(const FrameView& game, const Runtime& runtime,
                                           const Listener& listener, double seconds) {
  ++collected_;
  std::vector<Voice> voices;
  if (!game.scene) return voices;
  const float volume = runtime.listenerVolume();
  const Controlled& controlled = game.controlled;
  std::set<const VehicleController*> voiced;  // cars whose engine a source of the scene plays
  std::vector<const TrafficSystem*> traffic;
  std::vector<const GameObject*> police;
  for (const TrafficSystem* t : game.lists->traffic)
    if (t->isActiveAndEnabled()) traffic.push_back(t);
  for (const Renderer* r : game.lists->renderers)
    if (r->model == "car:police" && r->isActiveAndEnabled()) police.push_back(&r->gameObject());
  for (const SoundSource& sound : game.sounds) {
    const AudioSource* src = sound.source;
    const GameObject& o = *sound.object;
    // Handles are never reused with the same generation, so a new scene's source never inherits a voice.
    const uint64_t id = (static_cast<uint64_t>(src->handleIndex()) << 32) | src->handleGeneration();
    if (!src->isActiveAndEnabled()) continue;
    const Placement place = drawnInWorld(o) && !within(o, controlled.body)
                                ? placeSound(listener, o.transform().position())
                                : Placement{};
    for (const std::string& name : sound.oneShots) {
      Voice v;
      v.id = nextOneShotId_++;
      v.clip = clips_.get(name);
      v.gain = src->volume() * volume * place.gain;
      v.pan = place.pan;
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
    v.gain = src->volume() * volume * place.gain;
    v.pan = place.pan;
    if (ClipBank::kindOf(src->clip) == "engine") {
      if (const VehicleController* car = carOf(o)) {
        v.pitch = engineNote(car->currentSpeedKmh(), car->maxSpeedKmh).pitch;
        voiced.insert(car);
      }
    }
    voices.push_back(std::move(v));
  }

  // A looping sound an object makes without a source of its own.
  const auto world = [&](uint64_t id, std::string_view clip, float gain, float pan, float pitch) {
    if (gain <= 0) return;  // out of earshot
    Voice v;
    v.id = id;
    v.generation = 1;
    v.clip = clips_.get(clip);
    v.startSeconds = static_cast<double>(id % 997) / 997.0;  // cars do not all start in step
    v.gain = gain;
    v.pan = pan;
    v.pitch = pitch;
    v.fadeIn = true;
    voices.push_back(std::move(v));
  };
  // A car's engine from where it is, its speed read from how it moves.
  const auto carEngine = [&](const GameObject& car) {
    const uint64_t id = objectId(car);
    const Vec3 at = car.transform().position();
    const float kmh = speedOf(id, at, seconds) * 3.6f;
    const float character = 1 + 0.04f * static_cast<float>(static_cast<int>(id % 5) - 2);
    const Placement place = placeSound(listener, at);
    world(id, "traffic_engine", kTrafficEngineLevel * volume * place.gain, place.pan,
          engineNote(kmh, kTrafficTopKmh).pitch * character);
  };

  if (controlled.kind == Controlled::Kind::Car && controlled.car && controlled.body &&
      !voiced.count(controlled.car)) {
    const VehicleController& car = *controlled.car;
    const float throttle = std::isfinite(car.throttle) ? std::clamp(std::fabs(car.throttle), 0.0f, 1.0f) : 0;
    const float level = std::clamp(
        car.idleEngineSoundVolume + (car.maxEngineSoundVolume - car.idleEngineSoundVolume) * throttle, 0.0f,
        1.0f);
    if (std::isfinite(level))
      world(objectId(*controlled.body), "player_engine", kPlayerEngineLevel * level * volume, 0,
            engineNote(car.currentSpeedKmh(), car.maxSpeedKmh).pitch);
  }
  for (const TrafficSystem* t : traffic)
    for (const GameObject* car : t->cars())
      if (car && car->activeInHierarchy()) carEngine(*car);
  for (const GameObject* car : police) {
    carEngine(*car);
    const Placement place = placeSound(listener, car->transform().position());
    world(objectId(*car) ^ kSirenBit, "police_siren", kSirenLevel * volume * place.gain, place.pan, 1);
  }

  // The hero's footsteps, at the cadence of the pace.
  if (controlled.kind == Controlled::Kind::Hero && controlled.body) {
    const uint64_t id = objectId(*controlled.body);
    if (walker_ != id) {
      walker_ = id;
      steps_ = Footsteps{};
    }
    const Vec3 at = controlled.body->transform().position();
    const float speed = speedOf(id, at, seconds);
    const int steps = steps_.advance(speed, seconds);
    const CharacterController* hero = controlled.hero;
    const bool running = hero && speed > 0.5f * (hero->walkSpeed + hero->runSpeed);
    const Placement place = placeSound(listener, at);
    for (int i = 0; i < steps; ++i) {
      Voice v;
      v.id = nextOneShotId_++;
      v.clip = clips_.get("footstep");
      v.gain = kStepLevel * (running ? 1.0f : 0.7f) * volume * place.gain;
      v.pan = place.pan;
      v.pitch = (stepCount_++ % 2) ? 1.06f : 0.94f;  // left and right feet
      v.oneShot = true;
      voices.push_back(std::move(v));
    }
  } else {
    walker_ = 0;
  }

  // Bodies not seen this time are forgotten.
  for (auto it = moving_.begin(); it != moving_.end();)
    it = it->second.seen == collected_ ? std::next(it) : moving_.erase(it);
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
