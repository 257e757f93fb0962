// Preferences: an in-memory map of typed values, saved atomically to a JSON file.
//
// File layout: {"version": 1, "values": {"Coins": {"int": 5000}, "Name": {"string": "x"},
// "Volume": {"float": 0.5}}}. Floats are stored as JSON numbers (float -> double -> float is exact);
// JSON has no NaN or infinity, so those are stored as the strings "nan", "inf" and "-inf" (a NaN comes
// back as the plain quiet NaN).

#include "platform/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/log.h"

namespace cr {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFileVersion = 1;

/// Owns a POSIX file descriptor and closes it on scope exit.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Closes now and reports the result (close can report a failed delayed write).
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string osReason(int err) { return std::error_code(err, std::generic_category()).message(); }

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

/// Reads the whole file. Returns nullopt with `err` set when it cannot be opened or read.
std::optional<std::string> readFile(const fs::path& file, int& err) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    err = errno;
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

json encode(const Preferences::Stored& value) {
  if (const int* i = std::get_if<int>(&value)) return {{"int", *i}};
  if (const float* f = std::get_if<float>(&value)) {
    if (std::isnan(*f)) return {{"float", "nan"}};
    if (std::isinf(*f)) return {{"float", *f > 0 ? "inf" : "-inf"}};
    return {{"float", static_cast<double>(*f)}};
  }
  return {{"string", std::get<std::string>(value)}};
}

/// One stored entry, or nullopt when it is not exactly one known kind holding a value of that kind.
std::optional<Preferences::Stored> decode(const json& entry) {
  if (!entry.is_object() || entry.size() != 1) return std::nullopt;
  const auto only = entry.begin();
  const std::string& kind = only.key();
  const json& v = only.value();
  if (kind == "int") {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(u);
    }
    const auto s = v.get<int64_t>();
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(s);
  }
  if (kind == "float") {
    if (v.is_number()) {
      const double d = v.get<double>();
      // Beyond the float range no float was ever written there.
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
      return static_cast<float>(d);
    }
    if (v == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (v == "inf") return std::numeric_limits<float>::infinity();
    if (v == "-inf") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (kind == "string" && v.is_string()) return v.get<std::string>();
  return std::nullopt;
}

/// The values of a file's text, or nullopt when it is not a preferences file of this version.
std::optional<std::map<std::string, Preferences::Stored, std::less<>>> parse(const std::string& text) {
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  const auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer() || *version != kFileVersion) return std::nullopt;
  const auto values = root.find("values");
  if (values == root.end() || !values->is_object()) return std::nullopt;
  std::map<std::string, Preferences::Stored, std::less<>> out;
  for (const auto& [key, entry] : values->items()) {
    auto value = decode(entry);
    if (!value) return std::nullopt;
    out.emplace(key, std::move(*value));
  }
  return out;
}

/// Equal values of the same type; floats compare by bits so that -0 and NaN payloads are kept as set.
bool sameStored(const Preferences::Stored& a, const Preferences::Stored& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

}  // namespace

Preferences::Preferences(std::filesystem::path file, Log* log) : file_(std::move(file)), log_(log) { load(); }

int Preferences::getInt(std::string_view key, int fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it != values_.end())
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(fallback);
}

bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::put(std::string_view key, Stored v) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(v));
  } else {
    // Scripts often store the same value every frame; that is no reason to write the file again.
    if (sameStored(it->second, v)) return;
    it->second = std::move(v);
  }
  dirty_ = true;
}

void Preferences::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Preferences::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void Preferences::load() {
  int err = 0;
  const std::optional<std::string> text = readFile(file_, err);
  // No file yet (or no folder for it): a first run, nothing to report.
  if (!text && (err == ENOENT || err == ENOTDIR)) return;

  std::string problem;
  if (!text) {
    problem = "could not be read (" + osReason(err) + ")";
  } else if (auto values = parse(*text)) {
    values_ = std::move(*values);
    return;
  } else {
    problem = "is not a valid preferences file";
  }

  // Keep the damaged file to be looked at later instead of overwriting it with the next save.
  fs::path bad = file_;
  bad += ".bad";
  std::error_code ec;
  fs::rename(file_, bad, ec);
  if (log_) {
    std::string line = "preferences file " + quoted(file_) + " " + problem + "; ";
    line += ec ? "it could not be moved aside (" + ec.message() + ")" : "moved it to " + quoted(bad);
    log_->warning(line + "; starting with no stored values");
  }
}

bool Preferences::flush() {
  if (!dirty_) return true;
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }

  const auto fail = [this](const std::string& reason) {
    if (log_) log_->error("could not save preferences to " + quoted(file_) + ": " + reason);
    return false;
  };

  json values = json::object();
  for (const auto& [key, value] : values_) values[key] = encode(value);
  const json root = {{"version", kFileVersion}, {"values", std::move(values)}};
  // Strings that are not valid UTF-8 cannot be written as JSON; `replace` writes U+FFFD for each bad
  // byte sequence so that saving never throws. Valid UTF-8 (any text a script sets) round-trips.
  const std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

  const fs::path folder = file_.parent_path();
  std::error_code ec;
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return fail("could not create its folder (" + ec.message() + ")");
  }

  // Write a temporary file beside the real one, get it onto the disk, then rename it over the real one:
  // a crash at any point leaves either the old file or the new one, never a partial file.
  fs::path temporary = file_;
  temporary += ".tmp";
  {
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return fail(osReason(errno));
    const bool written = writeAll(fd.get(), text) && ::fsync(fd.get()) == 0 && fd.close();
    if (!written) {
      const int err = errno;
      ::unlink(temporary.c_str());
      return fail(osReason(err));
    }
  }
  if (::rename(temporary.c_str(), file_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    return fail(osReason(err));
  }
  // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL); the new file is
  // complete and in place by now, so only a real I/O error counts as a failed save.
  FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid() && ::fsync(dir.get()) != 0 && errno != EINVAL) return fail(osReason(errno));

  dirty_ = false;
  return true;
}

std::filesystem::path Preferences::defaultFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "cityrun";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "cityrun";
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ec ? fs::path(".cityrun") : here / ".cityrun";
}

}  // namespace cr
