// Fuzz target: a preferences file as the store finds it at start-up. Whatever the bytes, either every
// value reads back the same after a save, or the file is kept aside byte for byte and the store starts
// empty; nothing is lost either way.
//
// An input may start with a line "#layout: WORD..." that plants things beside the file first:
//   tmp-link    a link at the fixed temporary name of earlier builds, to a file outside the folder
//   dead-link   the same at a temporary name of a process that is gone
//   tmp-dir     a folder at the fixed temporary name
//   bad-file    an older bad copy
//   bad-dir     a folder where the bad copy would go
//   prefs-link  the file itself a link to a copy of the input outside the folder
//   prefs-fifo  the file itself a FIFO (the input's bytes are not used)
//   prefs-dir   the file itself a folder
// Files outside the folder and older bad copies never change, no temporary file is left after a save,
// and a start-up never blocks.

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kLayout = "#layout:";
constexpr std::string_view kOutside = "a file outside the preferences folder\n";
constexpr std::string_view kOlderBad = "an older bad copy\n";

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool same(const cr::Preferences::Stored& a, const cr::Preferences::Stored& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::set<std::string> layout;
  if (bytes.substr(0, kLayout.size()) == kLayout) {
    const size_t end = bytes.find('\n');
    std::istringstream words(std::string(bytes.substr(kLayout.size(), end - kLayout.size())));
    for (std::string w; words >> w;) layout.insert(w);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
  }
  const auto has = [&](const char* word) { return layout.count(word) > 0; };

  const fs::path scratch = cr::fuzz::freshFolder("prefs_read");
  const fs::path folder = scratch / "prefs";
  const fs::path outside = scratch / "outside.txt";
  const fs::path outsideInput = scratch / "outside-prefs.json";
  fs::create_directories(folder);
  writeAll(outside, kOutside);
  const std::string base = cr::Preferences::kFileName;
  const fs::path file = folder / base;

  if (has("tmp-link")) fs::create_symlink(outside, folder / (base + ".tmp"));
  if (has("dead-link")) fs::create_symlink(outside, folder / (base + ".tmp-999999999-1-00000000"));
  if (has("tmp-dir") && !has("tmp-link")) fs::create_directory(folder / (base + ".tmp"));
  if (has("bad-file")) writeAll(folder / (base + ".bad"), kOlderBad);
  if (has("bad-dir") && !has("bad-file")) fs::create_directory(folder / (base + ".bad"));
  bool regularInput = true;  // prefs.json holds the input's bytes, read as a file
  bool linked = false;       // prefs.json is a link to a copy of them outside the folder
  if (has("prefs-dir")) {
    fs::create_directory(file);
    regularInput = false;
  } else if (has("prefs-fifo")) {
    cr::fuzz::require(::mkfifo(file.c_str(), 0600) == 0, "cannot make the FIFO");
    regularInput = false;
  } else if (has("prefs-link")) {
    writeAll(outsideInput, bytes);
    fs::create_symlink(outsideInput, file);
    linked = true;
  } else {
    writeAll(file, bytes);
  }
  const std::set<std::string> before = namesIn(folder);

  cr::Log log;
  log.setEcho(false);
  cr::Preferences prefs(file, &log);

  // A bad copy is a name beginning with "prefs.json.bad" that was not there before.
  std::string newBad;
  for (const std::string& name : namesIn(folder))
    if (name.rfind(base + ".bad", 0) == 0 && !before.count(name)) newBad = name;
  const size_t warnings = log.count(cr::LogLevel::Warning, "") + log.count(cr::LogLevel::Error, "");
  fs::file_status status = fs::symlink_status(file);
  if (!newBad.empty() || warnings > 0 || !regularInput) {
    // Refused: one warning, nothing read, and a copy kept aside when one could be made.
    cr::fuzz::require(warnings == 1, "a refused file logs one warning");
    cr::fuzz::require(prefs.values().empty(), "a refused file gave values");
    if (!newBad.empty() && regularInput && !linked)
      cr::fuzz::require(readAll(folder / newBad) == bytes, "the bad copy differs from the file");
  }

  // A save works (unless a folder still stands where the file goes) and reads back bit for bit.
  prefs.setString("fuzz.probe", "x");
  prefs.deleteKey("fuzz.probe");
  prefs.setInt("fuzz.saved", 1);
  const bool saved = prefs.flush();
  status = fs::symlink_status(file);
  cr::fuzz::require(saved || fs::is_directory(status), "the save failed");
  if (saved) {
    cr::fuzz::require(fs::is_regular_file(status), "the saved file is not a regular file");
    cr::Log again;
    again.setEcho(false);
    cr::Preferences reread(file, &again);
    cr::fuzz::require(again.count(cr::LogLevel::Warning, "") == 0, "the saved file was refused");
    cr::fuzz::require(reread.values().size() == prefs.values().size(), "values lost in the save");
    for (const auto& [key, value] : prefs.values()) {
      auto it = reread.values().find(key);
      cr::fuzz::require(it != reread.values().end() && same(it->second, value),
                        "a value changed in the save");
    }
  }

  // Nothing outside the folder changed, older bad copies are as they were, no temporary file is left.
  cr::fuzz::require(readAll(outside) == kOutside, "a file outside the folder changed");
  if (linked) cr::fuzz::require(readAll(outsideInput) == bytes, "the linked file changed");
  if (has("bad-file"))
    cr::fuzz::require(readAll(folder / (base + ".bad")) == kOlderBad, "an older bad copy changed");
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == base || name.rfind(base + ".bad", 0) == 0) continue;
    cr::fuzz::require(entry.is_directory() && has("tmp-dir"), "a temporary file was left");
  }
  return 0;
}
