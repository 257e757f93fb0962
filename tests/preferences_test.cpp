/*
 * Checks the preferences store from the outside: typed values in memory, what a save writes and a
 * later load reads back, how failed saves and damaged files are handled, and which default folder
 * the environment selects. File tests work in a temporary folder and usually follow one path: set
 * values, flush or end a frame, then open a second store on the same path, so that what it returns
 * has come through the file. The dirty flag links these steps, since a change raises it, a
 * successful save clears it and a failed one leaves it raised. Log lines are counted as part of
 * the behaviour, so an additional message fails a test just as a lost value does.
 */
#include "platform/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;
using cr::EngineAccess;
using cr::Log;
using cr::LogLevel;
using cr::Preferences;
using cr::testing::TempFolder;

// Binary mode keeps the bytes as they are, so the result can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever text the file had. The stream closes on return, so a store opened afterwards
// sees the whole text. The parent folder must already exist.
void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Sorted because a directory iterator gives its entries in no fixed order, and callers compare the
// whole list.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A log with echo turned off, whose recorded lines the tests still count and search.
struct QuietLog : Log {
  QuietLog() { setEcho(false); }
};

// ---- Values in memory ----

TEST(PrefsValues, AbsentKeyReadsFallback) {
  const Preferences prefs;
  EXPECT_FALSE(prefs.hasKey("Coins"));
  EXPECT_EQ(prefs.getInt("Coins"), 0);
  EXPECT_EQ(prefs.getInt("Coins", 7), 7);
  EXPECT_EQ(prefs.getFloat("Volume"), 0.0f);
  EXPECT_EQ(prefs.getFloat("Volume", 0.25f), 0.25f);
  EXPECT_EQ(prefs.getString("Name"), "");
  EXPECT_EQ(prefs.getString("Name", "driver"), "driver");
}

TEST(PrefsValues, KeysAreCaseSensitive) {
  Preferences prefs;
  prefs.setInt("Coins", 5);
  EXPECT_EQ(prefs.getInt("Coins"), 5);
  EXPECT_FALSE(prefs.hasKey("coins"));
  EXPECT_EQ(prefs.getInt("coins", -1), -1);
}

TEST(PrefsValues, KeyOfAnotherTypeReadsFallback) {
  Preferences prefs;
  prefs.setString("Text", "5");
  prefs.setInt("Whole", 3);
  prefs.setFloat("Part", 1.5f);
  EXPECT_EQ(prefs.getInt("Text", -1), -1);
  EXPECT_EQ(prefs.getFloat("Text", -1), -1);
  EXPECT_EQ(prefs.getString("Whole", "fb"), "fb");
  EXPECT_EQ(prefs.getFloat("Whole", 9), 9);  // an int is not read as a float
  EXPECT_EQ(prefs.getInt("Part", 4), 4);
  EXPECT_EQ(prefs.getString("Part", "fb"), "fb");
  // The mismatched reads above neither convert nor remove anything: hasKey asks only whether the
  // key is there, not which type it holds.
  EXPECT_TRUE(prefs.hasKey("Text"));
}

TEST(PrefsValues, SettingAnotherTypeReplacesTheValue) {
  Preferences prefs;
  prefs.setInt("Level", 1);
  prefs.setString("Level", "one");
  EXPECT_EQ(prefs.getString("Level"), "one");
  EXPECT_EQ(prefs.getInt("Level", -1), -1);
  // One entry per key whatever its type, so the string took the int's place instead of standing
  // beside it.
  EXPECT_EQ(prefs.values().size(), 1u);
}

