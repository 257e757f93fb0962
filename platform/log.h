#pragma once
// The engine's log: information, warning and error lines, to stderr with their level and kept in
// memory so tests and playtests can assert on them.
//
// Index: Log (levels and lines, escapeControls, writing, reading back, echo and capacity)

#include <string>
#include <string_view>
#include <vector>

namespace cr {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

const char* levelName(LogLevel level);

/// `text` as one printable line: line breaks, tabs and other control characters (C0, DEL, and U+0080 to
/// U+009F) written as \n, \r, \t, \xHH or \u00HH; everything else, other UTF-8 included, as it is.
std::string escapeControls(std::string_view text);

class Log {
 public:
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  /// Keeps and echoes `text` with its control characters escaped (escapeControls).
  void write(LogLevel level, std::string_view text);

  /// Every line written since the last clear().
  const std::vector<LogLine>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  /// Lines of `level` that contain `part`.
  size_t count(LogLevel level, std::string_view part) const;
  bool contains(std::string_view part) const;

  /// stderr echo, on by default; tests turn it off and read lines() instead.
  void setEcho(bool on) { echo_ = on; }
  /// Keeps at most this many lines in memory (oldest dropped), so long runs stay small.
  void setCapacity(size_t lines) { capacity_ = lines; }

 private:
  std::vector<LogLine> lines_;
  bool echo_ = true;
  size_t capacity_ = 100000;
};

}  // namespace cr
