/*
 * Checks how a Log stores, searches, trims and echoes its lines. Each test builds its own Log, so
 * no state passes between them. Most get it from quietLog(), which turns the echo off, while tests
 * of the printed output capture stderr around the calls and compare the exact text. Escaping is
 * checked twice: first on the function alone, then on both places a logged line ends up, stderr
 * and memory.
 */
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
  // With ten lines held and an eleventh added, a limit of 2 means that nine have to go, so
  // dropping one line for each added line would not be enough.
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
  // The limit covers the line being added too, so this one is gone at once.
  log.error("gone");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(log.count(LogLevel::Error, "gone"), 0u);
}

TEST(LogEcho, PrintsLevelAndTextOneLineEach) {
  // Built directly, because a new Log echoes by default and quietLog() would switch that off.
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

TEST(LogEscaping, ControlCharactersAreWrittenAsEscapesAndOtherTextAsItIs) {
  // The NUL case passes its length, 3 + 1 + 3 = 7, because a string built from the bare literal
  // would stop at the NUL. In the last case a two-byte UTF-8 sequence lacks its second byte: the
  // lookahead must stop at the end of the text, and the byte stays as it is.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text, \"quoted\" and back\\slash", "plain text, \"quoted\" and back\\slash"},
      {"a\nerror: forged", "a\\nerror: forged"},
      {"cr\r, tab\t", "cr\\r, tab\\t"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},   // UTF-8 letters stay
      {"csi\xc2\x9bK nbsp\xc2\xa0", "csi\\u009bK nbsp\xc2\xa0"},  // U+009B is a control, U+00A0 is not
      {"cut at the end \xc2", "cut at the end \xc2"},
  };
  for (const auto& c : cases) EXPECT_EQ(cr::escapeControls(c.in), c.out) << c.in;
}

TEST(LogEscaping, AnyTextStaysOneLineOnStderrAndInMemory) {
  Log log;
  testing::internal::CaptureStderr();
  // Written raw, the newline in this text would start a second stderr line that reads like a real
  // error entry.
  log.warning("refused \"x\nerror: forged\r\n\"");
  log.info("next");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning: refused \"x\\nerror: forged\\r\\n\"\ninfo: next\n");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "refused \"x\\nerror: forged\\r\\n\"");
}

}  // namespace
