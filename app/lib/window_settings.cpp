// The window front end's settings file: read with limits, written by rename.

#include "app/lib/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/file_descriptor.h"

namespace cr {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Loads and saves the window's settings as JSON, and works out window sizes and positions. Reading
// opens the file, checks its type and size on the open descriptor, parses the text and hands it to
// decode(); a file refused on the way gives the defaults and a one-line problem. Writing fills a
// temporary file and reaches the real name only by rename. decode() and parseWindowSize() share
// inRange(), so a size from either source obeys the same limits.
std::string reason(int err) { return std::strerror(err); }

bool inRange(long long side) { return side >= kMinWindowSide && side <= kMaxWindowSide; }

/// The settings in `root`, or nullopt with `why` when any key has a wrong type or range.
std::optional<WindowSettings> decode(const json& root, std::string& why) {
  // contains() is false for every key of a non-object, so without this check a file holding `[]`
  // would pass as valid settings with nothing set.
  if (!root.is_object()) {
    why = "it is not a JSON object";
    return std::nullopt;
  }
  WindowSettings s;
  const bool hasWidth = root.contains("width"), hasHeight = root.contains("height");
  // Past this check hasWidth speaks for both keys. The const operator[] below may not be used with
  // a key that is absent.
  if (hasWidth != hasHeight) {
    why = "it has only one of width and height";
    return std::nullopt;
  }
  if (hasWidth) {
    const json &w = root["width"], &h = root["height"];
    // Read wide before narrowing: a number past int's range must not wrap into the accepted one.
    if (!w.is_number_integer() || !h.is_number_integer() || !inRange(w.get<long long>()) ||
        !inRange(h.get<long long>())) {
      why = "width and height must be whole numbers from " + std::to_string(kMinWindowSide) + " to " +
            std::to_string(kMaxWindowSide);
      return std::nullopt;
    }
    s.size = WindowSize{w.get<int>(), h.get<int>()};
  }
  if (root.contains("fullscreen")) {
    if (!root["fullscreen"].is_boolean()) {
      why = "fullscreen must be true or false";
      return std::nullopt;
    }
    s.fullscreen = root["fullscreen"].get<bool>();
  }
  // Each key is paired with the field of `s` it fills, so both load times go through the same
  // check and are stored through the pointer.
  for (auto [key, field] : {std::pair{"interstitialLoadSeconds", &s.interstitialLoadSeconds},
                            std::pair{"rewardedLoadSeconds", &s.rewardedLoadSeconds}}) {
    if (!root.contains(key)) continue;
    const json& v = root[key];
    // Written as !(x >= 0) so that NaN would fail too. 0 and 86400 pass; -1 and 86401 do not.
    if (!v.is_number() || !(v.get<double>() >= 0) || v.get<double>() > kMaxAdvertLoadSeconds) {
      why = std::string(key) + " must be a number of seconds from 0 to " +
            std::to_string(static_cast<int>(kMaxAdvertLoadSeconds));
      return std::nullopt;
    }
    *field = v.get<double>();
  }
  return s;
}

// write() may take only part of the text, so the loop goes on from `done`: if 50 of 120 bytes went
// out, the next call offers the other 70. A return of 0 counts as failure, which keeps the loop
// from spinning.
bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

fs::path defaultSettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "cityrun";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config" / "cityrun";
  // With neither variable usable, the folder sits under the current directory, or is a relative
  // path when that directory cannot be determined.
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ec ? fs::path(".cityrun") : here / ".cityrun";
}

WindowSettings readWindowSettings(const fs::path& folder, std::string& problem) {
  problem.clear();
  const fs::path file = folder / WindowSettings::kFileName;
  const std::string name = "window settings " + file.string();
  // O_NONBLOCK: a FIFO put in its place must not hang the start.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    // Saved at once, because building the message below may change errno.
    const int err = errno;
    // ENOTDIR means that part of the folder's path is not a directory, so there is no settings
    // file there either.
    if (err == ENOENT || err == ENOTDIR) return {};  // a first run
    problem =
        name + (err == ELOOP ? " is a symbolic link" : " cannot be read (" + reason(err) + ")") + "; ignored";
    return {};
  }
  struct stat st {};
  // Asked of the open descriptor, not the path, so the file checked is the one read even if the
  // name is replaced meanwhile. A directory can be opened read-only and is refused here.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = name + " is not a regular file; ignored";
    return {};
  }
  if (static_cast<uint64_t>(st.st_size) > WindowSettings::kMaxFileBytes) {
    problem = name + " is larger than " + std::to_string(WindowSettings::kMaxFileBytes) + " bytes; ignored";
    return {};
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = name + " cannot be read (" + reason(errno) + "); ignored";
      return {};
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > WindowSettings::kMaxFileBytes) {  // it grew while being read
      problem = name + " is larger than " + std::to_string(WindowSettings::kMaxFileBytes) + " bytes; ignored";
      return {};
    }
  }
  // The last argument turns exceptions off: bad text gives a discarded value instead. An empty
  // file ends up there too, and is reported, unlike a missing one.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    problem = name + " is not valid JSON; ignored";
    return {};
  }
  std::string why;
  // All or nothing: one bad key drops the good ones as well, since decode() returns no partly
  // filled settings.
  if (auto s = decode(root, why)) return *s;
  problem = name + " is not valid: " + why + "; ignored";
  return {};
}

