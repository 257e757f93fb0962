// Preferences: an in-memory map of typed values, saved atomically to a JSON file.
//
// File layout: {"version": 1, "values": {"Coins": {"int": 5000}, "Name": {"string": "x"},
// "Volume": {"float": 0.5}}}. Floats are stored as JSON numbers (float -> double -> float is exact);
// JSON has no NaN or infinity, so those are stored as the strings "nan", "inf" and "-inf" (a NaN comes
// back as the plain quiet NaN).

#include "platform/preferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/file_descriptor.h"
#include "platform/log.h"

namespace cr {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFileVersion = 1;
/// Added to the file's name, with a unique part after it, to name a save's temporary file.
constexpr const char* kTemporaryMark = ".tmp-";
/// How many numbered bad copies are tried before giving up on moving a bad file aside.
constexpr int kMaxBadCopies = 10000;

std::string osReason(int err) { return std::error_code(err, std::generic_category()).message(); }

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

/// What reading the file found: its text, or why there is none.
struct ReadResult {
  std::optional<std::string> text;
  int err = 0;          // the system's reason when it could not be opened or read
  std::string problem;  // set when it was opened but is not a file to read (not regular, too large)
};

/// Reads the file when it is a regular file of at most `limit` bytes. It is opened without blocking, so a
/// FIFO or a device standing in its place is looked at (fstat) and refused, never read from.
ReadResult readFile(const fs::path& file, std::uintmax_t limit) {
  ReadResult r;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    r.err = errno;
    return r;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    r.err = errno;
    return r;
  }
  const auto tooLarge = [limit] { return "is larger than " + std::to_string(limit) + " bytes"; };
  if (!S_ISREG(st.st_mode)) {
    r.problem = "is not a regular file";
    return r;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    r.problem = tooLarge();
    return r;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.err = errno;
      return r;
    }
    // The file may grow while it is read: the limit holds for what is read, not only for what fstat saw.
    if (text.size() + static_cast<size_t>(n) > limit) {
      r.problem = tooLarge();
      return r;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  r.text = std::move(text);
  return r;
}

/// The name of a temporary file of this process beside `base`: unique among running processes (the
/// process id and a counter) and unlikely to meet a leftover of an earlier run (a random part).
std::string temporaryName(const std::string& base) {
  static uint64_t counter = 0;
  static std::random_device random;
  char name[64];
  std::snprintf(name, sizeof name, "%s%ld-%llu-%08x", kTemporaryMark, static_cast<long>(::getpid()),
                static_cast<unsigned long long>(++counter), static_cast<unsigned>(random()));
  return base + name;
}

/// Whether `name` is the temporary file of a save of `base` that no running process is writing: the
/// fixed ".tmp" name earlier builds used, or one of ours (".tmp-PID-...") whose process is gone.
bool isLeftoverOf(std::string_view name, std::string_view base) {
  if (name.substr(0, base.size()) != base) return false;
  std::string_view rest = name.substr(base.size());
  if (rest == ".tmp") return true;
  const std::string_view mark = kTemporaryMark;
  if (rest.substr(0, mark.size()) != mark) return false;
  rest.remove_prefix(mark.size());
  long pid = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (ec != std::errc() || pid <= 0 || end == rest.data()) return true;  // not a name we make: nobody's
  // Another store of this process, or another process (EPERM: one of another user), may be saving.
  if (pid == static_cast<long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

/// Renames `from` to `to` unless `to` exists (as anything, a dangling link included). False with errno
/// set, EEXIST when `to` is taken.
bool renameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system without RENAME_NOREPLACE: look first. The game holding the folder's lock is the only
  // writer, so nothing takes the name in between.
  struct stat st {};
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from, to) == 0;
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
  if (const float* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
  return a == b;
}

}  // namespace

Preferences::Preferences(std::filesystem::path file, Log* log) : file_(std::move(file)), log_(log) {
  removeLeftovers();
  load();
}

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

void Preferences::removeLeftovers() const {
  // A run killed during a save leaves its temporary file; nothing else ever reads one. Only files and
  // links are removed (unlink never follows a link); a folder of that name is left alone.
  const fs::path folder = file_.parent_path();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const std::string base = file_.filename().string();
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir))
    if (isLeftoverOf(entry->d_name, base)) leftovers.emplace_back(entry->d_name);
  int removed = 0;
  for (const std::string& name : leftovers)
    if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0) ++removed;
  ::closedir(dir);
  if (removed > 0 && log_)
    log_->info("removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
               " left beside " + quoted(file_) + " by interrupted saves");
}

