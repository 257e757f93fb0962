// The story of levels 1 to 4: the openings, the level-4 mid-level cut-scene and the level ends, with the
// operations the trigger scripts call to start them. Waits are seconds of scaled time.

#include "director/Gamplay.h"
#include "platform/runtime.h"

namespace cr {

void Gamplay::VillaHousekidnapers() { startSequence(EndCutscenelevel2()); }
void Gamplay::HomeNathaliyan() { startSequence(nathaliyan()); }
void Gamplay::BrenlowanHouse() { startSequence(BrenlowHouse()); }
void Gamplay::brenlowLastcutScene() { startSequence(Level4cutSceneEnd()); }

Sequence Gamplay::Level1StartCutScene() {
  skipbtn->setActive(true);
  doublesppedbtn->setActive(true);
  StartcutsceneLevel1->setActive(true);
  co_await wait(40);

  AnimatedArrows->setActive(true);
  drivocavas->setActive(false);
  walkothings->setActive(true);
  StartcutsceneLevel1->setActive(false);
  WalkingPeoples[0]->setActive(true);
  stopAllSequences();
  time().setTimeScale(1);
  doublesppedbtn->setActive(false);
  skipbtn->setActive(false);
}

Sequence Gamplay::Level2StartCutScene() {
  skipbtn->setActive(true);
  doublesppedbtn->setActive(true);
  StartCutdsceneLevel2->setActive(true);
  co_await wait(59.5);

  StartCutdsceneLevel2->setActive(false);
  Cornerimg->setActive(false);
  drivocavas->setActive(false);
  walkothings->setActive(true);
  WalkingPeoples[1]->setActive(true);
  stopAllSequences();
  doublesppedbtn->setActive(false);
  time().setTimeScale(1);
  skipbtn->setActive(false);
}

Sequence Gamplay::EndCutscenelevel2() {
  doublesppedbtn->setActive(true);
  drivocavas->setActive(false);
  drivocam->setActive(false);
  parkAtOrigin(Car);
  Gameplaysound->stop();
  walkothings->setActive(false);
  CutSceneEndLevel2->setActive(true);
  co_await wait(1);

  part<Animator>(VillaHouseDoor).play("GangsterHousedoorclose", 0);
  co_await wait(56);

  closingStep({.cutscene = CutSceneEndLevel2, .cornerOff = true, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::nathaliyan() {
  doublesppedbtn->setActive(true);
  parkAtOrigin(Car);
  drivocam->setActive(false);
  Gameplaysound->stop();
  GameControl->setActive(false);
  NathaliyanhousecutScene->setActive(true);
  co_await wait(1);

  drivocavas->setActive(false);
  co_await wait(15.5);

  closingStep({.cutscene = NathaliyanhousecutScene, .cornerOff = true, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::StartCutSceneLevel4() {
  skipbtn->setActive(true);
  doublesppedbtn->setActive(true);
  CutSceneLevel4->setActive(true);
  co_await wait(30);

  CutSceneLevel4->setActive(false);
  blackimg->setActive(false);
  drivocavas->setActive(false);
  walkothings->setActive(true);
  WalkingPeoples[3]->setActive(true);
  stopAllSequences();
  doublesppedbtn->setActive(false);
  time().setTimeScale(1);
  skipbtn->setActive(false);
}

Sequence Gamplay::BrenlowHouse() {
  doublesppedbtn->setActive(true);
  GameControl->setActive(false);
  drivocam->setActive(false);
  Gameplaysound->stop();
  lighting->setActive(true);
  co_await wait(0.2);

  // The car is held by a high drag and silenced while the hero walks on.
  drivocavas->setActive(false);
  part<RigidBody>(Car).drag = 10;
  engineSound(Car, 0);
  BrenlowHouseCutSceneLevel4->setActive(true);
  co_await wait(12);

  BrenlowHouseCutSceneLevel4->setActive(false);
  walkothings->setActive(true);
  Gangster2->setActive(false);
  Gangster1->setActive(true);
  driver->setActive(false);
  Gangster1->transform().setPosition(Gangsterposition->position());
  Gangster1->transform().setRotation(Gangsterposition->rotation());
  doublesppedbtn->setActive(false);
  time().setTimeScale(1);
  stopAllSequences();
}

Sequence Gamplay::Level4cutSceneEnd() {
  doublesppedbtn->setActive(true);
  walkothings->setActive(false);
  Gameplaysound->stop();
  brenlowlastCutsceneLevel4->setActive(true);
  co_await wait(31);

  closingStep({.cutscene = brenlowlastCutsceneLevel4});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

}  // namespace cr
