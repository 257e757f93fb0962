#include "platform/objective.h"

#include "platform/scene.h"

namespace cr {

void Objective::describe(Declaration<Objective>& d) {
  d.field("text", &Objective::text)
      .field("control", &Objective::control)
      .field("step", &Objective::step)
      .field("marker", &Objective::marker)
      .field("leadsTo", &Objective::leadsTo)
      .optional("doneWhenOn", &Objective::doneWhenOn);
}

bool Objective::open() const {
  if (!isActiveAndEnabled()) return false;
  const GameObject* done = doneWhenOn.get();
  return !(done && done->activeInHierarchy());
}

std::vector<Ref<Objective>> gatherObjectives(const Scene& scene) {
  std::vector<Ref<Objective>> out;
  scene.visit([&](GameObject& o) {
    for (Objective* objective : o.getComponents<Objective>()) out.emplace_back(objective);
  });
  return out;
}

const Objective* currentObjective(const std::vector<Ref<Objective>>& objectives, bool driving) {
  // The goal: the lowest step open, its first objective, and the first of that step that fits.
  const Objective* goal = nullptr;
  const Objective* fitting = nullptr;
  for (const Ref<Objective>& r : objectives) {
    const Objective* o = r.get();
    if (!o || !o->open() || o->alreadyThere(driving)) continue;
    if (!goal || o->step < goal->step) {
      goal = o;
      fitting = nullptr;
    }
    if (!fitting && o->step == goal->step && o->fits(driving)) fitting = o;
  }
  if (!goal || fitting) return fitting ? fitting : goal;
  // The goal needs the other way of moving: the way to it.
  for (const Ref<Objective>& r : objectives) {
    const Objective* o = r.get();
    if (!o || !o->open() || !o->fits(driving) || o->leadsTo.empty()) continue;
    if (goal->fits(o->leadsTo == "car")) return o;
  }
  return goal;
}

}  // namespace cr
