// The cityrun command line: flags, usage errors, and each mode run in process against the runner's
// test scenes.

#include "app/lib/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

namespace fs = std::filesystem;
using cli::Mode;

// Feeds argument lists to cli::parseArgs, comparing the filled Options or the error text, and to
// cli::run, comparing the exit code and what was written to the two streams. The run helper passes
// no front end, so tests that need a window build a cli::FrontEnd from lambdas and call cli::run
// themselves. Whether there is a display is judged from environment variables, which the whole
// process shares, so those tests clear or set them before the run. Scripts and scenes come from
// the playtest folder or are written to a temporary folder first.
const fs::path kPlaytests = CITYRUN_PLAYTEST_DIR;
// Built from kPlaytests, so it must stay below it: globals in one source file are initialised in
// the order they are declared. It is a string because it goes straight into argument lists.
const std::string kScenes = (kPlaytests / "scenes").string();

// What one in-process run left behind: its exit code and the full text of its two streams, kept
// apart so that a test can tell which one a message went to.
struct Outcome {
  int code;
  std::string out, err;
  // Splits out at newlines. A final newline adds no empty entry, so "a\nb\n" gives two lines and
  // an empty text gives none.
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

// Leaves out cli::run's last argument, the front end, so modes that need a window fail here by
// design. Tests with a front end call cli::run directly.
Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = cli::run(args, out, err);
  return {code, out.str(), err.str()};
}

// Replaces a file that is already there. The stream is a temporary, so the file is flushed and
// closed when the statement ends and the next line can read it. The folder must exist.
void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// One Options goes through the successive parses, so a setting from an earlier call must not upset
// a later one: 120 frames are set in the second parse, and the script parse after it must still
// succeed although --frames is refused with a script.
TEST(CommandLine, ParsesModesAndSettings) {
  cli::Options o;
  std::string error;
  ASSERT_TRUE(cli::parseArgs({}, o, error)) << error;
  EXPECT_EQ(o.mode, Mode::Headless) << "headless is the default while there is no window";
  EXPECT_EQ(o.dt, 1.0 / 60.0);
  EXPECT_EQ(o.scenes, cli::defaultSceneFolder());
  EXPECT_FALSE(o.prefs);
  EXPECT_FALSE(o.frames);

  ASSERT_TRUE(cli::parseArgs({"--headless", "--frames", "120", "--dt", "0.02", "--seed", "7", "--prefs",
                              "/tmp/p", "--scenes", "here"},
                             o, error))
      << error;
  EXPECT_EQ(o.mode, Mode::Headless);
  EXPECT_EQ(o.frames, 120u);
  // An exact comparison: the text "0.02" must be read as the same double the compiler makes of the
  // literal.
  EXPECT_EQ(o.dt, 0.02);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.prefs, fs::path("/tmp/p"));
  EXPECT_EQ(o.scenes, fs::path("here"));

  ASSERT_TRUE(cli::parseArgs({"--script", "a.play"}, o, error));
  EXPECT_EQ(o.mode, Mode::Script);
  EXPECT_EQ(o.script, fs::path("a.play"));
  // --script decides the mode even after --headless, which then only says that the script runs
  // without a window.
  ASSERT_TRUE(cli::parseArgs({"--headless", "--script", "a.play"}, o, error));
  EXPECT_EQ(o.mode, Mode::Script);

  ASSERT_TRUE(cli::parseArgs({"--check"}, o, error));
  EXPECT_EQ(o.mode, Mode::Check);
  EXPECT_TRUE(o.checkScenes.empty());
  // Names after --check are collected up to the next option, so "x" goes to --scenes and not into
  // the list. Parsing doesn't look for the scenes on disk.
  ASSERT_TRUE(cli::parseArgs({"--check", "MainMenu", "Gamplay", "--scenes", "x"}, o, error));
  EXPECT_EQ(o.checkScenes, (std::vector<std::string>{"MainMenu", "Gamplay"}));
  EXPECT_EQ(o.scenes, fs::path("x"));

  // --help wins over another mode instead of clashing with it, unlike --check with --script.
  ASSERT_TRUE(cli::parseArgs({"--check", "--help"}, o, error));
  EXPECT_EQ(o.mode, Mode::Help);
}

