#pragma once
// A gameplay scene for the trigger scripts: the director scene of the director tests, its doors given
// animators with two layers, and tagged volumes made on demand.
//
// Door layers: the gangster-house doors (the director's `MainDoor` and the player script's own) hold
// their states only on layer 1, so a state played "on the first layer that has it" shows there; every
// other door holds its states on both layers, so a state played on layer 0 leaves layer 1 idle. The
// waiter has what its sequence plays on.

#include <string>
#include <vector>

#include "engine/physics_world.h"
#include "platform/audio.h"
#include "tests/director_fixture.h"

namespace cr::testing {

class TriggerScene : public DirectorScene {
 public:
  static constexpr int kLevel3 = 2;  // no opening sequence, so the director starts with none running

  explicit TriggerScene(int level = kLevel3) : DirectorScene(level) {
    const std::vector<std::string> houseDoor = {"GangsterHousedooropen", "GangsterHousedooropeninnerside",
                                                "GangsterHousedoorclose"};
    door(obj("MainDoor"), {}, houseDoor);
    door(obj("PubDoor"), {"pubDooropen"}, {"pubDooropen"});
    door(obj("HouseDoor"), {"DoorOpenig"}, {"DoorOpenig"});
    door(obj("VillaHouseDoor"), houseDoor, houseDoor);
    door(obj("ThiefHouseDoor"), houseDoor, houseDoor);
    const std::vector<std::string> gate = {"MainGAteBusniessManHouseClose", "MainGAteBusniessManHouseOpen"};
    door(obj("NathalyainHouseDoor"), gate, gate);
    obj("policecar").setTag("policecar");
    // What the waiter sequence plays on.
    GameObject& w = obj("waiter");
    w.addComponent<Animator>().addLayer("Base", {"Idle", "Dancing"});
    w.addComponent<AudioSource>().setEnabled(false);
    w.addComponent<PathFollower>().setEnabled(false);
  }

  /// An active object carrying `tag`, as a trigger volume of the scene.
  GameObject& volume(const std::string& tag) {
    GameObject& v = f.object("volume " + tag);
    v.setTag(tag);
    return v;
  }
  /// An object with an animator of two layers, "Base" and "Upper", each starting in "Idle".
  static Animator& door(GameObject& o, std::vector<std::string> base, std::vector<std::string> upper) {
    Animator* a = o.getComponent<Animator>();
    if (!a) a = &o.addComponent<Animator>();
    a->layers().clear();
    base.insert(base.begin(), "Idle");
    upper.insert(upper.begin(), "Idle");
    a->addLayer("Base", base);
    a->addLayer("Upper", upper);
    return *a;
  }
  static const Animator::Layer& layer(GameObject& o, int index) {
    return o.getComponent<Animator>()->layers().at(static_cast<size_t>(index));
  }
};

}  // namespace cr::testing
