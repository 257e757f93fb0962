// The director's creation, the level set-up when the gameplay scene starts, and the per-frame work.

#include <string>

#include "director/Gamplay.h"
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

  switch (L) {
    case 0:
      giveTraffic(Car);
      startSequence(Level1StartCutScene());
      break;
    case 1:
      giveTraffic(Car);
      startSequence(Level2StartCutScene());
      break;
    case 2:  // starts at the wheel of Car
      drivocam->setActive(true);
      GameControl->setActive(true);
      part<RigidBody>(Car).drag = 0.05f;
      engineSound(Car, 1);
      giveTraffic(Car);
      driver->setActive(true);
      lady->setActive(true);
      lighting->setActive(false);
      WalkingPeoples[2]->setActive(true);
      Gameplaysound->play();
      break;
    case 3:
      giveTraffic(Car);
      startSequence(StartCutSceneLevel4());
      break;
    case 4:
      giveTraffic(Zemrada);
      startSequence(Level5());
      break;
    case 5:
      giveTraffic(Zemrada);
      place(Zemrada, zemradapositonrptationlevel6);
      startSequence(Level6());
      break;
    case 6:  // starts at the wheel of quenzarcar
      giveTraffic(quenzarcar);
      drivocam->setActive(true);
      GameControl->setActive(true);
      Car->setActive(false);
      Zemrada->setActive(false);
      quenzarcar->setActive(true);
      moveCar(quenzarcar, quenzarcarposrotlvl7);
      engineSound(quenzarcar, 1);
      AnimatedArrowsbylevels[6]->setActive(true);
      WalkingPeoples[6]->setActive(true);
      Gameplaysound->play();
      break;
    case 7:  // starts on foot
      giveTraffic(Car);
      drivocavas->setActive(false);
      Gangster1->setActive(true);
      place(Gangster1, GangsterpositioninLevels[L]);
      walkothings->setActive(true);
      WalkingPeoples[7]->setActive(true);
      break;
    case 8:
      giveTraffic(Car);
      startSequence(Level9());
      break;
    case 9:
      checkdistance = true;
      giveTraffic(quenzarcar);
      startSequence(Level10());
      break;
    default:
      break;
  }
}

void Gamplay::update() {
  const int L = Level_Selection::LevelNO;
  StopCar();
  if (hidesCarExit(L)) carexitbtn->setActive(false);
  // A LevelNO written from outside the level menu may be no level at all: then there is no number to
  // show, and L + 1 could overflow.
  if (L < 0 || L >= Level_Selection::kLevels) return;
  i = L + 1;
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