TEST(CommandLine, RefusesUsageErrors) {
  // Shared by the table rows below, since the same message answers each mode that draws no window.
  const char* const kNo3d =
      "--no-3d applies to a window: no --headless, --check, --frames, headless --autoplay or headless "
      "--replay";
  const char* const kQuality =
      "--quality applies to a window: no --headless, --check, --frames, headless --autoplay or headless "
      "--replay";
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The range rows sit just outside the limits: 199 and 16385 for --size, 0 and 11 for --level.
  // "inf" and "nan" are there because common number parsers accept them, and the long seed because
  // it doesn't fit in 64 bits. --autoplay or --replay without --window counts as headless, which
  // is why window flags are refused beside them. Times of day are matched by case, so "Night" is
  // an error.
  const Case cases[] = {
      {{"--windowed"}, "unknown option --windowed"},
      {{"--window", "--headless"}, "--window and --headless do not go together"},
      {{"--window", "--script", "a.play"},
       "--window plays the game; a script runs in a window without --headless"},
      {{"--level", "11"}, "--level needs a level from 1 to 10, not \"11\""},
      {{"--level", "0"}, "--level needs a level from 1 to 10, not \"0\""},
      {{"--bench-frames", "0"}, "--bench-frames needs a number of frames from 1 to 1000000, not \"0\""},
      {{"--bench-frames", "10", "--headless"},
       "--bench-frames draws in a window: no --check, --script, --headless or --frames with it"},
      {{"-x"}, "unknown option -x"},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"--script"}, "--script needs a value"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "--frames needs a whole number, not \"-3\""},
      {{"--frames", "2.5"}, "--frames needs a whole number, not \"2.5\""},
      {{"--dt", "0"}, "--dt needs a number of seconds above 0, not \"0\""},
      {{"--dt", "fast"}, "--dt needs a number of seconds above 0, not \"fast\""},
      {{"--dt", "inf"}, "--dt needs a number of seconds above 0, not \"inf\""},
      {{"--seed", "-1"}, "--seed needs a whole number, not \"-1\""},
      {{"--seed", "99999999999999999999999"}, "--seed needs a whole number, not \"99999999999999999999999\""},
      {{"--check", "--script", "a.play"}, "--check and --script do not go together"},
      {{"--script", "a.play", "--frames", "3"},
       "--frames applies to a headless run without --script or --check"},
      {{"--check", "--frames", "3"}, "--frames applies to a headless run without --script or --check"},
      {{"--size", "800"}, "--size needs WIDTHxHEIGHT in pixels, each from 200 to 16384, not \"800\""},
      {{"--size", "199x600"}, "--size needs WIDTHxHEIGHT in pixels, each from 200 to 16384, not \"199x600\""},
      {{"--size", "800x16385"},
       "--size needs WIDTHxHEIGHT in pixels, each from 200 to 16384, not \"800x16385\""},
      {{"--size", "-800x600"},
       "--size needs WIDTHxHEIGHT in pixels, each from 200 to 16384, not \"-800x600\""},
      {{"--size", "800x600x2"},
       "--size needs WIDTHxHEIGHT in pixels, each from 200 to 16384, not \"800x600x2\""},
      {{"--size"}, "--size needs a value"},
      {{"--size", "800x600", "--headless"},
       "--size and --fullscreen apply to a window: no --headless, --check, --frames or headless --autoplay"},
      {{"--fullscreen", "--check"},
       "--size and --fullscreen apply to a window: no --headless, --check, --frames or headless --autoplay"},
      {{"--fullscreen", "--autoplay", "3"},
       "--size and --fullscreen apply to a window: no --headless, --check, --frames or headless --autoplay"},
      {{"--advert-wait", "-1"}, "--advert-wait needs a number of seconds from 0 to 86400, not \"-1\""},
      {{"--advert-wait", "nan"}, "--advert-wait needs a number of seconds from 0 to 86400, not \"nan\""},
      {{"--advert-wait", "5", "--headless"},
       "--settings and --advert-wait apply to the player's window: no --headless, --check, --frames, "
       "--script, "
       "--bench-frames or --autoplay"},
      {{"--settings", "/tmp/s", "--script", "a.play"},
       "--settings and --advert-wait apply to the player's window: no --headless, --check, --frames, "
       "--script, "
       "--bench-frames or --autoplay"},
      {{"--settings", "/tmp/s", "--autoplay", "1"},
       "--settings and --advert-wait apply to the player's window: no --headless, --check, --frames, "
       "--script, "
       "--bench-frames or --autoplay"},
      {{"--time-of-day", "noon"},
       "--time-of-day needs dawn, morning, midday, afternoon, dusk or night, not \"noon\""},
      {{"--time-of-day", "Night"},
       "--time-of-day needs dawn, morning, midday, afternoon, dusk or night, not \"Night\""},
      {{"--time-of-day"}, "--time-of-day needs a value"},
      {{"--time-of-day", "night", "--headless"},
       "--time-of-day applies to a window: no --headless, --check, --frames or headless --autoplay"},
      {{"--time-of-day", "dusk", "--autoplay", "2"},
       "--time-of-day applies to a window: no --headless, --check, --frames or headless --autoplay"},
      {{"--no-3d", "--headless"}, kNo3d},
      {{"--no-3d", "--autoplay", "2"}, kNo3d},
      {{"--no-3d", "--replay", "run.replay"}, kNo3d},
      {{"--no-3d", "--check"}, kNo3d},
      {{"--quality", "7"}, "--quality needs a step from 0 to 6, not \"7\""},
      {{"--quality", "-1"}, "--quality needs a step from 0 to 6, not \"-1\""},
      {{"--quality", "best"}, "--quality needs a step from 0 to 6, not \"best\""},
      {{"--quality"}, "--quality needs a value"},
      {{"--quality", "6", "--headless"}, kQuality},
      {{"--quality", "6", "--autoplay", "8"}, kQuality},
      {{"--quality", "0", "--replay", "run.replay"}, kQuality},
  };
  // Each row is tried twice: through the parser alone for the bare message, then through a whole
  // run for the exit code and the printed form.
  for (const Case& c : cases) {
    cli::Options o;
    std::string error;
    EXPECT_FALSE(cli::parseArgs(c.args, o, error)) << c.error;
    EXPECT_EQ(error, c.error);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.code, cli::kUsageError) << c.error;
    // The whole error stream is compared: prefix, message, newline, then the usage text. As no
    // front end is passed, the rows with --window also show that usage errors are found before the
    // front end is looked for.
    EXPECT_EQ(r.err, std::string("cityrun: ") + c.error + "\n" + cli::usage());
  }
}

