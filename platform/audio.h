#pragma once
// Audio sources. The engine keeps their state exactly; the window front end makes it heard, mixed at
// the global listener volume (Runtime::listenerVolume).
//
// Index: AudioSource (clip and looping, volume 0..1, play/stop, one-shots, counters)

#include <string>
#include <vector>

#include "platform/declare.h"

namespace cr {

class AudioSource final : public Component {
  CR_COMPONENT(AudioSource)

 public:
  /// Name of the clip played by play(); empty for none.
  std::string clip;
  /// Clip length in seconds; 0 for a clip that plays until stopped.
  float clipLength = 0;
  bool loop = false;
  /// Plays when the source is enabled (and at scene start, if enabled then).
  bool playOnAwake = false;

  float volume() const { return volume_; }
  /// Share of full volume, clamped to 0..1.
  void setVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

  /// Plays `clip` from its start (restarts it when already playing).
  void play();
  void stop();
  /// Plays `oneShotClip` once over whatever plays; one-shots may overlap. It waits until the front
  /// end next collects the frame's sounds.
  void playOneShot(const std::string& oneShotClip);
  bool isPlaying() const { return playing_; }
  /// Times play() started the clip, and one-shots requested, since the scene loaded.
  int playCount() const { return playCount_; }
  int oneShotCount() const { return oneShotCount_; }
  /// Seconds since the clip started (unscaled: sound does not follow the time scale).
  double playTime() const { return playTime_; }

  void onEnable() override;
  void onDisable() override;
  void update() override;

  static void describe(Declaration<AudioSource>& d);

 private:
  friend struct EngineAccess;  // engine/engine_access.h
  /// One-shots not yet taken by the mixer.
  std::vector<std::string> takeOneShots() { return std::exchange(pendingOneShots_, {}); }

  float volume_ = 1;
  bool playing_ = false;
  int playCount_ = 0;
  int oneShotCount_ = 0;
  double playTime_ = 0;
  std::vector<std::string> pendingOneShots_;
};

}  // namespace cr
