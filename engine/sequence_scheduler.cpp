#include "engine/sequence_scheduler.h"

#include <string>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/time.h"

namespace cr {

namespace {
// Deadlines are sums of float-sized frame lengths kept in double; a wait that lands within this much of
// a frame's time counts as reached in that frame.
constexpr double kDeadlineSlack = 1e-7;
using Phase = detail::SequenceState::Phase;
}  // namespace

void Wait::await_suspend(Sequence::Handle h) const {
  detail::SequenceState* s = h.promise().state;
  s->scheduler->schedule(*s, seconds);
}

SequenceScheduler::SequenceScheduler(Log& log, const Time& time) : log_(log), time_(time) {}

SequenceScheduler::~SequenceScheduler() {
  for (auto& s : slots_)
    if (s->handle) s->handle.destroy();
}

detail::SequenceState& SequenceScheduler::allocate() {
  if (free_.empty()) {
    slots_.push_back(std::make_unique<detail::SequenceState>());
    slots_.back()->slot = static_cast<uint32_t>(slots_.size() - 1);
    free_.push_back(slots_.back()->slot);
  }
  detail::SequenceState& s = *slots_[free_.back()];
  free_.pop_back();
  ++s.generation;
  s.scheduler = this;
  s.phase = Phase::running;
  ++live_;
  return s;
}

void SequenceScheduler::release(detail::SequenceState& s) {
  unlink(s);
  if (s.handle) s.handle.destroy();
  s.handle = {};
  s.owner = nullptr;
  ++s.generation;  // stale queue entries no longer match
  free_.push_back(s.slot);
  --live_;
}

void SequenceScheduler::link(detail::SequenceState& s) {
  s.prev = nullptr;
  s.next = s.owner->sequences_;
  if (s.next) s.next->prev = &s;
  s.owner->sequences_ = &s;
}

void SequenceScheduler::unlink(detail::SequenceState& s) {
  if (!s.owner) return;
  if (s.prev)
    s.prev->next = s.next;
  else
    s.owner->sequences_ = s.next;
  if (s.next) s.next->prev = s.prev;
  s.prev = s.next = nullptr;
}

void SequenceScheduler::start(Component& owner, Sequence sequence) {
  if (!sequence.valid()) return;
  detail::SequenceState& s = allocate();
  s.handle = sequence.release();
  s.handle.promise().state = &s;
  s.owner = &owner;
  link(s);
  resume(s);
}

void SequenceScheduler::resume(detail::SequenceState& s) {
  s.phase = Phase::running;
  s.handle.resume();
  auto& promise = s.handle.promise();
  if (promise.error) {
    std::string what;
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
      what = "unknown error";
    }
    log_.error(what + " (sequence of " + std::string(s.owner->typeName()) + " on \"" +
               s.owner->gameObject().name() + "\" ended)");
    release(s);
    return;
  }
  if (s.phase == Phase::stopping || s.handle.done())
    release(s);
  else
    s.phase = Phase::waiting;  // its step ended at a wait, which queued it
}

SequenceScheduler::Batch& SequenceScheduler::stagedBatch(double deadline) {
  // The newest staged batches are the likeliest match (a frame's waits of one length end together).
  const uint64_t frame = time_.frameCount();
  for (size_t i = staged_.size(), seen = 0; i-- > 0 && seen < 4; ++seen) {
    Batch* b = staged_[i];
    if (b->frame != frame) break;
    if (b->deadline == deadline) return *b;
  }
  Batch* b;
  if (spare_.empty()) {
    batches_.push_back(std::make_unique<Batch>());
    b = batches_.back().get();
  } else {
    b = spare_.back();
    spare_.pop_back();
  }
  b->deadline = deadline;
  b->order = order_++;
  b->frame = frame;
  b->items.clear();
  staged_.push_back(b);
  return *b;
}

void SequenceScheduler::recycle(Batch* b) {
  b->items.clear();
  spare_.push_back(b);
}

void SequenceScheduler::schedule(detail::SequenceState& s, double seconds) {
  if (s.phase == Phase::stopping) return;  // freed when its step returns to resume()
  if (!(seconds > 0)) seconds = 0;
  stagedBatch(time_.time() + seconds).items.push_back(Item{s.slot, s.generation});
}

void SequenceScheduler::stopAll(Component& owner) {
  detail::SequenceState* s = owner.sequences_;
  while (s) {
    detail::SequenceState* next = s->next;
    if (s->phase == Phase::running)
      s->phase = Phase::stopping;  // freed when its step returns to resume()
    else if (s->phase == Phase::waiting)
      release(*s);
    s = next;
  }
}

void SequenceScheduler::runDue() {
  const uint64_t frame = time_.frameCount();
  // Queue what was staged in earlier frames; waits begun in this frame never resume in it.
  size_t keep = 0;
  for (Batch* b : staged_) {
    if (b->frame < frame)
      queue_.push(Queued{b->deadline, b->order, b});
    else
      staged_[keep++] = b;
  }
  staged_.resize(keep);

  const double now = time_.time() + kDeadlineSlack;
  while (!queue_.empty() && queue_.top().deadline <= now) {
    Batch* b = queue_.top().batch;
    queue_.pop();
    // Index loop: resuming may stage new batches but never touches this one.
    for (size_t i = 0; i < b->items.size(); ++i) {
      const Item it = b->items[i];
      detail::SequenceState& s = *slots_[it.slot];
      if (s.generation != it.generation || s.phase != Phase::waiting) continue;  // stale
      resume(s);
    }
    recycle(b);
  }
}

size_t SequenceScheduler::countFor(const Component& owner) const {
  size_t n = 0;
  for (auto* s = owner.sequences_; s; s = s->next)
    if (s->phase != Phase::stopping) ++n;
  return n;
}

}  // namespace cr