// These arguments are valid, so the failure is an ordinary one: exit code 1 and a single line,
// without the usage text that follows a usage error.
TEST(CommandLine, WindowModesNeedAWindowFrontEnd) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--window"},
        std::vector<std::string>{"--bench-frames", "5", "--level", "3"}}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_EQ(r.err, "cityrun: this build has no window front end\n") << args[0];
  }
}

/// For as long as it lives, no variable tells of a display except SDL_VIDEODRIVER when `driver` is
/// given; then they are put back as they were.
class DisplayVariables {
 public:
  // Clears the three variables whatever the driver is, so the machine's own display can't
  // influence a test. With a driver given, SDL_VIDEODRIVER is set after the loop, or the loop
  // would clear it again.
  explicit DisplayVariables(const char* driver = nullptr) {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      // Copied before the variable is unset, because getenv's pointer may not outlive that. The
      // optional keeps a variable that was absent apart from one set to an empty text.
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    if (driver) setenv("SDL_VIDEODRIVER", driver, 1);
  }
  // Unsets first, so a variable that was absent before is absent again and not left with the
  // test's driver.
  ~DisplayVariables() {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      unsetenv(kNames[i]);
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
    }
  }
  // A copy would write the saved values back a second time when it is destroyed, undoing what was
  // set in between.
  DisplayVariables(const DisplayVariables&) = delete;
  DisplayVariables& operator=(const DisplayVariables&) = delete;

 private:
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  // Parallel to kNames: entry i holds the former value of name i, so both loops must go through
  // the names in the same order.
  std::vector<std::optional<std::string>> saved_;
};

