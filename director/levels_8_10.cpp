// The story of levels 8 to 10: the level-8 arrival at the hero's house and the cut-scene inside, the
// level-9 opening and its fourth pick-up and drop-off, the level-10 opening and its two endings (escaped
// or caught), with the operations the trigger scripts call to start them. Waits are seconds of scaled
// time; each cut-scene's length is the story's (story_timings.h), and each opening is its level's plan
// row (level_plan.h).

#include "director/Gamplay.h"
#include "director/story_timings.h"
#include "platform/runtime.h"
#include "shell/Level_Selection.h"

namespace cr {

namespace {
// Drag that holds a car still through a cut-scene of level 9, and the one it drives on with afterwards.
constexpr float kLevel9HoldDrag = 20;
constexpr float kLevel9DriveDrag = 0.1f;
}  // namespace

void Gamplay::brenlowhouse() { startSequence(brenlowhouseLevel8()); }
void Gamplay::midcutsceneLevel8() { startSequence(Level8midcutscene()); }
void Gamplay::CutsceneLevel8End() { startSequence(EndScutsceneLevel8()); }
void Gamplay::level9pickscene4th() { startSequence(Level9cutscenepickfourth()); }
void Gamplay::level9dropscene4th() { startSequence(Level9cutscenedropfourth()); }
void Gamplay::Endlevel10() { startSequence(Level10end()); }
void Gamplay::levelfail10() { startSequence(FailCutscenelevel10()); }

// A hand-over under a black cover, not a cut-scene: no skip or double-speed button, the time scale and
// the other sequences left alone. The car stays where drag 1000 stops it, silent.
Sequence Gamplay::brenlowhouseLevel8() {
  GameControl->setActive(false);
  Gameplaysound->stop();
  part<RigidBody>(Car).drag = 1000;
  engineSound(Car, 0);
  blackimg->setActive(true);
  Cubelevel8start->setActive(false);
  cubemidlevel8->setActive(true);
  co_await wait(1);

  const int L = Level_Selection::LevelNO;
  blackimg->setActive(false);
  drivocavas->setActive(false);
  drivocam->setActive(false);
  driver->setActive(false);
  lighting->setActive(true);
  Gangster2->setActive(false);
  Gangster1->setActive(true);
  place(Gangster1, Gangsterposition);
  walkothings->setActive(true);
  DirectionalArrows[L]->setActive(false);
  AnimatedArrowsbylevels[L]->setActive(true);
}

// Ends with the player at the wheel of Car at its marker; gamingcontrol stays off for the rest of the
// level.
Sequence Gamplay::Level8midcutscene() {
  doublesppedbtn->setActive(true);
  walkothings->setActive(false);
  Gameplaysound->stop();
  Level8CutSceneThings->setActive(true);
  gamingcontrol->setActive(false);
  co_await wait(story::seconds("Level8CutSceneThings"));

  Level8CutSceneThings->setActive(false);
  blackimg->setActive(false);
  Car->setActive(true);
  lighting->setActive(false);
  moveCar(Car, carpostionrotationlevel8);
  engineSound(Car, 1);
  Car->child(1).setActive(true);
  Car->child(3).setActive(true);
  drivocam->setActive(true);
  GameControl->setActive(true);
  drivocavas->setActive(true);
  part<RigidBody>(Car).drag = 0.05f;
  Gameplaysound->play();
  doublesppedbtn->setActive(false);
  time().setTimeScale(1);
  stopAllSequences();
}

Sequence Gamplay::EndScutsceneLevel8() {
  doublesppedbtn->setActive(true);
  parkAtOrigin(Car);
  drivocam->setActive(false);
  Gameplaysound->stop();
  GameControl->setActive(false);
  drivocavas->setActive(false);
  EndCutsceneLevel8things->setActive(true);
  co_await wait(story::seconds("EndCutsceneLevel8things"));

  closingStep({.cutscene = EndCutsceneLevel8things, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::Level9() { return playOpening(8); }

// The background sound is not started again: the rest of level 9 plays without it.
Sequence Gamplay::Level9cutscenepickfourth() {
  beginCutscene({.root = PersonsLevel9pickscene[3],
                 .drivingCameraOff = true,
                 .gameControlOff = true,
                 .soundOff = true,
                 .held = &Gamplay::Car,
                 .holdDrag = kLevel9HoldDrag});
  co_await wait(story::seconds("PersonsLevel9pickscene[3]"));

  PersonsLevel9pickscene[3]->setActive(false);
  blackimg->setActive(false);
  drivocam->setActive(true);
  GameControl->setActive(true);
  part<RigidBody>(Car).drag = kLevel9DriveDrag;
  doublesppedbtn->setActive(false);
  time().setTimeScale(1);
  stopAllSequences();
}

Sequence Gamplay::Level9cutscenedropfourth() {
  beginCutscene({.root = personsleve9ldropscene[3],
                 .drivingCameraOff = true,
                 .gameControlOff = true,
                 .soundOff = true,
                 .held = &Gamplay::Car,
                 .holdDrag = kLevel9HoldDrag});
  co_await wait(story::seconds("personsleve9ldropscene[3]"));

  closingStep({.cutscene = personsleve9ldropscene[3], .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep();
}

Sequence Gamplay::Level10() { return playOpening(9); }

// The first step takes the police car out of play, so neither ending can start the other.
Sequence Gamplay::Level10end() {
  doublesppedbtn->setActive(true);
  parkAtOrigin(quenzarcar);
  policecar->setActive(false);
  GameControl->setActive(false);
  drivocavas->setActive(false);
  drivocam->setActive(false);
  Gameplaysound->stop();
  EndCutsceneLevel10->setActive(true);
  co_await wait(story::seconds("EndCutsceneLevel10"));

  closingStep({.cutscene = EndCutsceneLevel10, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  awardStep(true);  // the last level: no Next
}

// Mirrors the level-won ending up to its last step, which shows the fail panel and leaves the coins.
Sequence Gamplay::FailCutscenelevel10() {
  doublesppedbtn->setActive(true);
  parkAtOrigin(quenzarcar);
  policecar->setActive(false);
  Gameplaysound->stop();
  drivocam->setActive(false);
  GameControl->setActive(false);
  drivocavas->setActive(false);
  Levelfail10->setActive(true);
  co_await wait(story::seconds("Levelfail10"));

  closingStep({.cutscene = Levelfail10, .muteListener = true});
  co_await wait(kClosingWaitSeconds);

  Loading->setActive(false);
  failpanel->setActive(true);
  stopAllSequences();
}

}  // namespace cr
