#pragma once
// Frame time. The front end (or a test) feeds frame lengths; nothing reads the wall clock.

#include <cstdint>

namespace cr {

class Time {
 public:
  /// Scaled seconds since the run began: what waits and per-frame motion count.
  double time() const { return scaledTime_; }
  double unscaledTime() const { return unscaledTime_; }
  /// Length of this frame in scaled seconds (unscaled length x time scale).
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// 0 holds every wait and all scaled motion; 1 is normal; 3 triples them.
  float timeScale() const { return timeScale_; }
  /// Negative values count as 0.
  void setTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }
  /// Frames begun since the run began; 0 before the first.
  uint64_t frameCount() const { return frameCount_; }

 private:
  friend struct EngineAccess;  // engine/engine_access.h
  /// Begins a frame of `unscaledSeconds`.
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