/// A window front end that only notes what it was asked.
struct FakeWindow {
  // The callbacks hold a pointer to this object, so it must outlive the front end it returns and
  // stay where it is. The other callbacks are left unset.
  cli::FrontEnd frontEnd() {
    cli::FrontEnd f;
    f.configure = [this](const cli::WindowRequest& r) { request = r; };
    f.play = [this](Engine&, replay::Recorder*) {
      ++plays;
      // Becomes the exit code of the run, which the test below expects to be 0.
      return 0;
    };
    return f;
  }
  // Empty until configure is called, so a test can tell a request with default values from no
  // request.
  std::optional<cli::WindowRequest> request;
  int plays = 0;
};

// The first half looks at what the parser puts into windowRequest; the second half checks that a
// run passes it to the front end's configure and then plays once.
TEST(CommandLine, WindowFlagsReachTheWindowFrontEnd) {
  cli::Options o;
  std::string error;
  ASSERT_TRUE(cli::parseArgs(
      {"--window", "--size", "800x600", "--fullscreen", "--settings", "/tmp/s", "--advert-wait", "12.5"}, o,
      error))
      << error;
  EXPECT_EQ(o.mode, Mode::Window);
  EXPECT_EQ(o.windowRequest.size, (WindowSize{800, 600}));
  EXPECT_TRUE(o.windowRequest.fullscreen);
  EXPECT_EQ(o.windowRequest.settings, fs::path("/tmp/s"));
  EXPECT_EQ(o.windowRequest.advertWait, 12.5);
  // Both ends of the allowed range in one size, 16384 and 200; the usage error table holds the
  // values one step beyond them. A script without --headless has a window, so --size is accepted.
  ASSERT_TRUE(cli::parseArgs({"--script", "a.play", "--size", "16384x200"}, o, error)) << error;
  EXPECT_EQ(o.windowRequest.size, (WindowSize{16384, 200}));
  ASSERT_TRUE(cli::parseArgs({"--bench-frames", "3", "--size", "1920x1080"}, o, error)) << error;
  EXPECT_FALSE(o.windowRequest.timeOfDay);
  for (const char* time : {"dawn", "morning", "midday", "afternoon", "dusk", "night"}) {
    ASSERT_TRUE(cli::parseArgs({"--bench-frames", "3", "--time-of-day", time}, o, error)) << error;
    EXPECT_EQ(o.windowRequest.timeOfDay, time);
  }
  ASSERT_TRUE(cli::parseArgs({"--script", "a.play", "--time-of-day", "night"}, o, error)) << error;
  ASSERT_TRUE(cli::parseArgs({"--window", "--autoplay", "1", "--time-of-day", "night"}, o, error)) << error;
  EXPECT_TRUE(o.windowRequest.drawWorld);
  // The last list names no mode and is still accepted: with a front end and a display such a run
  // opens a window, as the end of this test shows.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--window", "--autoplay", "3", "--no-3d"},
        std::vector<std::string>{"--script", "a.play", "--no-3d"},
        std::vector<std::string>{"--window", "--replay", "run.replay", "--no-3d"},
        std::vector<std::string>{"--no-3d"}}) {
    ASSERT_TRUE(cli::parseArgs(args, o, error)) << error;
    EXPECT_FALSE(o.windowRequest.drawWorld) << args[0];
  }
  EXPECT_FALSE(o.windowRequest.quality);
  ASSERT_TRUE(cli::parseArgs({"--window", "--autoplay", "8", "--quality", "6"}, o, error)) << error;
  EXPECT_EQ(o.windowRequest.quality, 6);
  ASSERT_TRUE(cli::parseArgs({"--bench-frames", "3", "--quality", "0"}, o, error)) << error;
  // Step 0 is a real choice, so it has to be told from no choice; that is what the empty optional
  // checked above stands for.
  EXPECT_EQ(o.windowRequest.quality, 0);

  TempFolder dir;
  FakeWindow window;
  const cli::FrontEnd f = window.frontEnd();
  const DisplayVariables display("offscreen");  // a display, as far as the command line can tell
  std::ostringstream out, err;
  // No --window is given. A front end together with a display is enough to make the game play in a
  // window instead of headless.
  EXPECT_EQ(
      cli::run({"--size", "640x480", "--scenes", kScenes, "--prefs", dir.path().string()}, out, err, &f), 0)
      << err.str();
  EXPECT_EQ(window.plays, 1);
  ASSERT_TRUE(window.request);
  EXPECT_EQ(window.request->size, (WindowSize{640, 480}));
  EXPECT_FALSE(window.request->fullscreen);
}

