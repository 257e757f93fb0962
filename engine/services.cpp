// Device services of the desktop build.

#include "engine/services.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/log.h"

// The process environment, handed on to the opener unchanged (POSIX declares it nowhere else).
extern char** environ;

namespace cr {

namespace {

constexpr size_t kMaxAddressLength = 2048;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

/// Uniform whole number in [0, kUnitSteps]. Built on the generator's raw output rather than a standard
/// distribution, whose algorithm differs between standard libraries, so a seed replays the same
/// numbers on every platform.
uint32_t drawUnitStep(std::mt19937_64& random) {
  constexpr uint64_t kCount = uint64_t{kUnitSteps} + 1;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Accept only the largest multiple of kCount that fits, so every remainder is equally likely.
  constexpr uint64_t kLeftOver = (kMax % kCount + 1) % kCount;
  uint64_t x;
  do {
    x = random();
  } while (x > kMax - kLeftOver);
  return static_cast<uint32_t>(x % kCount);
}

/// The address as a log line may show it: control characters dropped so it cannot start a new line.
std::string printable(std::string_view address) {
  std::string out;
  out.reserve(address.size());
  for (char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) out += c;
  }
  return out;
}

}  // namespace

bool isWebAddress(std::string_view address) {
  if (address.empty() || address.size() > kMaxAddressLength) return false;
  // Plain printable ASCII only: no blanks, no control characters, no bytes outside ASCII.
  for (char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;
  }
  std::string_view rest;
  if (startsWithNoCase(address, "http://"))
    rest = address.substr(7);
  else if (startsWithNoCase(address, "https://"))
    rest = address.substr(8);
  else
    return false;
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  // A leading '-' could be read as an option by whatever program ends up with the address.
  return !host.empty() && host.front() != '-';
}

float mapUnitDraw(float lo, float hi, uint32_t k) {
  if (k == 0) return lo;
  if (k >= kUnitSteps) return hi;
  // In double, so that the width of any float range neither overflows nor loses the low end.
  const double width = static_cast<double>(hi) - static_cast<double>(lo);
  const double value = static_cast<double>(lo) + width * (static_cast<double>(k) / kUnitSteps);
  return std::clamp(static_cast<float>(value), lo, hi);
}

DeviceServices::DeviceServices(uint64_t seed, bool openForReal, Log* log)
    : random_(seed), openForReal_(openForReal), log_(log) {}

DeviceServices::~DeviceServices() { reapOpeners(); }

float DeviceServices::randomRange(float lo, float hi) {
  if (lo == hi) return lo;
  if (lo > hi) std::swap(lo, hi);
  return mapUnitDraw(lo, hi, drawUnitStep(random_));
}

void DeviceServices::openURL(std::string_view address) {
  reapOpeners();
  if (!isWebAddress(address)) {
    if (log_)
      log_->warning("refused to open \"" + printable(address) +
                    "\": only http and https addresses are opened");
    return;
  }
  opened_.emplace_back(address);
  if (openForReal_) spawnOpener(opened_.back());
}

#ifdef __EMSCRIPTEN__
void DeviceServices::spawnOpener(const std::string& address) {
  // In the browser a page opens in a new tab, cut off from the game's page (no opener, no referrer);
  // a browser that blocks pop-ups says so itself.
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, address.c_str());
}

void DeviceServices::reapOpeners() {}
#else
void DeviceServices::spawnOpener(const std::string& address) {
  // An argument vector, never a shell: the address reaches xdg-open as one argument, as it is.
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) {
    if (log_)
      log_->warning("could not start xdg-open for \"" + address +
                    "\": " + std::error_code(err, std::generic_category()).message());
    return;
  }
  openers_.push_back(pid);
}

void DeviceServices::reapOpeners() {
  std::erase_if(openers_, [](pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // Reaped, or no longer our child to wait for: either way there is nothing left to collect.
    return r == pid || (r < 0 && errno != EINTR);
  });
}
#endif

}  // namespace cr
