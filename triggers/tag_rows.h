#pragma once
// Tag rows of the trigger scripts: one table per event of a script, each row saying what a volume with
// that tag does. The event handler runs the rows and the script's declaration reads the same rows (the
// tags it reacts to and the door states it plays), so the two cannot drift apart.

#include <span>
#include <string_view>

#include "director/Gamplay.h"
#include "platform/declare.h"
#include "platform/log.h"
#include "triggers/door.h"

namespace cr {

/// An object a row reaches: its "Class.field" (or own "field") label, as the scene check reads it, and
/// how to reach it when the row runs.
template <class Self>
struct RowTarget {
  std::string_view field;
  Ref<GameObject>& (*get)(Self&) = nullptr;
  explicit operator bool() const { return get != nullptr; }
};

/// A field of the level director, reached through `Gamplay.instance`.
template <class Self, Ref<GameObject> Gamplay::*M>
Ref<GameObject>& onDirector(Self&) {
  return Gamplay::instance.require().*M;
}

/// A public operation of the level director, called on `Gamplay.instance`.
template <class Self, void (Gamplay::*Op)()>
void callDirector(Self&) {
  (Gamplay::instance.require().*Op)();
}

enum class Volume { Stays, SwitchedOff };

/// One row, its actions in this order: the volume off, the door plays its state, the log line, the
/// object switched, the operation called.
template <class Self>
struct TagRow {
  std::string_view tag;
  Volume volume = Volume::Stays;
  RowTarget<Self> door{};
  std::string_view state{};
  int layer = 0;  // kFirstLayerWithState: the first layer that has the state
  std::string_view logLine{};
  RowTarget<Self> switched{};
  bool switchOn = true;
  void (*call)(Self&) = nullptr;
};

/// Runs every row whose tag is `other`'s, in table order. Each row is its own test, but an object has one
/// tag, so at most one row applies.
template <class Self>
void runRows(std::span<const TagRow<Self>> rows, Self& self, GameObject& other) {
  const std::string& tag = other.tag();
  for (const TagRow<Self>& row : rows) {
    if (tag != row.tag) continue;
    if (row.volume == Volume::SwitchedOff) other.setActive(false);
    if (row.door) playDoor(row.door.get(self), row.state, row.layer);
    if (!row.logLine.empty()) self.log().info(std::string(row.logLine));
    if (row.switched) row.switched.get(self)->setActive(row.switchOn);
    if (row.call) row.call(self);
  }
}

/// Declares what the rows react to and play: their tags, and each door's state for the scene check.
template <class Self>
void declareRows(Declaration<Self>& d, std::span<const TagRow<Self>> rows) {
  for (const TagRow<Self>& row : rows) {
    d.reactsTo(row.tag);
    if (row.door) d.plays(row.door.field, {std::string(row.state)});
  }
}

}  // namespace cr
