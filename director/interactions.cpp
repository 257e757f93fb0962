// The interaction sequences: getting into and out of the cars, the pub of level 1 (arrival, waiter,
// gangster and the level-1 ending), the pub and house doors, and the seat belt after a rewarded advert.
// Waits are seconds of scaled time. A hand-over switches figures, cameras and control layers in a fixed
// order and frees or holds the car through its rigid-body drag; nothing records which way the hero moves.

#include "director/Gamplay.h"
#include "director/story_timings.h"
#include "platform/runtime.h"
#include "shell/Level_Selection.h"

namespace cr {

namespace {
// Rigid-body drag: a car the player drives, the car parked at the pub, the car held after getting out.
constexpr float kDrivingDrag = 0.05f;
constexpr float kPubDrag = 10;
constexpr float kHeldDrag = 1000;
// Pub music while the waiter and the gangster scenes play, and after the waiter has waved.
constexpr float kPubMusicLow = 0.1f;
constexpr float kPubMusicNormal = 0.5f;
}  // namespace

void Gamplay::CarOpenDoor() { startSequence(EnteringCar()); }
void Gamplay::ZemradaOpenDoor() { startSequence(Enterzemrada()); }
void Gamplay::carstopbtn() { startSequence(Exitaince()); }
void Gamplay::pubopendoorbtn() { part<Animator>(PubDoor).play("pubDooropen", 0); }
void Gamplay::HouseDoorbring() { part<Animator>(HouseDoor).play("DoorOpenig", 0); }
void Gamplay::playbbbb() { startSequence(PubGangsta()); }
void Gamplay::waiterhub() { startSequence(waitering()); }

// With no advert ready the service shows nothing and the reward never comes; the player may press again.
void Gamplay::Seatbelted() {
  ads().showRewardedInterstitial(*this, [this] { sitting(); });
}

void Gamplay::sitting() { startSequence(Seat()); }

Sequence Gamplay::EnteringCar() {
  const int L = Level_Selection::LevelNO;
  Gangster1->setActive(false);
  Gangster2->setActive(true);
  walkothings->setActive(false);
  co_await wait(0.5);

  CarDooropenSound->play();
  co_await wait(0.5);

  AnimatedArrowsbylevels[L]->setActive(false);
  part<RigidBody>(Car).drag = kDrivingDrag;
  part<Animator>(CarDoor).play("Left DOOR Open", 0);
  co_await wait(2.15);

  part<Animator>(CarDoor).play("Left DOOR Close", 0);
  co_await wait(0.5);

  CarDoorCloseSound->play();
  Gangster2->setActive(false);
  driver->setActive(true);
  co_await wait(1);

  drivocavas->setActive(true);
  GameControl->setActive(true);
  Gameplaysound->play();
  DirectionalArrows[L]->setActive(true);
  engineSound(Car, 1);
}

// The black cover hides the change of figures, so there is no door animation and no door sound.
Sequence Gamplay::Enterzemrada() {
  const int L = Level_Selection::LevelNO;
  Gangster1->setActive(false);
  walkothings->setActive(false);
  blackimg->setActive(true);
  Zemrada->transform().child(0).gameObject().setActive(true);
  cubeLevelzemrada->setActive(false);
  co_await wait(0.5);

  blackimg->setActive(false);
  AnimatedArrowsbylevels[L]->setActive(true);
  carexitbtn->setActive(false);
  drivocavas->setActive(true);
  part<RigidBody>(Zemrada).drag = kDrivingDrag;
  drivocam->setActive(true);
  co_await wait(0.5);

  GameControl->setActive(true);
  Gameplaysound->play();
  engineSound(Zemrada, 1);
}

// Always works on Car; the car stays held by its drag until a sequence frees it again.
Sequence Gamplay::Exitaince() {
  const int L = Level_Selection::LevelNO;
  Gangster2->setActive(false);
  driver->setActive(false);
  Gangster3->setActive(true);
  GameControl->setActive(false);
  CarDooropenSound->play();
  Gameplaysound->stop();
  part<RigidBody>(Car).drag = kHeldDrag;
  DirectionalArrows[L]->setActive(false);
  part<Animator>(CarDoor).play("Left DOOR Open", 0);
  co_await wait(3.15);

  part<Animator>(CarDoor).play("Left DOOR Close", 0);
  co_await wait(0.5);

  // Gangster1 shows where it was last switched off until the next step puts it at the marker.
  CarDoorCloseSound->play();
  Gangster1->setActive(true);
  co_await wait(2);

  drivocavas->setActive(false);
  AnimatedArrowsbylevels[L]->setActive(true);
  Gangster3->setActive(false);
  walkothings->setActive(true);
  engineSound(Car, 0);
  drivocam->setActive(false);
  place(Gangster1, Gangsterposition);
}

// The car is left with drag 10 and a silent engine; the background sound stays stopped.
Sequence Gamplay::PubEntering() {
  part<RigidBody>(Car).drag = kPubDrag;
  blackimg->setActive(true);
  Gameplaysound->stop();
  GameControl->setActive(false);
  co_await wait(1);

  cubelevel1->setActive(true);
  engineSound(Car, 0);
  Gangster2->setActive(false);
  driver->setActive(false);
  Gangster1->setActive(true);
  drivocavas->setActive(false);
  place(Gangster1, Gangsterposition);
  walkothings->setActive(true);
  drivocam->setActive(false);
  AnimatedArrows->setActive(true);
  blackimg->setActive(false);
}

// The waiter keeps walking its route after the sequence ends. Its audio source is only enabled: whether
// that makes it sound is set on the source.
Sequence Gamplay::waitering() {
  GangsterCamera->setActive(true);
  Gangster1->setActive(false);
  thirdpersoncontrol->setActive(false);
  PubMusic->setVolume(kPubMusicLow);
  part<Animator>(waiter).play("Dancing", 0);
  part<PathFollower>(waiter).setEnabled(true);
  co_await wait(3);

  Gangster1->setActive(true);
  part<AudioSource>(waiter).setEnabled(true);
  GangsterCamera->setActive(false);
  thirdpersoncontrol->setActive(true);
  part<Animator>(waiter).play("Waving", 0);
  co_await wait(1);

  PubMusic->setVolume(kPubMusicNormal);
  Gangstervoice->play();
  part<Animator>(waiter).play("Dancing", 0);
}

// The end of level 1. Unlike the other level ends it keeps doublesppedbtn, the time scale and the
// listener volume as they are, so a double speed chosen earlier lasts through the win panel.
Sequence Gamplay::PubGangsta() {
  walkothings->setActive(false);
  Gameplaysound->stop();
  Car->setActive(false);
  CarDoorCloseSound->stop();
  PubMusic->setVolume(kPubMusicLow);
  AnimatedArrows->setActive(false);
  pubCutScene->setActive(true);
  co_await wait(story::seconds("pubCutScene"));

  pub->setActive(false);
  closingStep({.cutscene = pubCutScene, .cornerOff = true, .normalSpeed = false});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::Seat() {
  Seatbelt->setActive(true);
  co_await wait(2.5);

  Seatbelt->setActive(false);
  stopAllSequences();
}

}  // namespace cr