// Asking for the window and naming no mode end the same way: a missing display is reported and the
// game does not quietly fall back to a headless run.
TEST(CommandLine, WithNoDisplayTheGameSaysSoInOneLineAndExitsOne) {
  TempFolder dir;
  FakeWindow window;
  const cli::FrontEnd f = window.frontEnd();
  const DisplayVariables none;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--window"}}) {
    // A copy, since the list in the loop is const and the scene and preference folders have to be
    // added to it.
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--scenes", kScenes, "--prefs", dir.path().string()});
    std::ostringstream out, err;
    EXPECT_EQ(cli::run(all, out, err, &f), 1);
    EXPECT_EQ(err.str(), "cityrun: no display to open a window on; --headless runs the game without one\n");
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_EQ(window.plays, 0);
  // The display variables are still cleared here, because the guard lives until the test ends.
  std::ostringstream out, err;
  EXPECT_EQ(cli::run({"--headless", "--frames", "2", "--scenes", kScenes, "--prefs", dir.path().string()},
                     out, err, &f),
            0)
      << "asked for by name, a headless run needs no display";
}

// Walks through the conditions in the order the runner checks them: front end, then display, then
// the hand-over.
TEST(CommandLine, TheWindowAutopilotNeedsAFrontEndAndADisplayAndHandsTheRunToIt) {
  // The display is what the environment says; each case sets it and the original comes back.
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    unsetenv(name);
  }
  // Stays empty until the front end is called, so it shows both whether the run was handed over
  // and with which options.
  std::optional<autopilot::Options> given;
  cli::FrontEnd frontEnd;
  frontEnd.autoplay = [&](Engine&, const autopilot::Options& options, std::ostream& out) {
    given = options;
    out << "played\n";
    // A code unlike the 0, 1 and 2 seen from the runner elsewhere in these tests, so finding it in
    // the result shows that it came from the front end.
    return 7;
  };
  const std::vector<std::string> args{"--window", "--autoplay", "3", "--scenes", kScenes};
  auto runWith = [&](const cli::FrontEnd* f) {
    std::ostringstream out, err;
    const int code = cli::run(args, out, err, f);
    return Outcome{code, out.str(), err.str()};
  };

  // The front end and the display are both missing at this point, and the message names the front
  // end: that check comes first.
  Outcome r = runWith(nullptr);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "cityrun: this build has no window front end\n");
  r = runWith(&frontEnd);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "cityrun: no display here for --window\n");
  EXPECT_FALSE(given) << "nothing is played without a display";

  // SDL_VIDEODRIVER alone counts as a display; DISPLAY and WAYLAND_DISPLAY are still unset.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  r = runWith(&frontEnd);
  EXPECT_EQ(r.code, 7) << "the window's own exit code";
  EXPECT_EQ(r.out, "played\n");
  ASSERT_TRUE(given);
  EXPECT_EQ(given->level, 3);
  EXPECT_FALSE(given->lose);

  // Variables that were absent are unset again, which matters for SDL_VIDEODRIVER because the test
  // has set it.
  for (const Saved& s : saved) {
    if (s.value)
      setenv(s.name.c_str(), s.value->c_str(), 1);
    else
      unsetenv(s.name.c_str());
  }
}

TEST(CommandLine, TheHeadlessAutopilotIsHandedToTheFrontEndsWatchedRunWhenThereIsOne) {
  // The front end's run checks the view, which needs the window's camera choice; without a front end
  // the run is the plain one. Either way no display is needed.
  const DisplayVariables none;
  std::optional<autopilot::Options> given;
  cli::FrontEnd frontEnd;
  frontEnd.headlessAutoplay = [&](Engine&, const autopilot::Options& options, std::ostream& out) {
    given = options;
    out << "watched\n";
    return 5;
  };
  std::ostringstream out, err;
  // The callback's 5 must come back as the exit code, and --lose must arrive in the options next
  // to the level. The window autopilot test covers the opposite case, where lose stays false.
  EXPECT_EQ(cli::run({"--headless", "--autoplay", "4", "--lose", "--scenes", kScenes}, out, err, &frontEnd),
            5)
      << err.str();
  EXPECT_EQ(out.str(), "watched\n");
  ASSERT_TRUE(given);
  EXPECT_EQ(given->level, 4);
  EXPECT_TRUE(given->lose);
}

