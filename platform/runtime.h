#pragma once
// What a script reaches through its component: the engine's services for the current run. One Runtime
// lives for the whole run, across scene changes.
//
// Index: VehicleSettings (the mobile input mode) · Runtime (the services, the listener volume)

#include "platform/ads.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/time.h"

namespace cr {

class SequenceScheduler;

// --- VehicleSettings -------------------------------------------------------------------------------

/// Settings of the vehicle package that last the whole run, across scenes.
struct VehicleSettings {
  /// The mobile input modes.
  static constexpr int kTouchButtons = 0;
  static constexpr int kTilt = 1;
  static constexpr int kSteeringWheel = 2;
  static constexpr int kJoystick = 3;
  /// The global mobile input mode, one of the above.
  int mobileInputMode = kTouchButtons;
};

// --- Runtime ---------------------------------------------------------------------------------------

class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual Time& time() = 0;
  virtual Log& log() = 0;
  virtual Preferences& prefs() = 0;
  virtual AdService& ads() = 0;
  virtual Services& services() = 0;
  virtual SceneManager& scenes() = 0;
  virtual SequenceScheduler& sequences() = 0;
  virtual VehicleSettings& vehicles() = 0;
  /// The global listener volume, 0..1: every audio source is heard at its own volume times this.
  virtual float listenerVolume() const = 0;
  virtual void setListenerVolume(float volume) = 0;
};

}  // namespace cr
