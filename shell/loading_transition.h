#pragma once
// The loading transition between scenes: the loading panel goes on, 1.5 s later an interstitial is
// requested, and 1.5 s after that the target scene is loaded by name (3 s of scaled time in all).
// The panel is never switched off here: it goes with its scene.

#include <string>

#include "platform/object.h"
#include "platform/sequence.h"

namespace cr {

/// Scaled seconds from the panel going on to the interstitial request, and again to the load.
inline constexpr double kLoadingHalfSeconds = 1.5;

/// The transition as a sequence for `owner` to run (its adverts and scene manager are used). Not started.
Sequence loadingTransition(Component& owner, Ref<GameObject> panel, std::string targetScene);

}  // namespace cr
