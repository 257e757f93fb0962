#pragma once
// Timed sequences as test tables: each step lists the objects it switches on and off, with further
// checks right after it and a frame before it. One runner walks a table through its waits, checking
// every step a frame before and a frame after the edge of its wait.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/director_fixture.h"

namespace cr::testing {

using Check = std::function<void(DirectorScene&)>;

struct SeqStep {
  double wait;  // scaled seconds from the previous step
  std::vector<std::string> on;
  std::vector<std::string> off;
  Check extra = nullptr;    // further checks right after the step
  Check pending = nullptr;  // further checks a frame before it
};

/// The car is parked at the world origin with its rotation unchanged (33 degrees of yaw in the tables'
/// set-up), and the background sound is off.
inline Check parkedAtOrigin(const char* car) {
  return [car](DirectorScene& s) {
    EXPECT_TRUE(near(s.obj(car).transform().position(), {0, 0, 0})) << car;
    EXPECT_TRUE(near(s.obj(car).transform().rotation(), angleAxis(33, kUp))) << car << " rotation unchanged";
    EXPECT_FALSE(s.g.Gameplaysound->isPlaying());
  };
}
inline Check speedAndListener(float scale, float listener) {
  return [=](DirectorScene& s) {
    EXPECT_FLOAT_EQ(s.timeScale(), scale);
    EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), listener);
  };
}
/// The award step has run: `coins` stored and shown, and every sequence of the director stopped.
inline Check won(int coins) {
  return [=](DirectorScene& s) {
    EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), coins);
    EXPECT_EQ(s.g.TotalReward->text, std::to_string(coins));
    EXPECT_EQ(s.g.runningSequences(), 0u);
  };
}

/// "Car/3" is child 3 of the object behind the field Car; anything else a field as DirectorScene::obj
/// reads it.
inline GameObject& stepObject(DirectorScene& s, const std::string& ref) {
  const size_t slash = ref.find('/');
  if (slash == std::string::npos) return s.obj(ref);
  return s.obj(ref.substr(0, slash)).child(std::stoul(ref.substr(slash + 1)));
}

/// Objects a step switches off start on, unless an earlier step of the sequence switches them on.
inline void showWhatStepsSwitchOff(DirectorScene& s, const std::vector<SeqStep>& steps) {
  std::set<std::string> shownEarlier;
  for (const SeqStep& step : steps) {
    for (const std::string& n : step.off)
      if (!shownEarlier.count(n)) stepObject(s, n).setActive(true);
    shownEarlier.insert(step.on.begin(), step.on.end());
  }
}

inline void expectStep(DirectorScene& s, const SeqStep& step, bool done, const std::string& when) {
  for (const std::string& n : step.on) EXPECT_EQ(stepObject(s, n).activeSelf(), done) << n << " " << when;
  for (const std::string& n : step.off) EXPECT_EQ(stepObject(s, n).activeSelf(), !done) << n << " " << when;
  if (done && step.extra) step.extra(s);
  if (!done && step.pending) step.pending(s);
}

/// The sequence has just been started: its first step is done; every later step is checked a frame
/// before and a frame after its wait's edge (frames of 1/60 s at time scale 1); then nothing more
/// changes for `settleSeconds`, and no error was logged.
inline void expectStepsAtTheirTimes(DirectorScene& s, const std::vector<SeqStep>& steps,
                                    double settleSeconds) {
  expectStep(s, steps[0], true, "in the starting call");
  // Frames counted from the start; each step is due in the frame its wait reaches.
  int now = 0, due = 0;
  for (size_t k = 1; k < steps.size(); ++k) {
    const SeqStep& step = steps[k];
    due += static_cast<int>(std::llround(step.wait * 60));
    s.f.frames(due - 1 - now);
    expectStep(s, step, false, "a frame before step " + std::to_string(k + 1));
    s.f.frames(2);
    now = due + 1;
    expectStep(s, step, true, "a frame after the edge of step " + std::to_string(k + 1));
  }
  s.f.advance(settleSeconds);  // nothing more happens
  expectStep(s, steps.back(), true, "after settling");
  EXPECT_EQ(s.f.errors(), std::vector<std::string>{});
}

}  // namespace cr::testing