TEST(PrefsValues, DirtyOnlyWhenSomethingChanged) {
  Preferences prefs;
  EXPECT_FALSE(prefs.dirty());
  prefs.setInt("Coins", 5);
  EXPECT_TRUE(prefs.dirty());
  EXPECT_TRUE(prefs.flush());  // in memory: nothing to write, always succeeds
  EXPECT_FALSE(prefs.dirty());

  prefs.setInt("Coins", 5);
  EXPECT_FALSE(prefs.dirty()) << "the same value again";
  prefs.setInt("Coins", 6);
  EXPECT_TRUE(prefs.dirty());
  // Clears the flag, so that the next check shows the effect of the next change alone. The later
  // flushes in this test do the same.
  prefs.flush();

  prefs.setFloat("Volume", 0.0f);
  prefs.flush();
  // The two zeros compare equal with ==, so a plain float comparison would miss this change and
  // the sign would never be saved.
  prefs.setFloat("Volume", -0.0f);
  EXPECT_TRUE(prefs.dirty()) << "-0 is a different float from 0";
  EXPECT_TRUE(std::signbit(prefs.getFloat("Volume")));
  prefs.flush();

  prefs.deleteKey("Absent");
  EXPECT_FALSE(prefs.dirty());
  prefs.deleteKey("Coins");
  EXPECT_TRUE(prefs.dirty());
  EXPECT_FALSE(prefs.hasKey("Coins"));
  prefs.flush();

  // Coins is already gone but Volume is still stored, so this call has something to delete and
  // raises the flag. The second call finds an empty store and does not.
  prefs.deleteAll();
  EXPECT_TRUE(prefs.dirty());
  EXPECT_TRUE(prefs.values().empty());
  prefs.flush();
  prefs.deleteAll();
  EXPECT_FALSE(prefs.dirty()) << "nothing left to delete";
}

// ---- The file ----

TEST(PrefsFile, MissingFileStartsEmptyAndQuiet) {
  TempFolder dir;
  QuietLog log;
  const fs::path file = dir.path() / "not-yet" / Preferences::kFileName;
  const Preferences prefs(file, &log);
  EXPECT_TRUE(prefs.values().empty());
  EXPECT_FALSE(prefs.dirty());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(fs::exists(dir.path() / "not-yet")) << "reading creates nothing";
}

TEST(PrefsFile, ValuesPersistAcrossStores) {
  TempFolder dir;
  QuietLog log;
  const fs::path file = dir.path() / "a" / "b" / Preferences::kFileName;  // folders created by the save
  {
    // This store lives in its own block and is gone before the next one opens, so the values below
    // can only have come from the file.
    Preferences prefs(file, &log);
    prefs.setInt("Coins", 5000);
    prefs.setInt("Lowest", std::numeric_limits<int>::min());
    prefs.setInt("Highest", std::numeric_limits<int>::max());
    prefs.setFloat("Volume", 0.1f);
    prefs.setString("Name", "Ada");
    prefs.setInt("Gone", 1);
    prefs.deleteKey("Gone");
    ASSERT_TRUE(prefs.flush());
    EXPECT_FALSE(prefs.dirty());
  }
  const Preferences again(file, &log);
  EXPECT_EQ(again.getInt("Coins"), 5000);
  EXPECT_EQ(again.getInt("Lowest"), std::numeric_limits<int>::min());
  EXPECT_EQ(again.getInt("Highest"), std::numeric_limits<int>::max());
  EXPECT_EQ(again.getFloat("Volume"), 0.1f);
  EXPECT_EQ(again.getString("Name"), "Ada");
  EXPECT_FALSE(again.hasKey("Gone"));
  // Six keys were set and Gone was deleted before the save, which leaves five.
  EXPECT_EQ(again.values().size(), 5u);
  EXPECT_FALSE(again.dirty());
  EXPECT_TRUE(log.lines().empty());
}

TEST(PrefsFile, WritesVersionedJsonWithTypedEntries) {
  TempFolder dir;
  Preferences prefs(dir.path() / Preferences::kFileName, nullptr);
  prefs.setInt("Coins", 5000);
  prefs.setString("Name", "x");
  // 0.5 is exact in binary, so the number in the file equals the expected 0.5 however many digits
  // are written.
  prefs.setFloat("F", 0.5f);
  ASSERT_TRUE(prefs.flush());
  // Both sides are compared as parsed JSON, so the order of keys and the spacing in the file do
  // not matter.
  const auto expected = nlohmann::json::parse(
      R"({"version": 1, "values": {"Coins": {"int": 5000}, "Name": {"string": "x"}, "F": {"float": 0.5}}})");
  EXPECT_EQ(nlohmann::json::parse(readText(dir.path() / Preferences::kFileName)), expected);
}

