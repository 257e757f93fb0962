// The story of levels 1 to 4: the openings, the level-4 mid-level cut-scene and the level ends, with the
// operations the trigger scripts call to start them. Waits are seconds of scaled time; each cut-scene's
// length is the story's (story_timings.h), and each opening is its level's plan row (level_plan.h).

#include "director/Gamplay.h"
#include "director/story_timings.h"
#include "platform/runtime.h"

namespace cr {

void Gamplay::VillaHousekidnapers() { startSequence(EndCutscenelevel2()); }
void Gamplay::HomeNathaliyan() { startSequence(nathaliyan()); }
void Gamplay::BrenlowanHouse() { startSequence(BrenlowHouse()); }
void Gamplay::brenlowLastcutScene() { startSequence(Level4cutSceneEnd()); }

Sequence Gamplay::Level1StartCutScene() { return playOpening(0); }

Sequence Gamplay::Level2StartCutScene() { return playOpening(1); }

Sequence Gamplay::EndCutscenelevel2() {
  doublesppedbtn->setActive(true);
  drivocavas->setActive(false);
  drivocam->setActive(false);
  parkAtOrigin(Car);
  Gameplaysound->stop();
  walkothings->setActive(false);
  CutSceneEndLevel2->setActive(true);
  constexpr double kDoorCloses = 1;
  co_await wait(kDoorCloses);

  part<Animator>(VillaHouseDoor).play("GangsterHousedoorclose", 0);
  co_await wait(story::seconds("CutSceneEndLevel2") - kDoorCloses);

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
  constexpr double kControlsGo = 1;
  co_await wait(kControlsGo);

  drivocavas->setActive(false);
  co_await wait(story::seconds("NathaliyanhousecutScene") - kControlsGo);

  closingStep({.cutscene = NathaliyanhousecutScene, .cornerOff = true, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::StartCutSceneLevel4() { return playOpening(3); }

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
  co_await wait(story::seconds("BrenlowHouseCutSceneLevel4"));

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
  beginCutscene({.root = brenlowlastCutsceneLevel4, .walkingOff = true, .soundOff = true});
  co_await wait(story::seconds("brenlowlastCutsceneLevel4"));

  closingStep({.cutscene = brenlowlastCutsceneLevel4});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

}  // namespace cr
