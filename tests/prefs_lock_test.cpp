// One running game per preferences folder: the folder's lock, and a second cityrun refused on it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/lib/cli.h"
#include "engine/folder_lock.h"
#include "tests/support/child_process.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kScenes = (fs::path(CITYRUN_PLAYTEST_DIR) / "scenes").string();

struct Outcome {
  int code;
  std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = cli::run(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(FolderLock, OneHolderAtATime) {
  TempFolder dir;
  bool busy = true;
  std::string reason;
  auto first = FolderLock::tryAcquire(dir.path(), busy, reason);
  ASSERT_TRUE(first) << reason;
  EXPECT_FALSE(busy);

  EXPECT_FALSE(FolderLock::tryAcquire(dir.path(), busy, reason)) << "held, in this process too";
  EXPECT_TRUE(busy);
  TempFolder other;
  EXPECT_TRUE(FolderLock::tryAcquire(other.path(), busy, reason)) << "another folder is free";

  // Another process is refused while the lock is held, and gets it once it is let go.
  const auto tryInChild = [&] {
    ChildProcess child([&] {
      bool b = false;
      std::string r;
      return FolderLock::tryAcquire(dir.path(), b, r) ? 0 : (b ? 1 : 2);
    });
    const int status = child.wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(tryInChild(), 1);
  first.reset();
  EXPECT_EQ(tryInChild(), 0);
  EXPECT_TRUE(FolderLock::tryAcquire(dir.path(), busy, reason));

  EXPECT_FALSE(FolderLock::tryAcquire(dir.path() / "missing", busy, reason));
  EXPECT_FALSE(busy) << "a missing folder is not a busy one";
  EXPECT_FALSE(reason.empty());
}

/// Whether process `pid` holds a flock on the file with inode `inode` (from /proc/locks, whose lines read
/// "1: FLOCK  ADVISORY  WRITE 4242 fd:00:1234567 0 EOF").
bool flockedBy(pid_t pid, ino_t inode) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() >= 6 && words[1] == "FLOCK" && words[4] == std::to_string(pid) &&
        words[5].ends_with(":" + std::to_string(inode)))
      return true;
  }
  return false;
}

/// Runs a headless game on `prefs` in a child process until it is killed (its output thrown away).
ChildProcess runningGame(const fs::path& prefs) {
  return ChildProcess([prefs] {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::ostringstream out, err;
    return cli::run({"--headless", "--scenes", kScenes, "--prefs", prefs.string()}, out, err);
  });
}

TEST(PrefsFolderInUse, ASecondGameOnTheSameFolderSaysSoInOneLineAndExitsNonZero) {
  TempFolder dir, other;
  const fs::path prefs = dir.path() / "prefs";
  ChildProcess first = runningGame(prefs);
  ASSERT_TRUE(first.started());

  // Wait for the first game to take the folder (the system's lock table shows it), without trying the
  // lock from here: a try at the moment the game starts would turn the game away instead.
  struct stat folder {};
  bool locked = false;
  for (const auto until = std::chrono::steady_clock::now() + 10s;
       !locked && !first.waitFor(0ms) && std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(2ms))
    locked = ::stat(prefs.c_str(), &folder) == 0 && flockedBy(first.pid(), folder.st_ino);
  ASSERT_TRUE(locked) << "the first game did not take the folder";

  const std::vector<std::string> second = {"--headless", "--frames", "1",           "--scenes",
                                           kScenes,      "--prefs",  prefs.string()};
  const Outcome refused = run(second);
  ASSERT_FALSE(first.waitFor(0ms)) << "the first game ended";
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  EXPECT_TRUE(!refused.err.empty() && refused.err.back() == '\n');
  EXPECT_NE(refused.err.find(prefs.string()), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--prefs"), std::string::npos) << "says how to run beside it: " << refused.err;

  // A script on the same folder is refused the same way; another folder runs beside the first game.
  const fs::path script = other.path() / "one.play";
  std::ofstream(script) << "frames 1\n";
  EXPECT_EQ(run({"--script", script.string(), "--scenes", kScenes, "--prefs", prefs.string()}).code, 1);
  EXPECT_EQ(run({"--script", script.string(), "--scenes", kScenes}).code, 0) << "its own temporary folder";
  EXPECT_EQ(
      run({"--headless", "--frames", "1", "--scenes", kScenes, "--prefs", (other.path() / "p").string()})
          .code,
      0);

  // A killed game leaves no lock behind.
  first.kill();
  const Outcome after = run(second);
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(after.err, "");
}

}  // namespace
}  // namespace cr::testing
