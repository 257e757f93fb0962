#pragma once
// The desktop's device services.

#include <sys/types.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace cr {

class Log;

/// Number of equal steps randomRange() divides a range into; draws are whole numbers in [0, kUnitSteps].
inline constexpr uint32_t kUnitSteps = 1u << 24;

/// Maps a draw `k` in [0, kUnitSteps] onto [lo, hi] (lo <= hi): 0 gives lo and kUnitSteps gives hi exactly.
float mapUnitDraw(float lo, float hi, uint32_t k);

/// Device services of the desktop build: seeded random numbers (the same seed replays the same run),
/// the keep-awake and quit flags the front end reads, and web pages opened through xdg-open.
/// With `openForReal` off, addresses are only recorded (tests, headless runs).
class DeviceServices final : public Services {
 public:
  DeviceServices(uint64_t seed, bool openForReal, Log* log);
  ~DeviceServices() override;
  DeviceServices(const DeviceServices&) = delete;
  DeviceServices& operator=(const DeviceServices&) = delete;

  float randomRange(float lo, float hi) override;
  void setKeepScreenAwake(bool on) override { keepAwake_ = on; }
  bool keepScreenAwake() const override { return keepAwake_; }
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  void openURL(std::string_view address) override;
  const std::vector<std::string>& openedAddresses() const override { return opened_; }

 private:
  void spawnOpener(const std::string& address);
  /// Collects openers that have exited, so none lingers as a zombie.
  void reapOpeners();

  std::mt19937_64 random_;
  bool openForReal_;
  Log* log_;
  bool keepAwake_ = false;
  bool quit_ = false;
  std::vector<std::string> opened_;
  std::vector<pid_t> openers_;
};

}  // namespace cr
