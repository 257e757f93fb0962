// The preferences file against what a careless user, another process or a crash can leave in its
// folder: links, FIFOs, devices, huge files, old bad copies, folders where files go, leftovers of a
// killed save, and a save killed at random moments.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/preferences.h"
#include "tests/support/child_process.h"
#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cr::EngineAccess;
using cr::Log;
using cr::LogLevel;
using cr::Preferences;
using cr::testing::ChildProcess;
using cr::testing::TempFolder;

constexpr std::uintmax_t kLimit = Preferences::kMaxFileBytes;

/// The text of a regular file; empty for anything else.
std::string readText(const fs::path& file) {
  if (!fs::is_regular_file(file)) return {};
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool anyTemporary(const fs::path& folder) {
  for (const std::string& name : namesIn(folder))
    if (name.find(".tmp") != std::string::npos) return true;
  return false;
}

struct QuietLog : Log {
  QuietLog() { setEcho(false); }
};

const std::string kCoins5 = R"({"version": 1, "values": {"Coins": {"int": 5}}})";

// ---- Saves never write through a link ----

TEST(PrefsLinks, ASaveReplacesLinksAndNeverWritesThroughThem) {
  struct Case {
    const char* name;
    const char* link;    // planted in the preferences folder
    const char* target;  // in the other folder
    bool targetExists;
  };
  const std::vector<Case> cases = {
      {"a link at the temporary name to a file", "prefs.json.tmp", "victim", true},
      {"a dangling link at the temporary name", "prefs.json.tmp", "created", false},
      {"the file itself a link to a file", "prefs.json", "victim", true},
      {"the file itself a dangling link", "prefs.json", "created", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir, other;
    const fs::path target = other.path() / c.target;
    if (c.targetExists) writeText(target, "keep me");
    fs::create_symlink(target, dir.path() / c.link);
    const fs::path file = dir.path() / Preferences::kFileName;

    QuietLog log;
    Preferences prefs(file, &log);
    prefs.setInt("Coins", 5);
    ASSERT_TRUE(prefs.flush());

    if (c.targetExists)
      EXPECT_EQ(readText(target), "keep me");
    else
      EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "nothing created through the link";
    EXPECT_EQ(namesIn(other.path()).size(), c.targetExists ? 1u : 0u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the saved file is a file, not a link";
    EXPECT_EQ(Preferences(file, &log).getInt("Coins"), 5);
    EXPECT_EQ(log.count(LogLevel::Error, ""), 0u);
  }
}

// ---- Only a regular file of bounded size is read ----

/// What a load in a child process reported: the number of values and the log lines.
struct ChildLoad {
  size_t values = 0;
  std::vector<std::string> lines;
};

/// Loads `file` in a child process, so that a load that blocks or reads for ever fails the test instead
/// of hanging it. nullopt when the child did not finish in time or did not exit cleanly.
std::optional<ChildLoad> loadInChild(const fs::path& file) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  ChildProcess child([&] {
    ::close(pipeFds[0]);
#if !defined(__SANITIZE_ADDRESS__)
    // A load that reads without limit runs out of memory here instead of taking the machine's.
    const rlimit memory{1u << 30, 1u << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    QuietLog log;
    const Preferences prefs(file, &log);
    std::string report = std::to_string(prefs.values().size()) + "\n";
    for (const auto& line : log.lines()) report += line.text + "\n";
    const bool sent =
        ::write(pipeFds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    return sent ? 0 : 1;
  });
  ::close(pipeFds[1]);
  const std::optional<int> status = child.waitFor(10s);
  std::string report;
  char buffer[4096];
  for (ssize_t n; status && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(pipeFds[0]);
  if (!status || !ChildProcess::succeeded(*status)) return std::nullopt;
  ChildLoad load;
  size_t start = 0;
  for (size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = report.substr(start, end - start);
    if (start == 0)
      load.values = std::stoul(line);
    else
      load.lines.push_back(line);
  }
  return load;
}

/// A valid preferences file of exactly `size` bytes (spaces before the closing brace).
std::string validFileOfSize(std::uintmax_t size) {
  std::string text = kCoins5;
  text.insert(text.size() - 1, size - text.size(), ' ');
  return text;
}

TEST(PrefsFileKinds, OnlyARegularFileUpToTheLimitIsReadAndNothingBlocks) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // puts something at the file's place
    bool read;                                  // its values are read (otherwise moved aside)
  };
  const std::vector<Case> cases = {
      {"a FIFO no one writes to", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, false},
      {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, false},
      {"a link to the null device", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }, false},
      {"a valid file one byte over the limit",
       [](const fs::path& f) { writeText(f, validFileOfSize(kLimit + 1)); }, false},
      {"a valid file exactly at the limit", [](const fs::path& f) { writeText(f, validFileOfSize(kLimit)); },
       true},
      {"a link to a valid file",
       [](const fs::path& f) {
         writeText(f.string() + ".real", kCoins5);
         fs::create_symlink(f.string() + ".real", f);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path file = dir.path() / Preferences::kFileName;
    c.make(file);
    const auto type = fs::symlink_status(file).type();

    const std::optional<ChildLoad> load = loadInChild(file);
    EXPECT_TRUE(load) << "the load did not finish";
    if (!load) continue;
    if (c.read) {
      EXPECT_EQ(load->values, 1u);
      EXPECT_TRUE(load->lines.empty());
      continue;
    }
    EXPECT_EQ(load->values, 0u);
    ASSERT_EQ(load->lines.size(), 1u);
    EXPECT_NE(load->lines[0].find(file.string()), std::string::npos) << load->lines[0];
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_EQ(fs::symlink_status(dir.path() / "prefs.json.bad").type(), type)
        << "the very thing, moved aside";

    QuietLog log;
    Preferences prefs(file, &log);
    prefs.setInt("Coins", 6);
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(Preferences(file, &log).getInt("Coins"), 6);
    EXPECT_TRUE(log.lines().empty());
  }
}

// ---- Bad copies are kept side by side ----

TEST(PrefsBadCopies, ANewBadCopyTakesTheFirstFreeNumberAndOlderOnesStay) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> before;
    const char* expected;  // where the new bad copy goes
  };
  const std::vector<Case> cases = {
      {"no bad copy yet", [](const fs::path&) {}, "prefs.json.bad"},
      {"a bad copy", [](const fs::path& d) { writeText(d / "prefs.json.bad", "old 0"); }, "prefs.json.bad.1"},
      {"two bad copies",
       [](const fs::path& d) {
         writeText(d / "prefs.json.bad", "old 0");
         writeText(d / "prefs.json.bad.1", "old 1");
       },
       "prefs.json.bad.2"},
      {"a folder at the bad copy's name",
       [](const fs::path& d) { fs::create_directories(d / "prefs.json.bad" / "x"); }, "prefs.json.bad.1"},
      {"a dangling link at the bad copy's name",
       [](const fs::path& d) { fs::create_symlink(d / "nowhere", d / "prefs.json.bad"); },
       "prefs.json.bad.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    c.before(dir.path());
    std::vector<std::pair<std::string, std::string>> older;  // name and text (empty for a folder or link)
    for (const std::string& name : namesIn(dir.path())) older.push_back({name, readText(dir.path() / name)});
    const fs::path file = dir.path() / Preferences::kFileName;
    writeText(file, "not json");

    QuietLog log;
    const Preferences prefs(file, &log);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find(c.expected), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(readText(dir.path() / c.expected), "not json");
    for (const auto& [name, text] : older) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(dir.path() / name))) << name;
      EXPECT_EQ(readText(dir.path() / name), text) << name;
    }
  }
}