TEST(CommandLine, HelpPrintsUsageAndSucceeds) {
  const Outcome r = run({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, cli::usage());
  // The comparison above would also hold for an empty usage text; this makes sure that there is
  // some.
  EXPECT_NE(r.out.find("--script FILE"), std::string::npos);
}

TEST(CommandLine, AFailingScriptReportsEachFailureAndExitsOne) {
  const std::string file = (kPlaytests / "broken" / "failing.play").string();
  const Outcome r = run({"--headless", "--script", file, "--scenes", kScenes});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lines(),
            (std::vector<std::string>{
                file + ":3: expect text @Canvas/Title \"Goodbye\": expected \"Goodbye\", found \"Hello "
                       "\\\"city\\\"\"",
                file + ":4: expect on @Nowhere: expected an object, found no object \"Nowhere\" in "
                       "scene \"Start\"",
                file + ":5: expect state @Door \"Open\" Base: expected \"Open\", found layer 0 "
                       "(\"Base\") playing \"Closed\"",
                file + ":6: press @Canvas/Panel/Close: \"Canvas/Panel/Close\" is hidden (parent "
                       "\"Canvas/Panel\" is off): the player cannot reach it",
                file + ":7: expect value TrafficSystem.budget 13: expected 13, found 12",
                file + ":8: load Missing: scene \"Missing\" did not load: cannot load scene "
                       "\"Missing\": it is not in the build",
                "2 passed, 6 failed",
            }));
}

// A script that can't be parsed exits with 2, where failed expectations exit with 1. The report
// goes to the error stream and starts with the file and line, without the "cityrun: " prefix.
TEST(CommandLine, AMalformedScriptExitsTwoWithItsLineNumber) {
  const std::string file = (kPlaytests / "broken" / "malformed.play").string();
  const Outcome r = run({"--script", file, "--scenes", kScenes});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, file + ":3: malformed line: \"ten\" is not a whole number (usage: frames N)\n");
}

TEST(CommandLine, AScriptThatCannotBeReadIsAUsageError) {
  const Outcome r = run({"--script", "/nonexistent/x.play", "--scenes", kScenes});
  EXPECT_EQ(r.code, 2);
  // Looks for a part of the message only; the test below compares the full text with its reason.
  EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

TEST(CommandLine, AScriptMustBeARegularFileWithinTheSizeLimit) {
  TempFolder dir;
  const fs::path large = dir.path() / "large.play";
  // One byte over the limit. The content is a single comment line, so size is the only thing that
  // can be wrong with it.
  write(large, std::string(cli::kMaxScriptBytes + 1, '#'));
  // Each path is paired with the reason expected in brackets or words after the colon. /dev/null
  // can be opened and read, so it shows that the kind of file is checked and not just whether it
  // opens.
  const struct {
    std::string file, why;
  } cases[] = {
      {dir.path().string(), "it is not a regular file"},
      {"/dev/null", "it is not a regular file"},
      {large.string(), "it is larger than " + std::to_string(cli::kMaxScriptBytes) + " bytes"},
      {(dir.path() / "none.play").string(), "it cannot be read (No such file or directory)"},
  };
  for (const auto& c : cases) {
    const Outcome r = run({"--headless", "--script", c.file, "--scenes", kScenes});
    EXPECT_EQ(r.code, 2) << c.file;
    EXPECT_EQ(r.out, "") << c.file;
    // The message ends the output: the usage text is not printed, although the exit code is 2.
    EXPECT_EQ(r.err, "cityrun: cannot read the script \"" + c.file + "\": " + c.why + "\n");
  }
  // A script of exactly the limit runs.
  std::string atLimit = "expect scene Start\n";
  // The first line takes 19 bytes and the closing newline one more, so the filler is the limit
  // less 20 and the file comes to the limit exactly.
  atLimit += std::string(cli::kMaxScriptBytes - atLimit.size() - 1, '#') + "\n";
  write(large, atLimit);
  // Guards the arithmetic above; with a smaller file the run below would prove nothing about the
  // limit.
  ASSERT_EQ(fs::file_size(large), cli::kMaxScriptBytes);
  const Outcome ok = run({"--headless", "--script", large.string(), "--scenes", kScenes});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "1 passed, 0 failed\n");
}

