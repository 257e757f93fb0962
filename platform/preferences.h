#pragma once
// Stored preferences: integer, float and string values under case-sensitive keys, kept between runs.
// An absent key (or one holding another type) reads 0, 0.0 or "". The store saves by itself at the end of
// every frame in which a value changed; flush() saves at once. Every save is atomic (temporary file,
// flushed to disk, renamed over the old one).

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace cr {

class Log;

class Preferences {
 public:
  using Stored = std::variant<int, float, std::string>;

  /// An in-memory store that never touches the disk (tests that need no file).
  Preferences() = default;
  /// A store kept in `file`; reads it now. A corrupt or unreadable file is moved aside (".bad" added to
  /// its name), one warning is logged, and the store starts empty.
  Preferences(std::filesystem::path file, Log* log);

  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  bool hasKey(std::string_view key) const;

  void setInt(std::string_view key, int value) { put(key, value); }
  void setFloat(std::string_view key, float value) { put(key, value); }
  void setString(std::string_view key, std::string value) { put(key, std::move(value)); }
  void deleteKey(std::string_view key);
  void deleteAll();

  /// Saves now if anything changed since the last save. Returns false (and logs) when the save failed;
  /// the values stay in memory and the next save tries again.
  bool flush();
  /// Called by the engine at the end of every frame: saves when a value changed.
  void endFrame() {
    if (dirty_) flush();
  }
  bool dirty() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }
  const std::map<std::string, Stored, std::less<>>& values() const { return values_; }

  /// The default folder: $XDG_DATA_HOME/cityrun, else ~/.local/share/cityrun.
  static std::filesystem::path defaultFolder();
  static constexpr const char* kFileName = "prefs.json";

 private:
  void put(std::string_view key, Stored v);
  void load();

  std::filesystem::path file_;
  Log* log_ = nullptr;
  std::map<std::string, Stored, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace cr
