// The window's settings file (size, full screen, advert load times): what is read back, what is
// ignored, how it is written; and where a window opens on a display.

#include "app/lib/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file through its stream buffer, so newlines and spaces come back exactly as
// stored. A file that cannot be opened gives an empty string, not an error.
std::string contents(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller reads it. Text already in the file is replaced.
void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(WindowSettingsFile, WrittenSettingsReadBackAndNothingElseIsLeftInTheFolder) {
  TempFolder dir;
  const fs::path folder = dir.path() / "made" / "here";  // folders are made as needed
  WindowSettings s;
  s.size = WindowSize{1024, 640};
  s.fullscreen = true;
  // Differs from the default of 60 and has a fraction, so a field that was dropped or rounded
  // would fail the comparison below.
  s.interstitialLoadSeconds = 12.5;
  s.rewardedLoadSeconds = 0;
  std::string error;
  ASSERT_TRUE(writeWindowSettings(folder, s, error)) << error;
  // Starts non-empty so that the check below proves a successful read clears it.
  std::string problem = "unset";
  EXPECT_EQ(readWindowSettings(folder, problem), s);
  EXPECT_EQ(problem, "");

  // With no size set, the second write must also drop the first one's width and height; if they
  // lingered, the settings read back would differ from `s`.
  s.size.reset();
  s.fullscreen = false;
  ASSERT_TRUE(writeWindowSettings(folder, s, error)) << error;
  EXPECT_EQ(readWindowSettings(folder, problem), s) << "written again over the first";
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "window.json");
  }
  EXPECT_EQ(files, 1u) << "no temporary file left behind";
}

TEST(WindowSettingsFile, NoFileGivesTheDefaultsSilently) {
  TempFolder dir;
  std::string problem;
  // The folder itself is missing here, not just the file in it.
  EXPECT_EQ(readWindowSettings(dir.path() / "absent", problem), WindowSettings{});
  EXPECT_EQ(problem, "");
  const WindowSettings defaults;
  EXPECT_FALSE(defaults.size);
  EXPECT_FALSE(defaults.fullscreen);
  EXPECT_EQ(defaults.interstitialLoadSeconds, 60);
}