TEST(PrefsFile, FloatsRoundTripBitForBit) {
  // Includes the values a text format loses most easily: the sign of zero, the smallest denormal,
  // and infinities and NaN, for which JSON has no number.
  const std::vector<float> floats = {
      0.1f,
      1.0f / 3.0f,
      -0.0f,
      123456.789f,
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::lowest(),
      std::numeric_limits<float>::min(),
      std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::epsilon(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(),
  };
  TempFolder dir;
  QuietLog log;
  const fs::path file = dir.path() / Preferences::kFileName;
  {
    Preferences prefs(file, &log);
    for (size_t i = 0; i < floats.size(); ++i) prefs.setFloat("f" + std::to_string(i), floats[i]);
    ASSERT_TRUE(prefs.flush());
  }
  const Preferences again(file, &log);
  EXPECT_TRUE(log.lines().empty());
  for (size_t i = 0; i < floats.size(); ++i) {
    SCOPED_TRACE("float " + std::to_string(i));
    // Bits are compared because NaN never equals itself and -0 equals 0. The fallback 42 is not in
    // the list, so a missing key cannot pass for a stored value.
    EXPECT_EQ(std::bit_cast<uint32_t>(again.getFloat("f" + std::to_string(i), 42.0f)),
              std::bit_cast<uint32_t>(floats[i]));
  }
}

TEST(PrefsFile, StringsRoundTripUnchangedAsValuesAndKeys) {
  std::string large;
  // Cycles through printable ASCII: i = 0 gives a space, i = 94 gives '~' and i = 95 starts again
  // at the space. Quotes and backslashes therefore recur throughout the long text.
  for (int i = 0; large.size() < 100000; ++i) large += static_cast<char>(' ' + i % 95);
  large.resize(100000);
  // The explicit length 11 keeps both NUL characters, where a plain literal would stop at the
  // first. The UTF-8 literal is split before its "e" because a hex escape would otherwise take
  // that letter as another digit. The text that looks like an int entry must come back as a
  // string.
  const std::vector<std::string> strings = {
      "",
      "say \"hi\"",
      "C:\\dir\\",
      "two\nlines\r\n",
      "tab\tand\x01\x1f",
      std::string("nul\0inside\0", 11),
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x9A\x95",  // "Grüße 東京" and a taxi
      "{\"int\": 5}",
      large,
  };
  TempFolder dir;
  QuietLog log;
  const fs::path file = dir.path() / Preferences::kFileName;
  {
    Preferences prefs(file, &log);
    for (size_t i = 0; i < strings.size(); ++i) {
      prefs.setString("v" + std::to_string(i), strings[i]);
      // The prefix keeps these keys apart from the "v" keys. With nine strings the store ends up
      // with 18 entries.
      prefs.setInt("key:" + strings[i], static_cast<int>(i));
    }
    ASSERT_TRUE(prefs.flush());
  }
  const Preferences again(file, &log);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(again.values().size(), 2 * strings.size());
  for (size_t i = 0; i < strings.size(); ++i) {
    SCOPED_TRACE("string " + std::to_string(i));
    EXPECT_EQ(again.getString("v" + std::to_string(i), "absent"), strings[i]);
    EXPECT_EQ(again.getInt("key:" + strings[i], -1), static_cast<int>(i));
  }
}

TEST(PrefsFile, InvalidUtf8IsReplacedSoSavingStillWorks) {
  TempFolder dir;
  QuietLog log;
  const fs::path file = dir.path() / Preferences::kFileName;
  {
    Preferences prefs(file, &log);
    prefs.setString("Name", "\xFF\xFE ok");
    prefs.setInt("Coins", 5);
    ASSERT_TRUE(prefs.flush());
  }
  const Preferences again(file, &log);
  EXPECT_TRUE(log.lines().empty());
  // A neighbouring value must survive too: one bad string may not cost the rest of the file.
  EXPECT_EQ(again.getInt("Coins"), 5);
  const std::string name = again.getString("Name");
  // Only the presence of a replacement character is checked, so the number used for the two bad
  // bytes is left open.
  EXPECT_NE(name.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD in place of the bad bytes";
  EXPECT_NE(name.find(" ok"), std::string::npos);
}

TEST(PrefsFile, EndFrameSavesOnlyWhenDirty) {
  TempFolder dir;
  QuietLog log;
  const fs::path file = dir.path() / Preferences::kFileName;
  Preferences prefs(file, &log);
  EngineAccess::endFrame(prefs);
  EXPECT_FALSE(fs::exists(file)) << "nothing changed yet";

  prefs.setInt("Coins", 1);
  EngineAccess::endFrame(prefs);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(prefs.dirty());

  // With the file gone, any save would show by bringing it back. The store does not notice the
  // removal: only a changed value makes it write again.
  fs::remove(file);
  EngineAccess::endFrame(prefs);
  prefs.setInt("Coins", 1);  // the same value: no change
  EngineAccess::endFrame(prefs);
  EXPECT_FALSE(fs::exists(file));

  prefs.setInt("Coins", 2);
  EngineAccess::endFrame(prefs);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(Preferences(file, &log).getInt("Coins"), 2);
  EXPECT_TRUE(log.lines().empty());
}

TEST(PrefsFile, SaveLeavesOnlyTheFile) {
  TempFolder dir;
  Preferences prefs(dir.path() / Preferences::kFileName, nullptr);
  for (int i = 0; i < 3; ++i) {
    prefs.setInt("Coins", i);
    ASSERT_TRUE(prefs.flush());
  }
  // Comparing the whole listing catches a leftover under any name, not just a known temporary one.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{Preferences::kFileName});
}

TEST(PrefsFile, FailedSaveKeepsValuesAndTriesAgain) {
  struct Case {
    const char* name;
    fs::path place;                              // the file, relative to the case's folder
    std::function<void(const fs::path&)> block;  // given the file; runs after the store has loaded
    std::function<void(const fs::path&)> unblock;
  };
  // The first case makes creating the parent folder impossible, since "blocker" is a file. The
  // second puts a non-empty folder at the destination, which is why its undo needs remove_all.
  const std::vector<Case> cases = {
      {"a regular file stands where the folder goes", fs::path("blocker") / Preferences::kFileName,
       [](const fs::path& file) { writeText(file.parent_path(), "x"); },
       [](const fs::path& file) { fs::remove(file.parent_path()); }},
      {"a folder stands where the file goes", Preferences::kFileName,
       [](const fs::path& file) { fs::create_directories(file / "inside"); },
       [](const fs::path& file) { fs::remove_all(file); }},
  };
  TempFolder dir;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    fs::create_directories(dir.path() / std::to_string(i));
    const fs::path file = dir.path() / std::to_string(i) / c.place;
    QuietLog log;
    Preferences prefs(file, &log);
    // Must come after the constructor, which loads the file. A folder already standing at the
    // file's place would be moved aside by the load, and the save would then succeed.
    c.block(file);
    prefs.setInt("Coins", 7);

    EXPECT_FALSE(prefs.flush());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Error, file.string()), 1u);
    EXPECT_TRUE(prefs.dirty());
    EXPECT_EQ(prefs.getInt("Coins"), 7);
    for (const std::string& name : namesIn(dir.path() / std::to_string(i))) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a temporary file is left: " << name;
    }

    c.unblock(file);
    // Nothing has been set since the failure. The flag that stayed raised is what makes the end of
    // the frame try again.
    EngineAccess::endFrame(prefs);
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(Preferences(file, &log).getInt("Coins"), 7);
    ASSERT_EQ(log.lines().size(), 2u) << "one more line when saving works again";
    // The closing quote in the pattern ties "again" directly to the quoted path in the message.
    EXPECT_EQ(log.count(LogLevel::Info, file.string() + "\" again"), 1u);
    prefs.setInt("Coins", 8);
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(log.lines().size(), 2u) << "no more lines while saving works";
  }
}

