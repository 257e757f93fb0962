// The level-won ending that closes every won level: the closing step, then, 3 s later, the award step.

#include <limits>
#include <string>

#include "director/Gamplay.h"
#include "platform/runtime.h"
#include "shell/prefs_keys.h"

namespace cr {

namespace {
// The stored total plus one level's reward, held at the largest int instead of wrapping past it.
int addReward(int coins) {
  constexpr int kMax = std::numeric_limits<int>::max();
  return coins > kMax - Gamplay::kLevelReward ? kMax : coins + Gamplay::kLevelReward;
}
}  // namespace

void Gamplay::closingStep(const Closing& closing) {
  closing.cutscene->setActive(false);
  blackimg->setActive(false);
  if (closing.cornerOff) Cornerimg->setActive(false);
  drivocam->setActive(true);
  if (closing.muteListener) runtime().setListenerVolume(0);
  if (closing.normalSpeed) {
    doublesppedbtn->setActive(false);
    time().setTimeScale(1);
  }
  Loading->setActive(true);
}

void Gamplay::awardStep(bool hideNext) {
  Loading->setActive(false);
  WinPanel->setActive(true);
  if (hideNext) nextbtn->setActive(false);
  prefs().setInt(prefs_keys::kCoins, addReward(prefs().getInt(prefs_keys::kCoins)));
  TotalReward->text = std::to_string(prefs().getInt(prefs_keys::kCoins));
  stopAllSequences();
}

}  // namespace cr
