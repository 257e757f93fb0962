// Verbs of scenes and time: load, frames, advance, dt.

#include "app/lib/playtest_session.h"

namespace cr::playtest {

namespace {

// As many frames as one advance line may run, so a mistyped count ends instead of running on.
constexpr double kMaxFrames = 1000000000;
static_assert(kMaxFrames == kMaxLineFrames);

void load(Session& s, const Command& c) {
  std::string name = c.name;
  if (c.buildIndex) {
    const auto& build = s.engine.buildList();
    if (*c.buildIndex < 0 || static_cast<size_t>(*c.buildIndex) >= build.size())
      return s.failAction(c, "no scene at build position " + std::to_string(*c.buildIndex) +
                                 " (the list holds " + std::to_string(build.size()) + ")");
    name = build[static_cast<size_t>(*c.buildIndex)];
  }
  s.loadScene(&c, name);
}

void frames(Session& s, const Command& c) {
  if (!(c.numbers[0] <= kMaxFrames))
    return s.failAction(c, "at most " + fmt(kMaxFrames) + " frames in one line");
  s.frames(static_cast<long long>(c.numbers[0]));
}

void advance(Session& s, const Command& c) {
  long long n = 0;
  if (s.framesOf(c, c.numbers[0], n)) s.frames(n);
}

void dt(Session& s, const Command& c) { s.dt = c.numbers[0]; }

constexpr VerbRow kRows[] = {
    {Verb::Load, "load", {scene("SCENE")}, load},
    {Verb::Frames, "frames", {count("N", kMaxFrames)}, frames},
    {Verb::Advance, "advance", {atLeastZero("SECONDS")}, advance},
    {Verb::Dt, "dt", {aboveZero("SECONDS")}, dt},
};

}  // namespace

std::span<const VerbRow> sceneVerbs() { return kRows; }

}  // namespace cr::playtest