TEST(CommandLine, AByteOrderMarkBeforeTheFirstLineOfAScriptIsSkipped) {
  TempFolder dir;
  // The literal is split after the mark because a hex escape takes in as many hex digits as
  // follow, and the "e" of "expect" is one.
  write(dir.path() / "bom.play",
        "\xEF\xBB\xBF"
        "expect scene Start\nexpect scene Start\n");
  const Outcome r = run({"--headless", "--script", (dir.path() / "bom.play").string(), "--scenes", kScenes});
  EXPECT_EQ(r.code, 0) << r.err;
  // Both lines count, so the mark didn't cost the first one.
  EXPECT_EQ(r.out, "2 passed, 0 failed\n");
  // Only at the start: elsewhere the same bytes are part of a word.
  write(dir.path() / "inner.play",
        "expect scene Start\n\xEF\xBB\xBF"
        "expect scene Start\n");
  EXPECT_EQ(run({"--headless", "--script", (dir.path() / "inner.play").string(), "--scenes", kScenes}).code,
            2);
}

// x.json lies next to the scene folder and is a readable scene, so both names would lead to a real
// file if they were simply joined to the folder. The refusal must therefore come from the name
// itself.
TEST(CommandLine, CheckReadsOnlySceneNamesInsideTheSceneFolder) {
  TempFolder dir;
  const fs::path scenes = dir.path() / "scenes";
  fs::create_directories(scenes);
  write(dir.path() / "x.json", R"({ "objects": [ { "name": "Outside" } ] })");
  write(scenes / "build.json", R"({ "scenes": ["In"] })");
  write(scenes / "In.json", R"({ "objects": [ { "name": "Inside" } ] })");
  // The second name is an absolute path, which replaces the folder when the two are joined with
  // the path operator.
  for (const std::string& name : {std::string("../x"), (dir.path() / "x").string()}) {
    const Outcome r = run({"--check", name, "--scenes", scenes.string()});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(r.out, name + ": \"" + name + "\" is not a scene name: a plain file name inside scenes/\n");
  }
  EXPECT_EQ(run({"--check", "In", "--scenes", scenes.string()}).code, 0);
}

TEST(CommandLine, CheckPrintsEachProblemOnOneLineWhateverTheNamesHold) {
  TempFolder dir;
  // In the raw string \n reaches the JSON reader as an escape, so the object's name holds a real
  // line break, and the text after it imitates the start of another report line.
  write(dir.path() / "Odd.json", R"({ "objects": [ { "name": "A\nOdd: forged", "components": [
    { "type": "Animator", "layers": [ { "name": "Base", "states": ["Idle"] } ] }, { "type": "Punch" } ] } ] })");
  const Outcome r = run({"--check", "Odd", "--scenes", dir.path().string()});
  EXPECT_EQ(r.code, 1);
  // Needed before the loop, which would pass without checking anything if there were no lines.
  ASSERT_FALSE(r.lines().empty());
  // rfind with position 0 tests for a prefix. The line break must be printed as a backslash and an
  // n; printed raw, it would yield a line that starts with "Odd: A" and stops there.
  for (const std::string& l : r.lines()) EXPECT_EQ(l.rfind("Odd: A\\nOdd: forged: ", 0), 0u) << l;
}

TEST(CommandLine, ScriptsStartWithEmptyPreferencesUnlessAFolderIsGiven) {
  TempFolder dir;
  const fs::path store = dir.path() / "store";
  // One script stores a value and the other expects to find it, so the pair shows whether
  // preferences pass from one run to the next.
  write(dir.path() / "save.play", "set pref Coins 9\nframes 1\n");
  write(dir.path() / "read.play", "expect pref Coins 9\n");
  const std::string save = (dir.path() / "save.play").string(), read = (dir.path() / "read.play").string();

  EXPECT_EQ(run({"--script", save, "--scenes", kScenes, "--prefs", store.string()}).code, 0);
  EXPECT_TRUE(fs::exists(store / "prefs.json")) << "the given folder is made and kept";
  EXPECT_EQ(run({"--script", read, "--scenes", kScenes, "--prefs", store.string()}).code, 0);

  // Without --prefs the same pair must fail: the second run starts empty, even right after one
  // that stored the value.
  EXPECT_EQ(run({"--script", save, "--scenes", kScenes}).code, 0);
  const Outcome fresh = run({"--script", read, "--scenes", kScenes});
  EXPECT_EQ(fresh.code, 1);
  EXPECT_NE(fresh.out.find("found no value stored under \"Coins\""), std::string::npos) << fresh.out;
}