TEST(WindowSettingsFile, ABadFileIsIgnoredWithOneLineSayingWhy) {
  struct Case {
    const char* what;
    std::string text;
    const char* said;
  };
  // Each text breaks one rule. 4294968296 is 2^32 + 1000, so narrowing it to 32 bits before the
  // range check would turn it into an acceptable 1000. In the last case the padding alone is as
  // long as the limit, and the JSON around it adds 11 bytes, which takes the file over.
  const Case cases[] = {
      {"not JSON", "{\"width\": 8", "is not valid JSON"},
      {"not an object", "[1280, 720]", "not a JSON object"},
      {"one side", "{\"width\": 1280}", "only one of width and height"},
      {"too small", "{\"width\": 1, \"height\": 1}", "width and height must be whole numbers from 200"},
      {"too large", "{\"width\": 20000, \"height\": 720}", "width and height must be"},
      {"past int's range", "{\"width\": 4294968296, \"height\": 720}", "width and height must be"},
      {"fractional", "{\"width\": 1280.5, \"height\": 720}", "width and height must be"},
      {"a string", "{\"width\": \"1280\", \"height\": 720}", "width and height must be"},
      {"fullscreen", "{\"fullscreen\": 1}", "fullscreen must be true or false"},
      {"negative wait", "{\"interstitialLoadSeconds\": -1}", "interstitialLoadSeconds must be"},
      {"endless wait", "{\"rewardedLoadSeconds\": 1e300}", "rewardedLoadSeconds must be"},
      {"huge", "{\"pad\": \"" + std::string(WindowSettings::kMaxFileBytes, 'x') + "\"}",
       "is larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    write(dir.path() / "window.json", c.text);
    std::string problem;
    // One bad value discards the whole file: the result equals the defaults in every field.
    EXPECT_EQ(readWindowSettings(dir.path(), problem), WindowSettings{});
    EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    EXPECT_NE(problem.find((dir.path() / "window.json").string()), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line";
  }

  TempFolder dir;
  fs::create_directory(dir.path() / "window.json");
  std::string problem;
  EXPECT_EQ(readWindowSettings(dir.path(), problem), WindowSettings{});
  EXPECT_NE(problem.find("is not a regular file"), std::string::npos) << problem;
  // The name must be free again, since mkfifo fails on an existing path.
  fs::remove(dir.path() / "window.json");
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  ASSERT_EQ(::mkfifo((dir.path() / "window.json").c_str(), 0600), 0);
  EXPECT_EQ(readWindowSettings(dir.path(), problem), WindowSettings{}) << "a FIFO does not hang the start";
  EXPECT_NE(problem.find("is not a regular file"), std::string::npos) << problem;
}

TEST(WindowSettingsFile, ASymbolicLinkIsNeitherReadNorWrittenThrough) {
  TempFolder dir;
  const fs::path target = dir.path() / "elsewhere.json";
  // Valid settings that differ from the defaults, so a reader that followed the link would be
  // caught by the comparison.
  write(target, "{\"width\": 900, \"height\": 700}");
  fs::create_symlink(target, dir.path() / "window.json");
  std::string problem;
  EXPECT_EQ(readWindowSettings(dir.path(), problem), WindowSettings{});
  EXPECT_NE(problem.find("is a symbolic link"), std::string::npos) << problem;

  WindowSettings s;
  s.size = WindowSize{800, 600};
  std::string error;
  // Writing succeeds by putting a regular file in the link's place, as the three checks below
  // establish.
  ASSERT_TRUE(writeWindowSettings(dir.path(), s, error)) << error;
  EXPECT_EQ(contents(target), "{\"width\": 900, \"height\": 700}") << "the link's target is untouched";
  EXPECT_FALSE(fs::is_symlink(dir.path() / "window.json"));
  EXPECT_EQ(readWindowSettings(dir.path(), problem).size, s.size);
}

TEST(WindowSettingsFile, AFolderThatCannotBeMadeIsAnError) {
  TempFolder dir;
  // A regular file stands where a parent folder is needed, so creating the folder fails whatever
  // the user's permissions.
  write(dir.path() / "file", "");
  std::string error;
  EXPECT_FALSE(writeWindowSettings(dir.path() / "file" / "settings", WindowSettings{}, error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(WindowSettingsFile, DefaultFolderFollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer getenv returned. The optional keeps a
  // variable that was unset apart from one set to an empty string.
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(defaultSettingsFolder(), fs::path("/somewhere/config/cityrun"));
  setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored, as the convention says
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(defaultSettingsFolder(), fs::path(home) / ".config" / "cityrun");
  }
  // The environment is shared by the whole process, so later tests must find it as it was.
  if (old)
    setenv("XDG_CONFIG_HOME", old->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(WindowSize, ParsesWidthByHeightWithinTheLimits) {
  struct Case {
    const char* text;
    std::optional<WindowSize> size;
  };
  // Both limits are inclusive: 200 and 16384 pass, 199 and 16385 do not. The 99999999999 case does
  // not fit in a 32-bit int.
  const Case cases[] = {
      {"1280x720", WindowSize{1280, 720}},
      {"200x200", WindowSize{200, 200}},
      {"16384x16384", WindowSize{16384, 16384}},
      {"199x600", std::nullopt},
      {"800x16385", std::nullopt},
      {"800", std::nullopt},
      {"x600", std::nullopt},
      {"800x", std::nullopt},
      {"+800x600", std::nullopt},
      {"800X600", std::nullopt},
      {"800x600 ", std::nullopt},
      {"99999999999x600", std::nullopt},
  };
  for (const Case& c : cases) {
    // 7x7 is below the minimum, so no successful parse yields it; finding it afterwards shows that
    // a rejected text leaves the output untouched.
    WindowSize out{7, 7};
    EXPECT_EQ(parseWindowSize(c.text, out), c.size.has_value()) << c.text;
    EXPECT_EQ(out, c.size.value_or(WindowSize{7, 7})) << c.text;
  }
}

TEST(WindowPlacement, AWindowIsShrunkToFitTheUsableAreaAndCentredInIt) {
  struct Case {
    const char* what;
    WindowSize wanted;
    DisplayRect usable;
    DisplayRect placed;
  };
  // A side is cut to the usable length less 32 at both ends, then centred: 800 - 64 = 736, placed
  // at (800 - 736) / 2 = 32. On the second display only the width shrinks, as 996 - 64 = 932
  // leaves room for 720, and y is 28 + (996 - 720) / 2 = 166. On the tiny display 40 - 64 is
  // negative, so the side becomes 1, at (40 - 1) / 2 = 19 in whole numbers.
  const Case cases[] = {
      {"fits", {1280, 720}, {0, 0, 1920, 1080}, {320, 180, 1280, 720}},
      {"small screen", {1280, 720}, {0, 0, 800, 600}, {32, 32, 736, 536}},
      {"exactly the screen", {1280, 720}, {0, 0, 1280, 720}, {32, 32, 1216, 656}},
      {"second display under a top panel",
       {1280, 720},
       {1920, 28, 1280, 996},
       {1920 + 32, 28 + 138, 1216, 720}},
      {"tiny display", {1280, 720}, {0, 0, 40, 30}, {19, 14, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(placeWindow(c.wanted, c.usable, 32), c.placed) << c.what;
}

}  // namespace
}  // namespace cr::testing
