#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cr::Log;
using cr::LogLevel;

Log quietLog() {
  Log log;
  log.setEcho(false);
  return log;
}

TEST(LogLevels, NamesAreLowerCaseWords) {
  EXPECT_STREQ(cr::levelName(LogLevel::Info), "info");
  EXPECT_STREQ(cr::levelName(LogLevel::Warning), "warning");
  EXPECT_STREQ(cr::levelName(LogLevel::Error), "error");
}

TEST(LogLines, KeptInOrderWithTheirLevels) {
  Log log = quietLog();
  log.info("a");
  log.warning("b");
  log.error("c");
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(log.lines()[2].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, "a");
  EXPECT_EQ(log.lines()[2].text, "c");
  log.clear();
  EXPECT_TRUE(log.lines().empty());
}

TEST(LogLines, CountMatchesLevelAndPart) {
  Log log = quietLog();
  log.warning("missing sound \"horn\"");
  log.warning("missing sound \"siren\"");
  log.error("missing sound \"horn\"");
  log.info("loaded");
  EXPECT_EQ(log.count(LogLevel::Warning, "missing sound"), 2u);
  EXPECT_EQ(log.count(LogLevel::Warning, "horn"), 1u);
  EXPECT_EQ(log.count(LogLevel::Error, "horn"), 1u);
  EXPECT_EQ(log.count(LogLevel::Info, "horn"), 0u);
  EXPECT_EQ(log.count(LogLevel::Info, ""), 1u);  // an empty part matches every line of the level
  EXPECT_TRUE(log.contains("siren"));
  EXPECT_TRUE(log.contains("loaded"));
  EXPECT_FALSE(log.contains("Horn"));  // case-sensitive
}

TEST(LogCapacity, DropsOldestLinesFirst) {
  Log log = quietLog();
  log.setCapacity(3);
  for (int i = 0; i < 5; ++i) log.info("line " + std::to_string(i));
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines().front().text, "line 2");
  EXPECT_EQ(log.lines().back().text, "line 4");
  EXPECT_FALSE(log.contains("line 1"));
}

TEST(LogCapacity, LoweringItTrimsAtTheNextLine) {
  Log log = quietLog();
  for (int i = 0; i < 10; ++i) log.info("line " + std::to_string(i));
  log.setCapacity(2);
  log.info("line 10");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "line 9");
  EXPECT_EQ(log.lines()[1].text, "line 10");
}

TEST(LogCapacity, ZeroKeepsNothing) {
  Log log = quietLog();
  log.setCapacity(0);
  log.error("gone");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(log.count(LogLevel::Error, "gone"), 0u);
}

TEST(LogEcho, PrintsLevelAndTextOneLineEach) {
  Log log;
  testing::internal::CaptureStderr();
  log.info("ready");
  log.warning("slow");
  log.error("broken");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "info: ready\nwarning: slow\nerror: broken\n");
}

TEST(LogEcho, OffPrintsNothingButKeepsLines) {
  Log log = quietLog();
  testing::internal::CaptureStderr();
  log.error("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(log.count(LogLevel::Error, "quiet"), 1u);
}

}  // namespace