TEST(CommandLine, HeadlessRunsTheGivenNumberOfFrames) {
  TempFolder dir;
  EXPECT_EQ(run({"--headless", "--frames", "30", "--scenes", kScenes, "--prefs", dir.path().string()}).code,
            0);
  // The folder doesn't exist, so there is no list of scenes to start from, and the run fails with
  // 1 and not as a usage error.
  EXPECT_EQ(run({"--headless", "--frames", "1", "--scenes", (dir.path() / "none").string(), "--prefs",
                 dir.path().string()})
                .code,
            1)
      << "no build list";
}

// Covers --check without names, which goes through the scenes in build.json, and with names, which
// need not be listed there: Gap and Missing are not.
TEST(CommandLine, CheckListsWhatScenesLeaveOutAndExitsOneWhenAnything) {
  const Outcome complete = run({"--check", "--scenes", kScenes});
  EXPECT_EQ(complete.code, 0) << complete.out;
  EXPECT_EQ(complete.out, "");

  TempFolder dir;
  write(dir.path() / "build.json", R"({ "scenes": ["Good", "Bad"] })");
  write(dir.path() / "Good.json", R"({ "objects": [ { "name": "A" } ] })");
  write(dir.path() / "Bad.json",
        R"({ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })");
  // Reports show the scene folder by its last part only, not by the full path given to --scenes.
  const std::string folder = dir.path().filename().string();
  const Outcome all = run({"--check", "--scenes", dir.path().string()});
  EXPECT_EQ(all.code, 1);
  // Exactly one line: Good adds nothing to the output, and Bad has a single problem, its unknown
  // component type.
  ASSERT_EQ(all.lines().size(), 1u) << all.out;
  EXPECT_EQ(all.lines()[0].rfind("Bad: " + folder + "/Bad.json: A", 0), 0u) << all.out;
  EXPECT_NE(all.lines()[0].find("Nope"), std::string::npos) << all.out;

  // A hit-reacting character whose scream is unset and whose animator lacks the states it plays.
  write(dir.path() / "Gap.json", R"({ "objects": [ { "name": "Guy", "components": [
    { "type": "Animator", "layers": [ { "name": "Base", "states": ["Dancing"] } ] }, { "type": "Punch" } ] } ] })");
  const Outcome gap = run({"--check", "Gap", "--scenes", dir.path().string()});
  EXPECT_EQ(gap.code, 1);
  const auto gapLines = gap.lines();
  // A lower bound, so that further gaps found in the same character don't break the test. The
  // three that matter are looked for by name below.
  EXPECT_GE(gapLines.size(), 3u) << gap.out;  // the scream, "Standingreact" and "man_listen"
  for (const std::string& l : gapLines) EXPECT_EQ(l.rfind("Gap: ", 0), 0u) << l;
  EXPECT_NE(gap.out.find("Punch.scream"), std::string::npos) << gap.out;
  EXPECT_NE(gap.out.find("Standingreact"), std::string::npos) << gap.out;
  EXPECT_NE(gap.out.find("man_listen"), std::string::npos) << gap.out;
  EXPECT_EQ(gap.out.find("\"Dancing\""), std::string::npos) << "the animator has Dancing: " << gap.out;

  // A scene that can't be read is one more problem in the list, printed to the normal output with
  // exit code 1. Good is checked in the same run and stays silent.
  const Outcome named = run({"--check", "Good", "Missing", "--scenes", dir.path().string()});
  EXPECT_EQ(named.code, 1);
  EXPECT_EQ(named.out, "Missing: " + folder + "/Missing.json: cannot read the file\n");
  EXPECT_EQ(run({"--check", "Good", "--scenes", dir.path().string()}).code, 0);
}

}  // namespace
}  // namespace cr::testing