TEST(PrefsBadCopies, EveryCorruptStartKeepsItsOwnCopy) {
  TempFolder dir;
  const fs::path file = dir.path() / Preferences::kFileName;
  const std::vector<std::string> texts = {"first", "second", "third"};
  for (const std::string& text : texts) {
    writeText(file, text);
    QuietLog log;
    const Preferences prefs(file, &log);
    EXPECT_EQ(log.count(LogLevel::Warning, file.string()), 1u);
  }
  EXPECT_EQ(readText(dir.path() / "prefs.json.bad"), "first");
  EXPECT_EQ(readText(dir.path() / "prefs.json.bad.1"), "second");
  EXPECT_EQ(readText(dir.path() / "prefs.json.bad.2"), "third");
}

// ---- Folders and leftovers at the temporary names ----

TEST(PrefsTemporaryFiles, AFolderAtTheTemporaryNameDoesNotStopSaves) {
  TempFolder dir;
  fs::create_directories(dir.path() / "prefs.json.tmp" / "inside");
  const fs::path file = dir.path() / Preferences::kFileName;
  QuietLog log;
  Preferences prefs(file, &log);
  for (int coins = 1; coins <= 3; ++coins) {
    prefs.setInt("Coins", coins);
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(Preferences(file, &log).getInt("Coins"), coins);
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "prefs.json.tmp" / "inside")) << "someone's folder is left alone";
  EXPECT_TRUE(log.lines().empty());
}

