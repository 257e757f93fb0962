// The engine's log: keeps recent lines in memory and echoes each one to stderr.

#include "platform/log.h"

#include <cstdio>

namespace cr {

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

std::string escapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u == '\n') {
      out += "\\n";
    } else if (u == '\r') {
      out += "\\r";
    } else if (u == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else if (u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F in UTF-8: the second set of control characters, which terminals obey too.
      const auto c = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += text[i];
    }
  }
  return out;
}

void Log::write(LogLevel level, std::string_view text) {
  // Whatever the text came from (a scene value, a typed name, a file name), it stays one line of text.
  std::string line = escapeControls(text);
  if (echo_) {
    // One write per line, so lines from the log never interleave mid-line with other output.
    std::string out = levelName(level);
    out += ": ";
    out += line;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
  lines_.push_back(LogLine{level, std::move(line)});
  if (lines_.size() > capacity_) {
    const auto excess = static_cast<std::ptrdiff_t>(lines_.size() - capacity_);
    lines_.erase(lines_.begin(), lines_.begin() + excess);
  }
}

size_t Log::count(LogLevel level, std::string_view part) const {
  size_t n = 0;
  for (const LogLine& line : lines_)
    if (line.level == level && line.text.find(part) != std::string::npos) ++n;
  return n;
}

bool Log::contains(std::string_view part) const {
  for (const LogLine& line : lines_)
    if (line.text.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace cr
