#pragma once
// The shipped game as the command line sets it up, for tests that play it (shipped_game.h).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/shipped_game.h"

namespace cr::testing {

/// Gives `engine` real physics and the shipped scenes; a build list that cannot be read fails the test.
inline void useShippedScenes(Engine& engine) {
  std::string error;
  EXPECT_TRUE(useShippedGame(engine, error)) << error;
}

}  // namespace cr::testing