TEST(PrefsTemporaryFiles, LeftoversOfAKilledSaveAreRemovedAtTheNextStart) {
  TempFolder dir, other;
  const fs::path& d = dir.path();
  writeText(other.path() / "victim", "keep me");
  // A live process: its save may be under way.
  ChildProcess alive([] {
    ::pause();
    return 0;
  });
  ASSERT_TRUE(alive.started());
  const std::string live = "prefs.json.tmp-" + std::to_string(alive.pid()) + "-3-12345678";
  // Left by killed saves (process ids no process has): the fixed name earlier builds used, unique names.
  writeText(d / "prefs.json.tmp", "{\"version\": 1, \"val");
  writeText(d / "prefs.json.tmp-2147483647-7-0badcafe", "");
  writeText(d / "prefs.json.tmp-junk", "");
  fs::create_symlink(other.path() / "victim", d / "prefs.json.tmp-2147483646-1-00000000");
  // Not leftovers: a live process's, a folder, other names.
  writeText(d / live, "{");
  fs::create_directories(d / "prefs.json.tmp-2147483647-1-folder");
  writeText(d / "prefs.json.tmpx", "x");
  writeText(d / "other.json.tmp-2147483647-1-00000000", "x");
  writeText(d / "prefs.json.bad", "x");
  writeText(d / Preferences::kFileName, kCoins5);

  QuietLog log;
  const Preferences prefs(d / Preferences::kFileName, &log);
  EXPECT_EQ(prefs.getInt("Coins"), 5);
  std::vector<std::string> kept = {
      "other.json.tmp-2147483647-1-00000000", "prefs.json",      "prefs.json.bad",
      "prefs.json.tmp-2147483647-1-folder",   "prefs.json.tmpx", live};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(namesIn(d), kept);
  EXPECT_EQ(readText(other.path() / "victim"), "keep me") << "a link is removed, not what it points at";
  EXPECT_EQ(log.count(LogLevel::Warning, "") + log.count(LogLevel::Error, ""), 0u);

  alive.kill();
  const Preferences later(d / Preferences::kFileName, &log);
  EXPECT_FALSE(fs::exists(d / live)) << "removed once its process has ended";
}

// ---- A failing save says so once ----

TEST(PrefsFailingSave, LogsOnceWhileFailingAndOnceWhenItWorksAgain) {
  TempFolder dir;
  const fs::path file = dir.path() / Preferences::kFileName;
  QuietLog log;
  Preferences prefs(file, &log);
  const auto block = [&] {  // a folder where the file goes
    fs::remove(file);
    fs::create_directories(file / "inside");
  };
  const auto unblock = [&] { fs::remove_all(file); };
  int coins = 0;
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      prefs.setInt("Coins", ++coins);
      EngineAccess::endFrame(prefs);
    }
  };

  block();
  frames(100);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count(LogLevel::Error, file.string()), 1u);
  EXPECT_TRUE(prefs.dirty());

  unblock();
  frames(100);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1].level, LogLevel::Info);
  EXPECT_NE(log.lines()[1].text.find(file.string()), std::string::npos);
  EXPECT_FALSE(prefs.dirty());
  EXPECT_EQ(Preferences(file, nullptr).getInt("Coins"), coins);

  block();
  frames(50);
  EXPECT_EQ(log.lines().size(), 3u) << "a new failure after saves that worked is logged again";
  EXPECT_EQ(log.count(LogLevel::Error, file.string()), 2u);
  EXPECT_FALSE(anyTemporary(dir.path()));
}

// ---- Stored integers at the edges of the range ----

TEST(PrefsIntegers, StoredIntegersAreReadExactlyOrTheFileCountsAsCorrupt) {
  struct Case {
    const char* text;
    std::optional<int> value;  // nullopt: the file is moved aside
  };
  const std::vector<Case> cases = {
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-0", 0},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967296", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempFolder dir;
    const fs::path file = dir.path() / Preferences::kFileName;
    writeText(file, std::string(R"({"version": 1, "values": {"Coins": {"int": )") + c.text + "}}}");
    QuietLog log;
    const Preferences prefs(file, &log);
    EXPECT_EQ(prefs.hasKey("Coins"), c.value.has_value());
    EXPECT_EQ(prefs.getInt("Coins", -7), c.value.value_or(-7));
    EXPECT_EQ(log.count(LogLevel::Warning, file.string()), c.value ? 0u : 1u);
  }
}

