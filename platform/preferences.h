#pragma once
// Stored preferences: integer, float and string values under case-sensitive keys, kept between runs.
// An absent key (or one holding another type) reads 0, 0.0 or "". The store saves by itself at the end of
// every frame in which a value changed; flush() saves at once. Every save is atomic: a new temporary file
// with a unique name (created exclusively, never through a link), flushed to disk, renamed over the old
// one, the folder flushed. The store takes no lock itself: the game that runs it holds the folder.
//
// Index: Preferences (opening a file, reading and writing values, saving, the default folder)

#include <cstdint>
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
  /// A store kept in `file`; reads it now, after removing temporary files a killed run left beside it.
  /// Only a regular file of at most kMaxFileBytes is read. A corrupt, unreadable, too large or
  /// non-regular file is moved aside (".bad" added to its name, or ".bad.1", ".bad.2"... when that is
  /// taken: an older bad copy is never replaced), one warning is logged, and the store starts empty.
  Preferences(std::filesystem::path file, Log* log);

  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  bool hasKey(std::string_view key) const;

  void setInt(std::string_view key, int value) { put(key, value); }
  void setFloat(std::string_view key, float value) { put(key, value); }
  void setString(std::string_view key, std::string value) { put(key, std::move(value)); }
  // Writes are kept in memory at once and saved at the end of the frame (or by flush()).
  void deleteKey(std::string_view key);
  void deleteAll();

  /// Saves now if anything changed since the last save. Returns false when the save failed; the values
  /// stay in memory and the next save tries again. The first failure logs an error and the first save
  /// that works after failures logs that it did; failures in between are not logged again.
  bool flush();
  bool dirty() const { return dirty_; }
  /// How many saves have written the file: a front end that keeps the folder somewhere else as well
  /// (the browser's storage) copies it there when this changes.
  uint64_t saves() const { return saves_; }
  const std::filesystem::path& file() const { return file_; }
  const std::map<std::string, Stored, std::less<>>& values() const { return values_; }

  /// The default folder: $XDG_DATA_HOME/cityrun, else ~/.local/share/cityrun.
  static std::filesystem::path defaultFolder();
  static constexpr const char* kFileName = "prefs.json";
  /// The largest file read; a larger one counts as corrupt.
  static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

 private:
  friend struct EngineAccess;  // engine/engine_access.h
  /// Called by the engine at the end of every frame: saves when a value changed.
  void endFrame() {
    if (dirty_) flush();
  }
  void put(std::string_view key, Stored v);
  void load();
  void removeLeftovers() const;
  void moveAside(const std::string& problem);
  bool save(const std::string& text, std::string& reason);

  std::filesystem::path file_;
  Log* log_ = nullptr;
  std::map<std::string, Stored, std::less<>> values_;
  bool dirty_ = false;
  bool saveFailing_ = false;  // the last save failed and was logged
  uint64_t saves_ = 0;
};

}  // namespace cr
