// Engine core costs: the timer queue, resumed sequence steps, the per-frame pass.

#include <benchmark/benchmark.h>

#include "platform/declare.h"
#include "tests/support/fixture.h"

namespace cr {
namespace {

class Waiter final : public Component {
  CR_COMPONENT(Waiter)
 public:
  uint64_t steps = 0;
  Sequence waitLong() { co_await wait(1e9); }
  Sequence everyFrame() {
    for (;;) {
      ++steps;
      co_await wait(0);
    }
  }
  // Each sequence waits a length of its own, so no two share a queue entry.
  Sequence ownDeadline(double seconds) {
    for (;;) {
      ++steps;
      co_await wait(seconds);
    }
  }
  static void describe(Declaration<Waiter>&) {}
};

class Ticker final : public Component {
  CR_COMPONENT(Ticker)
 public:
  uint64_t ticks = 0;
  void update() override { ++ticks; }
  static void describe(Declaration<Ticker>&) {}
};

// A frame in which none of N waiting sequences is due.
void BM_FrameWithWaitingSequencesNoneDue(benchmark::State& state) {
  testing::ScriptFixture f;
  auto& w = f.add<Waiter>("w");
  f.start();
  for (int64_t i = 0; i < state.range(0); ++i) w.startSequence(w.waitLong());
  for (auto _ : state) f.engine.frame(1.0 / 60.0);
  state.counters["waiting"] = static_cast<double>(f.engine.sequences().live());
}
BENCHMARK(BM_FrameWithWaitingSequencesNoneDue)->Arg(10)->Arg(100000);

// Per resumed step: N sequences that each resume every frame.
void BM_ResumedSequenceStep(benchmark::State& state) {
  testing::ScriptFixture f;
  auto& w = f.add<Waiter>("w");
  f.start();
  for (int64_t i = 0; i < state.range(0); ++i) w.startSequence(w.everyFrame());
  for (auto _ : state) f.engine.frame(1.0 / 60.0);
  state.counters["steps"] = benchmark::Counter(static_cast<double>(w.steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResumedSequenceStep)->Arg(1000)->Arg(100000);

// The same with distinct deadlines: every resumed step pops and pushes the queue.
void BM_ResumedSequenceStepDistinctDeadlines(benchmark::State& state) {
  testing::ScriptFixture f;
  auto& w = f.add<Waiter>("w");
  f.start();
  const int64_t n = state.range(0);
  // Waits between 0 and one frame, all different: each resumes in the next frame.
  for (int64_t i = 0; i < n; ++i) w.startSequence(w.ownDeadline(static_cast<double>(i) / (n * 61.0)));
  for (auto _ : state) f.engine.frame(1.0 / 60.0);
  state.counters["steps"] = benchmark::Counter(static_cast<double>(w.steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResumedSequenceStepDistinctDeadlines)->Arg(1000)->Arg(100000);

// A frame of N objects, each with one per-frame component.
void BM_FramePerFrameComponents(benchmark::State& state) {
  testing::ScriptFixture f;
  for (int64_t i = 0; i < state.range(0); ++i) f.add<Ticker>("t");
  f.start();
  for (auto _ : state) f.engine.frame(1.0 / 60.0);
  state.counters["updates"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramePerFrameComponents)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace cr