TEST(PrefsFile, CorruptFileIsMovedAsideAndStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The explicit length 11 keeps the leading NUL of the garbage text. In the fraction case A is
  // valid and only B is wrong, yet the store must end up empty: one bad entry rejects the whole
  // file. 3000000000 is above the int maximum of 2147483647, and 1e300 is far above the float
  // maximum of about 3.4e38.
  const std::vector<Case> cases = {
      {"garbage bytes", std::string("\x00\xFF\x13garbage\x80", 11)},
      {"empty file", ""},
      {"truncated", R"({"version": 1, "values": {"Coins": {"int": 5)"},
      {"array at the top", "[1, 2]"},
      {"no version", R"({"values": {}})"},
      {"another version", R"({"version": 2, "values": {}})"},
      {"values not an object", R"({"version": 1, "values": []})"},
      {"entry not an object", R"({"version": 1, "values": {"Coins": 5}})"},
      {"unknown kind", R"({"version": 1, "values": {"Coins": {"long": 5}}})"},
      {"two kinds in one entry", R"({"version": 1, "values": {"Coins": {"int": 5, "string": "5"}}})"},
      {"int holding text", R"({"version": 1, "values": {"Coins": {"int": "5"}}})"},
      {"int holding a fraction", R"({"version": 1, "values": {"A": {"int": 1}, "B": {"int": 1.5}}})"},
      {"int out of range", R"({"version": 1, "values": {"Coins": {"int": 3000000000}}})"},
      {"float beyond the float range", R"({"version": 1, "values": {"Volume": {"float": 1e300}}})"},
      {"float holding true", R"({"version": 1, "values": {"Volume": {"float": true}}})"},
      {"float holding a word", R"({"version": 1, "values": {"Volume": {"float": "loud"}}})"},
      {"string holding a number", R"({"version": 1, "values": {"Name": {"string": 5}}})"},
      {"string not UTF-8", "{\"version\": 1, \"values\": {\"Name\": {\"string\": \"\xFF\"}}}"},
  };
  TempFolder dir;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path folder = dir.path() / std::to_string(i);
    fs::create_directories(folder);
    const fs::path file = folder / Preferences::kFileName;
    const fs::path bad = folder / "prefs.json.bad";
    // Takes the first bad-copy name, so the new copy has to go to "prefs.json.bad.1" and must not
    // overwrite this one.
    writeText(bad, "an older bad file");
    writeText(file, c.text);

    QuietLog log;
    Preferences prefs(file, &log);
    EXPECT_TRUE(prefs.values().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Warning, file.string()), 1u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readText(bad), "an older bad file") << "an older bad copy is kept";
    EXPECT_EQ(readText(folder / "prefs.json.bad.1"), c.text) << "the new one is kept beside it";

    prefs.setInt("Coins", 1);
    ASSERT_TRUE(prefs.flush());
    // A fresh log, so the warning from the first load is not counted against this reload.
    QuietLog second;
    EXPECT_EQ(Preferences(file, &second).getInt("Coins"), 1);
    EXPECT_TRUE(second.lines().empty());
  }
}

