// What the player controls, derived from the director's control layers and the traffic's player car.

#include "app/window/control.h"

#include "app/window/camera_rig.h"
#include "director/Gamplay.h"
#include "platform/packages.h"
#include "platform/scene.h"

namespace cr {
namespace {

bool on(const Ref<GameObject>& layer) {
  const GameObject* o = layer.get();
  return o && o->activeInHierarchy();
}

}  // namespace

Controlled controlledNow(Scene& scene) {
  Controlled c;
  const Gamplay* director = Gamplay::instance.get();
  if (!director || &director->gameObject().scene() != &scene) return c;
  // A cut-scene's camera on: the story has the view, whatever layers the scene left on under it.
  if (storyCameraOn(scene, *director)) return c;
  if (on(director->walkothings)) {
    scene.visit([&](GameObject& o) {
      if (c.hero || !o.activeInHierarchy()) return;
      if (auto* h = o.getComponent<CharacterController>(); h && h->enabled()) {
        c.kind = Controlled::Kind::Hero;
        c.body = &o;
        c.hero = h;
      }
    });
    return c;
  }
  if (!on(director->drivocavas) || !on(director->GameControl)) return c;
  const TrafficSystem* traffic = director->trafficComponent.get();
  Transform* player = traffic ? traffic->player.get() : nullptr;
  if (!player) return c;
  GameObject& car = player->gameObject();
  auto* v = car.getComponent<VehicleController>();
  if (!car.activeInHierarchy() || !v || !v->enabled()) return c;
  c.kind = Controlled::Kind::Car;
  c.body = &car;
  c.car = v;
  return c;
}

}  // namespace cr
