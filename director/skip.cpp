// The cut-scene skip: a rewarded advert, then every sequence of the director ends and the level goes
// straight into play: the in-play steps of the level's plan row, with those only the skip takes. It
// leaves the time scale and the skip, double-speed and driving-control layers as they are.

#include <iterator>

#include "director/level_plan.h"
#include "platform/ads.h"
#include "shell/Level_Selection.h"

namespace cr {

void Gamplay::skiping() {
  ads().showRewardedInterstitial(*this, [this] { skip(); });
}

// The row's in-play steps for the skip; a level without an opening, or a number past the plan, has
// nothing to replace.
void Gamplay::skip() {
  stopAllSequences();
  blackimg->setActive(false);
  const int L = Level_Selection::LevelNO;
  if (L < 0 || L >= static_cast<int>(std::size(level_plan::kPlan))) return;
  const level_plan::Row& row = level_plan::kPlan[L];
  if (row.opening.sequence) applyPlan(row, row.inPlay, level_plan::Path::kSkip);
}

}  // namespace cr