void Preferences::load() {
  const ReadResult read = readFile(file_, kMaxFileBytes);
  // No file yet (or no folder for it): a first run, nothing to report.
  if (!read.text && read.problem.empty() && (read.err == ENOENT || read.err == ENOTDIR)) return;

  if (!read.problem.empty()) {
    moveAside(read.problem);
  } else if (!read.text) {
    moveAside("could not be read (" + osReason(read.err) + ")");
  } else if (auto values = parse(*read.text)) {
    values_ = std::move(*values);
  } else {
    moveAside("is not a valid preferences file");
  }
}

void Preferences::moveAside(const std::string& problem) {
  // Keep the damaged file to be looked at later instead of overwriting it with the next save. Older bad
  // copies stay as they are: this one takes the first free name of .bad, .bad.1, .bad.2 ...
  fs::path bad;
  int err = EEXIST;
  for (int n = 0; n < kMaxBadCopies && err == EEXIST; ++n) {
    bad = file_;
    bad += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
    err = renameNoReplace(file_.c_str(), bad.c_str()) ? 0 : errno;
  }
  if (log_) {
    std::string line = "preferences file " + quoted(file_) + " " + problem + "; ";
    line += err != 0
                ? "it could not be moved aside (" +
                      (err == EEXIST ? std::string("every name for a bad copy is taken") : osReason(err)) +
                      ")"
                : "moved it to " + quoted(bad);
    log_->warning(line + "; starting with no stored values");
  }
}

bool Preferences::flush() {
  if (!dirty_) return true;
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }

  json values = json::object();
  for (const auto& [key, value] : values_) values[key] = encode(value);
  const json root = {{"version", kFileVersion}, {"values", std::move(values)}};
  // Strings that are not valid UTF-8 cannot be written as JSON; `replace` writes U+FFFD for each bad
  // byte sequence so that saving never throws. Valid UTF-8 (any text a script sets) round-trips.
  const std::string text = root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

  std::string reason;
  if (!save(text, reason)) {
    // The store retries every frame until it works; one line says it fails, not one line a frame.
    if (!saveFailing_ && log_)
      log_->error("could not save preferences to " + quoted(file_) + ": " + reason +
                  "; the values are kept in memory and saving is retried");
    saveFailing_ = true;
    return false;
  }
  if (saveFailing_ && log_) log_->info("preferences saved to " + quoted(file_) + " again");
  saveFailing_ = false;
  dirty_ = false;
  ++saves_;
  return true;
}

bool Preferences::save(const std::string& text, std::string& reason) {
  const fs::path folder = file_.parent_path();
  std::error_code ec;
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) {
      reason = "could not create its folder (" + ec.message() + ")";
      return false;
    }
  }
  FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) {
    reason = "could not open its folder (" + osReason(errno) + ")";
    return false;
  }
  const std::string base = file_.filename().string();

  // Write a new temporary file beside the real one, get it onto the disk, then rename it over the real
  // one: a crash at any point leaves either the old file or the new one, never a partial file. The name
  // is unique and the file is created exclusively without following links, so neither a planted link
  // nor another process's save is ever written through.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = temporaryName(base);
    fd = ::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    reason = osReason(errno);
    return false;
  }
  FileDescriptor file(fd);
  const bool written = writeAll(file.get(), text) && ::fsync(file.get()) == 0 && file.close();
  if (!written || ::renameat(dir.get(), temporary.c_str(), dir.get(), base.c_str()) != 0) {
    reason = osReason(errno);
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return false;
  }
  // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL); the new file is
  // complete and in place by now, so only a real I/O error counts as a failed save.
  if (::fsync(dir.get()) != 0 && errno != EINVAL) {
    reason = osReason(errno);
    return false;
  }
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
