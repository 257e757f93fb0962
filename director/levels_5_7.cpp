// The story of levels 5 to 7: the openings of levels 5 and 6, the two level-5 cut-scenes on the road
// and the level ends, with the operations the car trigger scripts call to start them. Waits are seconds
// of scaled time.

#include "director/Gamplay.h"
#include "platform/runtime.h"

namespace cr {

void Gamplay::cutscene1stperson() { startSequence(Level5cutscene1stPerson()); }
void Gamplay::Cutscene2ndperson() { startSequence(Level5cutScene2ndPerson()); }
void Gamplay::CutsceneEndLevel5() { startSequence(Bankrobbery()); }
void Gamplay::EndCutSceneLevel6() { startSequence(endlevelscene6()); }
void Gamplay::EndsceneLevel7() { startSequence(EndCutSceneLevel7()); }

Sequence Gamplay::Level5() {
  skipbtn->setActive(true);
  doublesppedbtn->setActive(true);
  Car->setActive(false);
  StartCutSceneLevel5->setActive(true);
  co_await wait(28.5);

  // Zemrada waits at its marker with a silent engine until the player gets in.
  StartCutSceneLevel5->setActive(false);
  blackimg->setActive(false);
  walkothings->setActive(true);
  Zemrada->setActive(true);
  engineSound(Zemrada, 0);
  moveCar(Zemrada, zemradapositonrptation);
  WalkingPeoples[4]->setActive(true);
  doublesppedbtn->setActive(false);
  time().setTimeScale(1);
  stopAllSequences();
  skipbtn->setActive(false);
}

Sequence Gamplay::Level5cutscene1stPerson() { return level5RoadScene(firstpersonLevel5); }

Sequence Gamplay::Level5cutScene2ndPerson() { return level5RoadScene(SecondpersonLevel5); }

// Zemrada is held by a high drag while `scene` plays, then driving goes on. Neither road scene restarts
// the background sound or touches the driving touch controls.
Sequence Gamplay::level5RoadScene(Ref<GameObject> scene) {
  doublesppedbtn->setActive(true);
  drivocam->setActive(false);
  GameControl->setActive(false);
  Gameplaysound->stop();
  part<RigidBody>(Zemrada).drag = 10;
  scene->setActive(true);
  co_await wait(10);

  scene->setActive(false);
  blackimg->setActive(false);
  drivocam->setActive(true);
  GameControl->setActive(true);
  part<RigidBody>(Zemrada).drag = 0.05f;
  doublesppedbtn->setActive(false);
  time().setTimeScale(1);
  stopAllSequences();
}

Sequence Gamplay::Bankrobbery() {
  doublesppedbtn->setActive(true);
  drivocam->setActive(false);
  Gameplaysound->stop();
  parkAtOrigin(Zemrada);
  GameControl->setActive(false);
  co_await wait(0.2);

  drivocavas->setActive(false);
  EndCutSceneLevel5->setActive(true);
  co_await wait(64);

  // The sound stays on through this end.
  engineSound(Zemrada, 0);
  closingStep({.cutscene = EndCutSceneLevel5});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::Level6() {
  skipbtn->setActive(true);
  doublesppedbtn->setActive(true);
  Car->setActive(false);
  drivocam->setActive(false);
  drivocavas->setActive(false);
  StartCutSceneLevel6->setActive(true);
  co_await wait(27);

  StartCutSceneLevel6->setActive(false);
  blackimg->setActive(false);
  walkothings->setActive(true);
  Zemrada->setActive(true);
  Zemrada->child(1).setActive(true);
  Zemrada->child(2).setActive(true);
  WalkingPeoples[5]->setActive(true);
  skipbtn->setActive(false);
  doublesppedbtn->setActive(false);
  time().setTimeScale(1);
  stopAllSequences();
}

Sequence Gamplay::endlevelscene6() {
  doublesppedbtn->setActive(true);
  drivocam->setActive(false);
  Gameplaysound->stop();
  parkAtOrigin(Zemrada);
  GameControl->setActive(false);
  EndSceneLevel6things->setActive(true);
  co_await wait(1);

  drivocavas->setActive(false);
  co_await wait(49);

  closingStep({.cutscene = EndSceneLevel6things, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::EndCutSceneLevel7() {
  doublesppedbtn->setActive(true);
  drivocam->setActive(false);
  parkAtOrigin(quenzarcar);
  Gameplaysound->stop();
  GameControl->setActive(false);
  EndScutSceneLevel7->setActive(true);
  co_await wait(1);

  drivocavas->setActive(false);
  co_await wait(29);

  closingStep({.cutscene = EndScutSceneLevel7, .cornerOff = true, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

}  // namespace cr
