// The story of levels 5 to 7: the openings of levels 5 and 6, the two level-5 cut-scenes on the road
// and the level ends, with the operations the car trigger scripts call to start them. Waits are seconds
// of scaled time; each cut-scene's length is the story's (story_timings.h), and each opening is its
// level's plan row (level_plan.h).

#include "director/Gamplay.h"
#include "director/story_timings.h"
#include "platform/runtime.h"

namespace cr {

void Gamplay::cutscene1stperson() { startSequence(Level5cutscene1stPerson()); }
void Gamplay::Cutscene2ndperson() { startSequence(Level5cutScene2ndPerson()); }
void Gamplay::CutsceneEndLevel5() { startSequence(Bankrobbery()); }
void Gamplay::EndCutSceneLevel6() { startSequence(endlevelscene6()); }
void Gamplay::EndsceneLevel7() { startSequence(EndCutSceneLevel7()); }

Sequence Gamplay::Level5() { return playOpening(4); }

Sequence Gamplay::Level5cutscene1stPerson() { return level5RoadScene(firstpersonLevel5); }

Sequence Gamplay::Level5cutScene2ndPerson() { return level5RoadScene(SecondpersonLevel5); }

// Zemrada is held by a high drag while `scene` plays, then driving goes on. Neither road scene restarts
// the background sound or touches the driving touch controls.
static_assert(story::seconds("firstpersonLevel5") == story::seconds("SecondpersonLevel5"),
              "the two road scenes share one sequence");
Sequence Gamplay::level5RoadScene(Ref<GameObject> scene) {
  beginCutscene({.root = scene,
                 .drivingCameraOff = true,
                 .gameControlOff = true,
                 .soundOff = true,
                 .held = &Gamplay::Zemrada,
                 .holdDrag = 10});
  co_await wait(story::seconds("firstpersonLevel5"));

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
  co_await wait(story::seconds("EndCutSceneLevel5"));

  // The sound stays on through this end.
  engineSound(Zemrada, 0);
  closingStep({.cutscene = EndCutSceneLevel5});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::Level6() { return playOpening(5); }

Sequence Gamplay::endlevelscene6() {
  doublesppedbtn->setActive(true);
  drivocam->setActive(false);
  Gameplaysound->stop();
  parkAtOrigin(Zemrada);
  GameControl->setActive(false);
  EndSceneLevel6things->setActive(true);
  constexpr double kControlsGo = 1;
  co_await wait(kControlsGo);

  drivocavas->setActive(false);
  co_await wait(story::seconds("EndSceneLevel6things") - kControlsGo);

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
  constexpr double kControlsGo = 1;
  co_await wait(kControlsGo);

  drivocavas->setActive(false);
  co_await wait(story::seconds("EndScutSceneLevel7") - kControlsGo);

  closingStep({.cutscene = EndScutSceneLevel7, .cornerOff = true, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

}  // namespace cr
