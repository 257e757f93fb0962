/*
 * Gives objects slots in a table, reusing the last freed slot first; remove() raises the slot's
 * generation, so a number noted earlier no longer matches its next occupant.
 */
#include "platform/ref.h"

namespace cr::detail {

uint32_t HandleTable::add(Handled* h) {
  if (!free_.empty()) {
    const uint32_t i = free_.back();
    free_.pop_back();
    slots_[i].target = h;
    return i;
  }
  slots_.push_back(Slot{h, 1});
  return static_cast<uint32_t>(slots_.size() - 1);
}

void HandleTable::remove(uint32_t index) {
  Slot& s = slots_[index];
  s.target = nullptr;
  if (++s.generation == 0) s.generation = 1;  // 0 means "never assigned" in a Ref
  free_.push_back(index);
}

}  // namespace cr::detail
