#pragma once
// Runs timed sequences: owns their coroutine frames and a timer queue keyed by scaled-time deadline.
//
// Cost: a frame in which no wait is due costs one look at the queue's top, however many wait. Waits that
// begin in the same frame with the same deadline share one queue entry, so resuming them costs O(1) each;
// a wait with a deadline of its own costs one queue pop and push (O(log n)).
//
// Same-frame rules: waits begun in a frame are never resumed in that frame; due waits resume in order
// of deadline, then of the order they began. Stopped sequences are freed at once when waiting, or at
// the end of their current step when running; their queue entries go stale and are skipped.
//
// A sequence is in one of three phases (SequenceState::Phase): running (inside a step), waiting (at a
// wait, with a queue entry) or stopping (stopped while running; freed when its step returns). A free
// slot has no phase of its own: its generation no longer matches any queue entry.

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace cr {

class Log;

namespace detail {
struct SequenceState {
  Sequence::Handle handle;
  Component* owner = nullptr;
  SequenceScheduler* scheduler = nullptr;
  SequenceState* prev = nullptr;  // the owner's list
  SequenceState* next = nullptr;
  uint32_t slot = 0;
  uint32_t generation = 0;
  enum class Phase : uint8_t {
    running,   // inside a step right now
    waiting,   // at a wait, queued for its deadline
    stopping,  // stopped inside its step: no later step runs, freed when the step returns
  };
  Phase phase = Phase::running;
};
}  // namespace detail

class SequenceScheduler {
 public:
  SequenceScheduler(Log& log, const Time& time);
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  /// Takes over `sequence` for `owner` and runs its first step now.
  void start(Component& owner, Sequence sequence);
  /// Ends every sequence of `owner` (see the file comment for the running one).
  void stopAll(Component& owner);
  /// Resumes every sequence whose wait is due at the current scaled time.
  void runDue();

  /// Called by Wait::await_suspend.
  void schedule(detail::SequenceState& s, double seconds);

  /// Sequences running or waiting.
  size_t live() const { return live_; }
  size_t countFor(const Component& owner) const;
  /// Batches of waits queued or staged, stale ones included (for tests of the bookkeeping).
  size_t queued() const { return queue_.size() + staged_.size(); }

 private:
  struct Item {
    uint32_t slot;
    uint32_t generation;
  };
  // Waits begun in one frame with one deadline share a batch, resumed in the order they began; the
  // queue orders batches by deadline, then by the order of their first wait.
  struct Batch {
    double deadline = 0;
    uint64_t order = 0;
    uint64_t frame = 0;
    std::vector<Item> items;
  };
  // Queue entries carry their keys so ordering never touches the batches' memory.
  struct Queued {
    double deadline;
    uint64_t order;
    Batch* batch;
  };
  struct Later {
    bool operator()(const Queued& a, const Queued& b) const {
      return a.deadline != b.deadline ? a.deadline > b.deadline : a.order > b.order;
    }
  };

  Batch& stagedBatch(double deadline);
  void recycle(Batch* b);

  detail::SequenceState& allocate();
  void release(detail::SequenceState& s);
  void resume(detail::SequenceState& s);
  void link(detail::SequenceState& s);
  void unlink(detail::SequenceState& s);

  Log& log_;
  const Time& time_;
  std::vector<std::unique_ptr<detail::SequenceState>> slots_;
  std::vector<uint32_t> free_;
  std::vector<std::unique_ptr<Batch>> batches_;  // owns every batch
  std::vector<Batch*> spare_;
  std::priority_queue<Queued, std::vector<Queued>, Later> queue_;
  std::vector<Batch*> staged_;  // begun since the last runDue; queued there once their frame has passed
  uint64_t order_ = 0;
  size_t live_ = 0;
};

}  // namespace cr
