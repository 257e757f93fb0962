// The director's per-frame work: the car-exit button follows the speed of Car, the four levels that
// hide their car-exit button, and the level number text.

#include <gtest/gtest.h>

#include <limits>

#include "platform/ui.h"
#include "tests/director_fixture.h"

namespace cr::testing {
namespace {

// Builds a director's scene for one level, sets car speeds or switches buttons by hand, runs a few
// frames and checks what the director wrote over them. Two separate fields are involved:
// CarExitbtn follows the speed of Car, while carexitbtn is hidden in four levels. Level numbers
// here count from 0, so L 4 is level 5 on screen. Changes are made after the start, so that the
// frames that follow decide the outcome.
struct SpeedCase {
  const char* name;
  float kmh;
  bool shownAfterShown;   // button shown before the frame
  bool shownAfterHidden;  // button hidden before the frame
};

// GoogleTest prints a parameter with this function in its messages, giving the row's name instead
// of raw bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

// Every ordered comparison with NaN is false, so a test for slow and a test for fast both fail.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The limit of 10 belongs to the shown side; nextafter gives the closest float below and above it.
// The two results differ in the NaN row only, where the button keeps its earlier state.
const SpeedCase kSpeeds[] = {
    {"Standing", 0, true, true},
    {"Reversing", -12, true, true},
    {"JustBelowTen", std::nextafter(10.0f, 0.0f), true, true},
    {"ExactlyTen", 10, true, true},
    {"JustAboveTen", std::nextafter(10.0f, 20.0f), false, false},
    {"Fast", 95, false, false},
    {"Infinite", kInf, false, false},
    {"NotANumber", kNaN, true, false},  // changes nothing either way
};

class CarExitButton : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(CarExitButton, FollowsTheSpeedOfCar) {
  const SpeedCase& c = GetParam();
  // Both starting states are needed to tell a button that was set from one that was left alone.
  for (bool shownBefore : {true, false}) {
    DirectorScene s(2);  // a level that leaves the button to the speed
    s.f.start();
    s.obj("CarExitbtn").setActive(shownBefore);
    s.vehicle("Car").setCurrentSpeedKmh(c.kmh);
    s.f.frames(1);
    EXPECT_EQ(s.on("CarExitbtn"), shownBefore ? c.shownAfterShown : c.shownAfterHidden)
        << "shown before: " << shownBefore;
    EXPECT_TRUE(s.g.ifcar);
    EXPECT_TRUE(s.f.errors().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, CarExitButton, ::testing::ValuesIn(kSpeeds),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CarExitButtonRule, ReadsCarWhicheverVehicleTheLevelDrives) {
  DirectorScene s(6);  // level 7 drives quenzarcar
  s.f.start();
  s.vehicle("quenzarcar").setCurrentSpeedKmh(80);
  s.vehicle("Car").setCurrentSpeedKmh(0);
  s.f.frames(1);
  EXPECT_TRUE(s.on("CarExitbtn"));
  // The speeds are swapped, so a rule that read the driven car would give the opposite answer in
  // both halves.
  s.vehicle("Car").setCurrentSpeedKmh(80);
  s.vehicle("quenzarcar").setCurrentSpeedKmh(0);
  s.f.frames(1);
  EXPECT_FALSE(s.on("CarExitbtn"));
}

TEST(CarExitButtonRule, LevelsFiveSixSevenAndTenHideTheirButtonEveryFrame) {
  for (int L = 0; L < 10; ++L) {
    DirectorScene s(L);
    s.f.start();
    s.obj("carexitbtn").setActive(true);
    s.f.frames(1);
    const bool hides = L == 4 || L == 5 || L == 6 || L == 9;
    EXPECT_EQ(s.on("carexitbtn"), !hides) << "L" << L;
    s.obj("carexitbtn").setActive(true);  // switched on by something else: hidden again next frame
    s.f.frames(1);
    EXPECT_EQ(s.on("carexitbtn"), !hides) << "L" << L << ", second frame";
  }
}

TEST(CarExitButtonRule, WhereBothFieldsNameOneButtonItStaysHiddenInTheFourLevels) {
  for (int L : {4, 9, 2}) {
    DirectorScene s(L);
    // Set before the start, so both rules act on one object. At speed 0 the speed rule would show
    // it, yet in L 4 and 9 hiding must win; L 2 is the comparison case where it stays shown.
    s.g.carexitbtn = &s.obj("CarExitbtn");
    s.f.start();
    s.vehicle("Car").setCurrentSpeedKmh(0);  // slow enough to show it
    s.f.frames(3);
    EXPECT_EQ(s.on("CarExitbtn"), L == 2) << "L" << L;
  }
}

TEST(LevelNumber, ShowsLevelNoPlusOneAndIsRewrittenEveryFrame) {
  for (int L : {0, 4, 9}) {
    DirectorScene s(L);
    s.f.start();
    s.f.frames(1);
    const std::string expected = std::to_string(L + 1);
    EXPECT_EQ(s.g.Levelno->text, expected);
    // The number is kept in the field i as well as in the text: L 9 gives 10 and "10".
    EXPECT_EQ(s.g.type().field("i")->access->get(s.g), Value(L + 1));
    s.g.Levelno->text = "overwritten";
    s.f.frames(1);
    EXPECT_EQ(s.g.Levelno->text, expected);
  }
}

TEST(LevelNumber, ALevelNoOutsideTheLevelsShowsNoNumberAndNeverOverflows) {
  // Adding 1 to the largest int would overflow, so the range has to be checked before the
  // addition. Out of range, the text is left as it was and i stays 0.
  for (int L : {-1, 10, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    DirectorScene s(L);
    s.f.start();
    s.g.Levelno->text = "kept";
    s.f.frames(2);
    EXPECT_EQ(s.g.Levelno->text, "kept") << "L" << L;
    EXPECT_EQ(s.g.type().field("i")->access->get(s.g), Value(0)) << "L" << L;
  }
}

TEST(LevelNumber, RunsDuringCutScenesAndWhilePaused) {
  DirectorScene s(0);  // the level-1 opening is running
  s.f.start();
  // Pausing must not stop the per-frame work: the emptied text is filled again and, at 50, the
  // button is hidden.
  s.g.pause();
  s.g.Levelno->text = "";
  s.vehicle("Car").setCurrentSpeedKmh(50);
  s.obj("CarExitbtn").setActive(true);
  s.f.frames(1);
  EXPECT_EQ(s.g.Levelno->text, "1");
  EXPECT_FALSE(s.on("CarExitbtn"));
}

}  // namespace
}  // namespace cr::testing