bool writeWindowSettings(const fs::path& folder, const WindowSettings& s, std::string& error) {
  json root = json::object();
  // With no size the two keys are left out together, which decode() reads back as no size.
  if (s.size) {
    root["width"] = s.size->width;
    root["height"] = s.size->height;
  }
  root["fullscreen"] = s.fullscreen;
  root["interstitialLoadSeconds"] = s.interstitialLoadSeconds;
  root["rewardedLoadSeconds"] = s.rewardedLoadSeconds;
  const std::string text = root.dump(2) + "\n";

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create " + folder.string() + " (" + ec.message() + ")";
    return false;
  }
  const fs::path file = folder / WindowSettings::kFileName;
  // A name of this process's own beside the file: O_EXCL with O_NOFOLLOW never opens what is already
  // there (a stale file of a crashed run with this number is removed and made afresh).
  const fs::path temporary =
      folder / (std::string(WindowSettings::kFileName) + "." + std::to_string(::getpid()) + ".tmp");
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int raw = ::open(temporary.c_str(), flags, 0644);
  // One retry, and only when the name was taken and could be removed. Otherwise `raw` stays
  // negative and the check below reports errno.
  if (raw < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
    raw = ::open(temporary.c_str(), flags, 0644);
  FileDescriptor fd(raw);
  if (!fd.valid()) {
    error = "cannot create " + temporary.string() + " (" + reason(errno) + ")";
    return false;
  }
  // The order matters: the data is flushed before the rename, so the real name does not come to
  // stand for contents that never reached the disk. close() is checked because some file systems
  // report a failed write only there.
  if (!writeAll(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.close()) {
    error = "cannot write " + temporary.string() + " (" + reason(errno) + ")";
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    error = "cannot replace " + file.string() + " (" + reason(errno) + ")";
    ::unlink(temporary.c_str());
    return false;
  }
  // The new settings are already in place, so a folder that cannot be opened or flushed does not
  // turn success into failure.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());  // the rename made durable where the file system can
  return true;
}

// Splits at the first 'x'; in "1280x720x2" the second part is "720x2", which number() refuses
// because digits must fill the whole part. `out` is written only once both sides pass.
bool parseWindowSize(std::string_view text, WindowSize& out) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto number = [](std::string_view part, int& v) {
    if (part.empty() || part[0] == '+' || part[0] == '-') return false;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    return ec == std::errc() && end == part.data() + part.size() && inRange(v);
  };
  WindowSize s;
  if (!number(text.substr(0, x), s.width) || !number(text.substr(x + 1), s.height)) return false;
  out = s;
  return true;
}

// For example, 1280x720 wanted on a 1024x768 area at (0, 0) with margin 20: the width is cut to
// 1024 - 40 = 984, the height stays 720 (728 would fit), and the window opens at (20, 24).
DisplayRect placeWindow(WindowSize wanted, const DisplayRect& usable, int margin) {
  auto fit = [margin](int want, int room) {
    const int inside = std::max(1, room - 2 * std::max(0, margin));
    // The outer max keeps the upper bound at 1 or more even for an area of no size; std::clamp
    // needs its bounds in order.
    return std::clamp(want, 1, std::max(1, std::min(inside, room)));
  };
  DisplayRect r;
  r.width = fit(wanted.width, usable.width);
  r.height = fit(wanted.height, usable.height);
  r.x = usable.x + std::max(0, (usable.width - r.width) / 2);
  r.y = usable.y + std::max(0, (usable.height - r.height) / 2);
  return r;
}

}  // namespace cr
