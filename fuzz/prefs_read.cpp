// Fuzz target: a preferences file as the store finds it at start-up. Whatever the bytes, either every
// value reads back the same after a save, or the file is kept aside byte for byte and the store starts
// empty; nothing is lost either way.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace fs = std::filesystem;

namespace {
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool same(const cr::Preferences::Stored& a, const cr::Preferences::Stored& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path folder = cr::fuzz::freshFolder("prefs_read");
  const fs::path file = folder / cr::Preferences::kFileName;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  cr::Log log;
  log.setEcho(false);
  cr::Preferences prefs(file, &log);

  fs::path bad = file;
  bad += ".bad";
  if (fs::exists(bad)) {
    // Refused: kept aside exactly as it was, one warning, nothing read.
    cr::fuzz::require(readAll(bad) == bytes, "the bad copy differs from the file");
    cr::fuzz::require(!fs::exists(file), "the refused file is still in place");
    cr::fuzz::require(prefs.values().empty(), "a refused file gave values");
    cr::fuzz::require(log.count(cr::LogLevel::Warning, "") == 1, "a refused file logs one warning");
    return 0;
  }
  cr::fuzz::require(log.lines().empty(), "an accepted file logged");

  // Accepted: a save and a fresh read give back every value, bit for bit.
  prefs.setString("fuzz.probe", "x");
  prefs.deleteKey("fuzz.probe");
  prefs.setInt("fuzz.saved", 1);
  cr::fuzz::require(prefs.flush(), "the save failed");
  cr::Log again;
  again.setEcho(false);
  cr::Preferences reread(file, &again);
  cr::fuzz::require(again.lines().empty(), "the saved file was refused");
  cr::fuzz::require(reread.values().size() == prefs.values().size(), "values lost in the save");
  for (const auto& [key, value] : prefs.values()) {
    auto it = reread.values().find(key);
    cr::fuzz::require(it != reread.values().end() && same(it->second, value), "a value changed in the save");
  }
  return 0;
}