TEST(PrefsFile, UnreadableFileIsMovedAside) {
  TempFolder dir;
  const fs::path file = dir.path() / Preferences::kFileName;
  fs::create_directories(file / "inside");  // a folder cannot be read as a file
  QuietLog log;
  Preferences prefs(file, &log);
  EXPECT_TRUE(prefs.values().empty());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count(LogLevel::Warning, file.string()), 1u);
  // The folder is moved with its contents, not emptied or deleted, which frees the name for the
  // regular file saved below.
  EXPECT_TRUE(fs::is_directory(dir.path() / "prefs.json.bad" / "inside"));
  prefs.setInt("Coins", 3);
  EXPECT_TRUE(prefs.flush());
  EXPECT_TRUE(fs::is_regular_file(file));
}

// ---- The default folder ----

/// Sets or unsets environment variables for one test and puts the old values back afterwards.
class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) {
    for (auto& name : names) {
      // The value is copied into a string at once, because a later setenv or unsetenv may
      // invalidate the pointer. An unset variable is stored as nullopt, which keeps it distinct
      // from one set to empty text.
      const char* v = std::getenv(name.c_str());
      saved_.push_back({std::move(name), v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  // Runs however the test is left, including an early return from a failed assertion.
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) set(name, value);
  }
  // A copy would put the old values back a second time, possibly over newer ones.
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  // Records nothing itself: only names given to a living guard are restored. nullopt removes the
  // variable, while an empty string sets it to empty.
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PrefsDefaultFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;
  };
  // Only an absolute XDG_DATA_HOME counts. Empty or relative, as with "data/me", it is treated as
  // unset and the path is built from HOME. With neither variable, a hidden folder under the
  // current directory is used.
  const std::vector<Case> cases = {
      {"absolute XDG_DATA_HOME", "/data/me", "/home/me", "/data/me/cityrun"},
      {"XDG_DATA_HOME unset", std::nullopt, "/home/me", "/home/me/.local/share/cityrun"},
      {"XDG_DATA_HOME empty", "", "/home/me", "/home/me/.local/share/cityrun"},
      {"XDG_DATA_HOME relative", "data/me", "/home/me", "/home/me/.local/share/cityrun"},
      {"no HOME either", std::nullopt, std::nullopt, fs::current_path() / ".cityrun"},
  };
  // Has to exist before the first set below, so that it saves the real environment and not a test
  // case's. Each case then sets both variables, so nothing carries over from the one before.
  const EnvGuard guard({"XDG_DATA_HOME", "HOME"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvGuard::set("XDG_DATA_HOME", c.xdg);
    EnvGuard::set("HOME", c.home);
    EXPECT_EQ(Preferences::defaultFolder(), c.expected);
  }
}

}  // namespace
