/*
 * Checks which web addresses are accepted, what openURL records or refuses, the keep-awake and
 * quit flags, and the random draws. One table of addresses drives both the plain check and
 * openURL, so the two must agree on each entry. Results are read back from the service object and
 * from a log passed in by pointer; tests that need no log pass null. The first constructor
 * argument seeds the draws, so a fixed seed makes the random tests repeatable.
 */
#include "engine/services.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/log.h"

namespace {

using cr::DeviceServices;
using cr::LogLevel;

struct QuietLog : cr::Log {
  QuietLog() { setEcho(false); }
};

struct AddressCase {
  std::string address;
  bool web;
};

const std::vector<AddressCase>& addressCases() {
  static const std::vector<AddressCase> cases = {
      {"https://example.org/app?id=1", true},
      {"http://a.b", true},
      {"HTTPS://x.y", true},
      {"Http://x.y/#top", true},
      {"https://x.y?q=1", true},
      {"https://" + std::string(2040, 'a'), true},  // 2048 characters in all
      {"https://" + std::string(2041, 'a'), false},
      {"ftp://x", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://?q", false},
      {"https://#x", false},
      {"https:x.y", false},
      {"https://-oProxyCommand=x", false},
      {"https://x y", false},
      {"https://x\n", false},
      {"https://x\ty", false},
      {"https://x.y/\x7F", false},
      {"https://t\xC3\xA4st.de", false},
      {std::string("https://x\0y", 11), false},
      {" https://x.y", false},
      {"", false},
      {"mailto:a@b", false},
  };
  return cases;
}

TEST(ServicesWebAddress, AcceptsOnlyPlainHttpAndHttpsWithAHost) {
  for (const AddressCase& c : addressCases()) {
    // PrintToString escapes control characters, so a failing entry stays readable in the trace.
    SCOPED_TRACE(testing::PrintToString(c.address));
    EXPECT_EQ(cr::isWebAddress(c.address), c.web);
  }
}

TEST(ServicesOpenURL, RecordsAcceptedAddressesInOrderAndRefusesTheRest) {
  QuietLog log;
  DeviceServices services(1, false, &log);
  std::vector<std::string> expected;
  for (const AddressCase& c : addressCases()) {
    SCOPED_TRACE(testing::PrintToString(c.address));
    // The log is emptied for each address so its line count belongs to that one alone, while
    // services lives through the loop and its list keeps growing.
    log.clear();
    services.openURL(c.address);
    if (c.web) {
      expected.push_back(c.address);
      EXPECT_TRUE(log.lines().empty());
    } else {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.count(LogLevel::Warning, "only http and https addresses are opened"), 1u);
    }
    // Comparing after refusals as well shows that a refused address adds nothing to the list.
    EXPECT_EQ(services.openedAddresses(), expected);
  }
}

TEST(ServicesOpenURL, RefusalNamesTheAddressWithoutItsControlCharacters) {
  QuietLog log;
  DeviceServices services(1, false, &log);
  // The newline, carriage return and escape character are dropped and the printable rest stays, so
  // "\x1b[2J" leaves "[2J" and the message remains on one line.
  services.openURL("ftp://x\nerror: forged\r\x1b[2J");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "refused to open \"ftp://xerror: forged[2J\": only http and https addresses are opened");
}

TEST(ServicesFlags, KeepAwakeAndQuit) {
  DeviceServices services(1, false, nullptr);
  EXPECT_FALSE(services.keepScreenAwake());
  EXPECT_FALSE(services.quitRequested());
  services.setKeepScreenAwake(true);
  EXPECT_TRUE(services.keepScreenAwake());
  services.setKeepScreenAwake(false);
  EXPECT_FALSE(services.keepScreenAwake());
  services.quit();
  EXPECT_TRUE(services.quitRequested());
}

TEST(ServicesRandom, MappingReachesBothEndsExactly) {
  struct Range {
    float lo, hi;
  };
  // The harder ranges have bounds that a float cannot hold exactly, bounds sixty powers of ten
  // apart, and a width that overflows: max - (-max) is infinite in float, so a mapping that relied
  // on that difference would miss the ends.
  const std::vector<Range> ranges = {{0, 1},
                                     {-3.5f, 2.25f},
                                     {0.1f, 0.3f},
                                     {1e-30f, 1e30f},
                                     {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(std::to_string(r.lo) + " .. " + std::to_string(r.hi));
    EXPECT_EQ(cr::mapUnitDraw(r.lo, r.hi, 0), r.lo);
    EXPECT_EQ(cr::mapUnitDraw(r.lo, r.hi, cr::kUnitSteps), r.hi);
    float previous = r.lo;
    // The steps must be listed in rising order, since each value is compared with the one before
    // it, starting from lo.
    for (uint32_t k : {1u, 2u, cr::kUnitSteps / 3, cr::kUnitSteps / 2, cr::kUnitSteps - 1}) {
      const float v = cr::mapUnitDraw(r.lo, r.hi, k);
      EXPECT_GE(v, previous) << "k = " << k;  // never decreasing with k
      EXPECT_LE(v, r.hi) << "k = " << k;
      previous = v;
    }
  }
  EXPECT_EQ(cr::mapUnitDraw(0, 1, cr::kUnitSteps / 2), 0.5f);
  // A quarter of the way through a width of 4 is 1, and -2 + 1 = -1.
  EXPECT_EQ(cr::mapUnitDraw(-2, 2, cr::kUnitSteps / 4), -1.0f);
}

TEST(ServicesRandom, DrawsStayInRangeEitherWayRound) {
  DeviceServices services(7, false, nullptr);
  // Both start outside the range on the far side, so the first draw replaces them.
  float lowest = 10, highest = -10;
  for (int i = 0; i < 20000; ++i) {
    const float v = i % 2 ? services.randomRange(-2, 3) : services.randomRange(3, -2);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  // Uniform over the range: 20000 draws come near both ends.
  EXPECT_LT(lowest, -1.9f);
  // The last 0.1 of a width of 5 is 2 % of the range, about 400 of the 20000 draws, so missing it
  // would point to an uneven spread.
  EXPECT_GT(highest, 2.9f);
}

TEST(ServicesRandom, EmptyRangeGivesItsOnlyValue) {
  DeviceServices services(7, false, nullptr);
  EXPECT_EQ(services.randomRange(5, 5), 5.0f);
  EXPECT_EQ(services.randomRange(-0.25f, -0.25f), -0.25f);
}

TEST(ServicesRandom, SameSeedReplaysDifferentSeedDiffers) {
  // A new service is made for each call, so each list starts from the first draw of its seed.
  const auto draws = [](uint64_t seed) {
    DeviceServices services(seed, false, nullptr);
    std::vector<float> out;
    for (int i = 0; i < 64; ++i) out.push_back(services.randomRange(0, 100));
    return out;
  };
  EXPECT_EQ(draws(42), draws(42));
  EXPECT_NE(draws(42), draws(43));
}

}  // namespace