// ---- Processes ----

TEST(PrefsProcesses, TwoStoresSavingAtOnceOnOneFolderNeverFailOrCorrupt) {
  TempFolder dir;
  const fs::path file = dir.path() / Preferences::kFileName;
  constexpr int kSaves = 400;
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  // Each child opens its store, says so, waits for the word, then saves as fast as it can.
  const auto saver = [&](const char* key) {
    return [&, key] {
      Preferences prefs(file, nullptr);
      char c = 0;
      if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) return 101;
      int failed = 0;
      for (int i = 1; i <= kSaves; ++i) {
        prefs.setInt(key, i);
        if (!prefs.flush()) ++failed;
      }
      return std::min(failed, 100);
    };
  };
  ChildProcess a(saver("A")), b(saver("B"));
  ASSERT_TRUE(a.started() && b.started());
  char c = 0;
  ASSERT_TRUE(::read(ready[0], &c, 1) == 1 && ::read(ready[0], &c, 1) == 1);
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  // Read while they write: every file seen is a whole one.
  int reads = 0, corrupt = 0;
  while (!(a.waitFor(0ms) && b.waitFor(0ms))) {
    if (!fs::exists(file)) continue;  // no save has finished yet
    const auto root = nlohmann::json::parse(readText(file), nullptr, false);
    if (!root.is_object() || root.value("version", 0) != 1) ++corrupt;
    ++reads;
  }
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  const int statusA = a.wait(), statusB = b.wait();
  ASSERT_TRUE(WIFEXITED(statusA) && WIFEXITED(statusB));
  EXPECT_EQ(WEXITSTATUS(statusA), 0) << "failed saves of A";
  EXPECT_EQ(WEXITSTATUS(statusB), 0) << "failed saves of B";
  EXPECT_EQ(corrupt, 0) << "of " << reads << " reads";
  EXPECT_FALSE(anyTemporary(dir.path()));
}

TEST(PrefsProcesses, ASaveKilledAtRandomMomentsLosesNothingAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const fs::path file = dir.path() / Preferences::kFileName;
  constexpr int kKills = 200;
  std::mt19937 random(17);
  int killedMidSave = 0;  // kills that left a temporary file behind
  int lastStored = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The child saves a growing counter as fast as it can and reports each save that succeeded.
    ChildProcess child([&] {
      ::close(pipeFds[0]);
      Preferences prefs(file, nullptr);
      for (int value = prefs.getInt("Counter");;) {
        prefs.setInt("Counter", ++value);
        if (prefs.flush() && ::write(pipeFds[1], &value, sizeof value) != sizeof value) return 1;
      }
    });
    ::close(pipeFds[1]);
    ASSERT_TRUE(child.started());
    // Kill it after a few saves, at a random moment of the next one (or before the first).
    const int acks = std::uniform_int_distribution<int>(0, 3)(random);
    int acked = lastStored;
    for (int i = 0; i < acks && ::read(pipeFds[0], &acked, sizeof acked) == sizeof acked; ++i) {
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(random)));
    child.kill();
    for (int value; ::read(pipeFds[0], &value, sizeof value) == sizeof value;) acked = value;
    ::close(pipeFds[0]);
    if (anyTemporary(dir.path())) ++killedMidSave;

    // The next start: the last reported save is there (or the one in flight), the file is whole, and
    // nothing is left beside it.
    QuietLog log;
    const Preferences next(file, &log);
    ASSERT_EQ(log.count(LogLevel::Warning, ""), 0u) << "corrupt after a kill";
    const int stored = next.getInt("Counter");
    ASSERT_GE(stored, acked) << "a reported save was lost";
    ASSERT_LE(stored, acked + 1);
    ASSERT_GE(stored, lastStored);
    lastStored = stored;
    if (fs::exists(file)) {
      ASSERT_EQ(namesIn(dir.path()), std::vector<std::string>{Preferences::kFileName});
    }
  }
  RecordProperty("saves", lastStored);
  RecordProperty("kills_that_left_a_temporary_file", killedMidSave);
  EXPECT_GT(lastStored, kKills / 2) << "the children saved";
  EXPECT_GT(killedMidSave, 0) << "no kill landed during a save";
}

}  // namespace
