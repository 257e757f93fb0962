// The director's creation, the level set-up when the gameplay scene starts (as the level plan gives it),
// and the per-frame work.

#include <iterator>
#include <limits>
#include <string>

#include "director/level_plan.h"
#include "platform/runtime.h"
#include "shell/Level_Selection.h"

namespace cr {

Ref<Gamplay> Gamplay::instance{"Gamplay.instance"};

namespace {
// Levels whose car-exit button stays hidden whatever the speed: 5, 6, 7 and 10.
bool hidesCarExit(int level) { return level == 4 || level == 5 || level == 6 || level == 9; }
constexpr float kCarExitMaxKmh = 10;
}  // namespace

void Gamplay::awake() { instance = this; }

void Gamplay::start() {
  const int L = Level_Selection::LevelNO;

  ads().showBanner(0);
  runtime().setListenerVolume(1);

  Car->setActive(true);
  moveCar(Car, Carposition[L]);
  place(Gangster1, GangsterpositioninLevels[L]);
  LevelSelector[L]->setActive(true);

  Musicimg->setValue(Music->volume());
  soundimg->setValue(Sound->volume());
  // Added after the first values are set, so setting them above calls neither.
  Ref<Gamplay> self(this);
  Musicimg->addListener([self](float v) {
    if (Gamplay* g = self.get()) g->SetMusicVolume(v);
  });
  soundimg->addListener([self](float v) {
    if (Gamplay* g = self.get()) g->SetSoundEffectsVolume(v);
  });

  // The plan's row: the steps before the opening and then the opening, or the level straight in play.
  if (L < 0 || L >= static_cast<int>(std::size(level_plan::kPlan))) return;
  const level_plan::Row& row = level_plan::kPlan[L];
  if (row.opening.sequence) {
    applyPlan(row, row.setUp, level_plan::Path::kOpening);
    startSequence((this->*row.opening.sequence)());
  } else {
    applyPlan(row, row.inPlay, level_plan::Path::kBoth);
  }
}

void Gamplay::update() {
  const int L = Level_Selection::LevelNO;
  StopCar();
  if (hidesCarExit(L)) carexitbtn->setActive(false);
  // A level number set from outside can be any int: the shown number saturates instead of wrapping.
  i = L < std::numeric_limits<int>::max() ? L + 1 : L;
  Levelno->text = std::to_string(i);
}

void Gamplay::StopCar() {
  ifcar = true;
  const float kmh = part<VehicleController>(Car).currentSpeedKmh();
  // A speed that is not a number fails both tests and changes nothing.
  if (kmh <= kCarExitMaxKmh)
    CarExitbtn->gameObject().setActive(true);
  else if (kmh > kCarExitMaxKmh)
    CarExitbtn->gameObject().setActive(false);
}

void Gamplay::giveTraffic(const Ref<GameObject>& vehicle) {
  trafficComponent->player = &vehicle->transform();
}

void Gamplay::moveCar(const Ref<GameObject>& car, const Ref<Transform>& marker) {
  RigidBody& body = part<RigidBody>(car);
  body.movePosition(marker->position());
  body.moveRotation(marker->rotation());
}

void Gamplay::place(const Ref<GameObject>& object, const Ref<Transform>& marker) {
  Transform& t = object->transform();
  t.setPosition(marker->position());
  t.setRotation(marker->rotation());
}

void Gamplay::engineSound(const Ref<GameObject>& car, float volume) {
  VehicleController& v = part<VehicleController>(car);
  v.maxEngineSoundVolume = volume;
  v.idleEngineSoundVolume = volume;
}

void Gamplay::parkAtOrigin(const Ref<GameObject>& car) { car->transform().setPosition({0, 0, 0}); }

}  // namespace cr
