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

void Log::write(LogLevel level, std::string_view text) {
  if (echo_) {
    // One write per line, so lines from the log never interleave mid-line with other output.
    std::string out = levelName(level);
    out += ": ";
    out += text;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
  lines_.push_back(LogLine{level, std::string(text)});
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
