// The player's window on a small screen: run under Xvfb with an 800x600 screen (see app/CMakeLists.txt).
// Starts `cityrun` as a player would, finds its window on the X server, checks where it opened, ends
// it with SIGTERM (the window's quit) and reads back what it remembered in window.json. Also checks
// that with no display the game says so in one line and ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr const char* kTitle = "City Run";

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A folder of its own for each run's preferences, settings and output.
class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("cityrun-screen-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(path_ / "prefs");
    fs::create_directories(path_ / "settings");
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path settingsFile() const { return path_ / "settings" / "window.json"; }

 private:
  fs::path path_;
};

/// `cityrun` started in the background with `args`, its output in `out`; `env` names variables to
/// remove from its environment.
pid_t launch(std::vector<std::string> args, const fs::path& out, const std::vector<std::string>& unset = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& name : unset) unsetenv(name.c_str());
  FILE* f = std::freopen(out.c_str(), "w", stdout);
  if (f) dup2(fileno(stdout), STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(CITYRUN_BINARY)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(CITYRUN_BINARY, argv.data());
  _exit(127);
}

/// Waits up to `seconds` for `pid` to end; its exit code, or nullopt (it is then killed).
std::optional<int> finish(pid_t pid, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (Clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return std::nullopt;
}

/// One connection to the X server for the whole run: were it closed between tests, the server would
/// reset once its last client left and refuse the next connection while it does.
Display* xServer() {
  static Display* const display = XOpenDisplay(nullptr);
  return display;
}

class PlayerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    display = xServer();
    ASSERT_NE(display, nullptr) << "run under xvfb-run -s \"-screen 0 800x600x24\"";
    const Screen* screen = DefaultScreenOfDisplay(display);
    ASSERT_EQ(WidthOfScreen(screen), kScreenWidth);
    ASSERT_EQ(HeightOfScreen(screen), kScreenHeight);
  }

  /// The viewable window with the game's title, searched from `under` down.
  std::optional<Window> findGame(Window under) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
      const bool ours = std::string(name) == kTitle;
      XFree(name);
      XWindowAttributes a;
      if (ours && XGetWindowAttributes(display, under, &a) && a.map_state == IsViewable) return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &n)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < n && !found; ++i) found = findGame(children[i]);
    if (children) XFree(children);
    return found;
  }

  /// Where the game's window is on the screen once it is shown, within `seconds`.
  std::optional<Rect> gameWindow(double seconds = 30) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      XSync(display, False);
      if (const std::optional<Window> w = findGame(DefaultRootWindow(display))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its first frames
        XWindowAttributes a;
        Window child = 0;
        Rect r;
        if (XGetWindowAttributes(display, *w, &a) &&
            XTranslateCoordinates(display, *w, DefaultRootWindow(display), 0, 0, &r.x, &r.y, &child)) {
          r.width = a.width;
          r.height = a.height;
          return r;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  /// Plays in the window with `args` until it shows, then quits it; where it was, and the exit code.
  struct Outcome {
    std::optional<Rect> window;
    std::optional<int> code;
    std::string output;
  };
  Outcome play(const Folder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), {"--window", "--prefs", (folder.path() / "prefs").string(), "--settings",
                               (folder.path() / "settings").string()});
    const fs::path out = folder.path() / "out.txt";
    const pid_t pid = launch(args, out);
    Outcome o;
    o.window = gameWindow();
    kill(pid, SIGTERM);  // what closing the window does: the game leaves and saves its settings
    o.code = finish(pid, 20);
    o.output = read(out);
    return o;
  }

  static nlohmann::json remembered(const Folder& folder) {
    return nlohmann::json::parse(read(folder.settingsFile()), nullptr, false);
  }

  Display* display = nullptr;
};

bool inside(const Rect& r) {
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= kScreenWidth && r.y + r.height <= kScreenHeight;
}

