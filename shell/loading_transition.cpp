/*
 * Runs a timed scene change as a coroutine: panel and targetScene are held by value across the
 * waits, but owner is a reference and must outlive them.
 */
#include "shell/loading_transition.h"

#include "platform/ads.h"
#include "platform/scene.h"

namespace cr {

Sequence loadingTransition(Component& owner, Ref<GameObject> panel, std::string targetScene) {
  panel->setActive(true);
  co_await wait(kLoadingHalfSeconds);
  owner.ads().showInterstitial();
  co_await wait(kLoadingHalfSeconds);
  owner.scenes().load(targetScene);
}

}  // namespace cr
