#pragma once
// Frame time. The front end (or a test) feeds frame lengths; nothing reads the wall clock.
//
// Index: Time (scaled and unscaled clocks in seconds, frame length, time scale, frame count)

#include <cstdint>

namespace cr {

class Time {
 public:
  /// Scaled seconds since the run began: what waits and per-frame motion count.
  double time() const { return scaledTime_; }
  /// Unscaled seconds since the run began (the time scale does not touch it).
  double unscaledTime() const { return unscaledTime_; }
  /// Length of this frame in scaled seconds (unscaled length x time scale).
  float deltaTime() const { return deltaTime_; }
  /// Length of this frame in unscaled seconds.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Scaled seconds per unscaled second: 0 holds every wait and all scaled motion; 1 is normal; 3
  /// triples them. Takes effect from the next frame's length on.
  float timeScale() const { return timeScale_; }
  /// Negative values count as 0.
  void setTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }
  /// Frames begun since the run began; 0 before the first.
  uint64_t frameCount() const { return frameCount_; }

 private:
  friend struct EngineAccess;  // engine/engine_access.h
  /// Begins a frame of `unscaledSeconds` (not a number or negative counts as 0).
  void advance(double unscaledSeconds) {
    if (!(unscaledSeconds > 0)) unscaledSeconds = 0;
    ++frameCount_;
    unscaledDeltaTime_ = static_cast<float>(unscaledSeconds);
    unscaledTime_ += unscaledSeconds;
    const double scaled = unscaledSeconds * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    scaledTime_ += scaled;
  }

  double scaledTime_ = 0;
  double unscaledTime_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  uint64_t frameCount_ = 0;
};

}  // namespace cr