TEST_F(PlayerWindow, OpensInsideASmallScreenCentredAndRemembersTheSizeAskedFor) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* settings;  // window.json before the run; nullptr: none
    Rect expected;         // where it opens
    int rememberedWidth, rememberedHeight;
    const char* said = nullptr;  // a line of the game's output
  };
  const Case cases[] = {
      {"first run: the default size, shrunk to fit", {}, nullptr, {32, 32, 736, 536}, 1280, 720},
      {"a size that fits", {"--size", "640x480"}, nullptr, {80, 60, 640, 480}, 640, 480},
      {"a size too large for the screen", {"--size", "1920x1080"}, nullptr, {32, 32, 736, 536}, 1920, 1080},
      {"the remembered size",
       {},
       R"({"width": 500, "height": 400, "fullscreen": false})",
       {150, 100, 500, 400},
       500,
       400},
      {"a bad settings file",
       {},
       "{\"width\": ",
       {32, 32, 736, 536},
       1280,
       720,
       "is not valid JSON; ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    if (c.settings) std::ofstream(folder.settingsFile()) << c.settings;
    const Outcome o = play(folder, c.args);
    ASSERT_TRUE(o.window) << "no window showed\n" << o.output;
    EXPECT_TRUE(inside(*o.window)) << o.window->x << "," << o.window->y << " " << o.window->width << "x"
                                   << o.window->height;
    EXPECT_EQ(o.window->x, c.expected.x);
    EXPECT_EQ(o.window->y, c.expected.y);
    EXPECT_EQ(o.window->width, c.expected.width);
    EXPECT_EQ(o.window->height, c.expected.height);
    EXPECT_EQ(o.code, 0) << o.output;
    const nlohmann::json saved = remembered(folder);
    ASSERT_TRUE(saved.is_object()) << read(folder.settingsFile());
    EXPECT_EQ(saved.value("width", 0), c.rememberedWidth);
    EXPECT_EQ(saved.value("height", 0), c.rememberedHeight);
    EXPECT_EQ(saved.value("fullscreen", true), false);
    if (c.said) {
      EXPECT_NE(o.output.find(c.said), std::string::npos) << o.output;
    }
  }
}

// Xvfb has no window manager to carry out a full-screen request, so the window keeps its place there;
// what is checked is that the game holds the window full screen (the state it saves on leaving is the
// window's own) and asks for it again on the next run.
TEST_F(PlayerWindow, FullScreenIsRememberedForTheNextRunUnlessASizeIsGiven) {
  struct Step {
    const char* what;
    std::vector<std::string> args;
    bool fullscreen;  // as the window was left
    int width;        // the windowed size remembered
  };
  const Step steps[] = {
      {"asked for", {"--fullscreen", "--size", "640x480"}, true, 640},
      {"remembered", {}, true, 640},
      {"a size given: a window of that size", {"--size", "700x500"}, false, 700},
      {"and that is remembered too", {}, false, 700},
  };
  Folder folder;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const Outcome o = play(folder, step.args);
    ASSERT_TRUE(o.window) << o.output;
    EXPECT_TRUE(inside(*o.window));
    EXPECT_EQ(o.code, 0) << o.output;
    const nlohmann::json saved = remembered(folder);
    EXPECT_EQ(saved.value("fullscreen", !step.fullscreen), step.fullscreen) << saved.dump();
    EXPECT_EQ(saved.value("width", 0), step.width) << saved.dump();
    if (!step.fullscreen) {
      EXPECT_EQ(o.window->width, step.width);
    }
  }
}

TEST(NoDisplay, TheGameSaysSoInOneLineAndEndsWithAFailure) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--window"}}) {
    SCOPED_TRACE(args.empty() ? "no flags" : "--window");
    Folder folder;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--prefs", (folder.path() / "prefs").string()});
    const fs::path out = folder.path() / "out.txt";
    const pid_t pid = launch(all, out, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    const std::optional<int> code = finish(pid, 20);
    ASSERT_TRUE(code) << "still running after 20 s";
    EXPECT_EQ(*code, 1);
    const std::string text = read(out);
    EXPECT_EQ(text, "cityrun: no display to open a window on; --headless runs the game without one\n");
  }
}

}  // namespace
