// The cut-scene skip: a rewarded advert, then every sequence of the director ends and the level goes
// straight into play with steps of its own for each level. It leaves the time scale and the skip,
// double-speed and driving-control layers as they are.

#include "director/Gamplay.h"
#include "platform/ads.h"
#include "shell/Level_Selection.h"
#include "triggers/Player.h"

namespace cr {

void Gamplay::skiping() {
  ads().showRewardedInterstitial(*this, [this] { skip(); });
}

void Gamplay::handOverOnFoot() {
  Gangster1->setActive(true);
  thirdpersoncamera->setActive(true);
  walkothings->setActive(true);
}

void Gamplay::skip() {
  stopAllSequences();
  blackimg->setActive(false);
  switch (Level_Selection::LevelNO) {
    case 0:
      handOverOnFoot();
      StartcutsceneLevel1->setActive(false);
      WalkingPeoples[0]->setActive(true);
      Cornerimg->setActive(false);
      textlevel1->setActive(false);
      AnimatedArrows->setActive(true);
      break;
    case 1:
      handOverOnFoot();
      Cornerimg->setActive(false);
      StartCutdsceneLevel2->setActive(false);
      WalkingPeoples[1]->setActive(true);
      textlevel2->setActive(false);
      break;
    case 3:
      // The gangster-house door belongs to the player's trigger script, registered as the scene started.
      handOverOnFoot();
      part<Animator>(Player::instance->MainDoor).play("GangsterHousedoorclose");
      CutSceneLevel4->setActive(false);
      WalkingPeoples[3]->setActive(true);
      cubelevel4->setActive(true);
      break;
    case 4:
      handOverOnFoot();
      StartCutSceneLevel5->setActive(false);
      Zemrada->setActive(true);
      engineSound(Zemrada, 0);
      moveCar(Zemrada, zemradapositonrptation);
      Car->setActive(false);
      WalkingPeoples[4]->setActive(true);
      break;
    case 5:
      handOverOnFoot();
      Car->setActive(false);
      StartCutSceneLevel6->setActive(false);
      Zemrada->setActive(true);
      Zemrada->child(1).setActive(true);
      Zemrada->child(2).setActive(true);
      WalkingPeoples[5]->setActive(true);
      break;
    case 8:
      StartCutSceneLevel9->setActive(false);
      WalkingPeoples[8]->setActive(true);
      cubelevel9->setActive(true);
      break;
    case 9:
      // The chase car's distance check starts as quenzarcar comes on: the set-up set checkdistance.
      Car->setActive(false);
      StartsceneLevel->setActive(false);
      drivocam->setActive(true);
      GameControl->setActive(true);
      quenzarcar->setActive(true);
      quenzarcar->child(1).setActive(true);
      moveCar(quenzarcar, quenzarcarposrotlvl10);
      engineSound(quenzarcar, 1);
      quenzarcar->child(1).setActive(true);
      policecar->setActive(true);
      WalkingPeoples[9]->setActive(true);
      break;
    default:  // levels 3, 7 and 8 have no opening to replace, nor has any other number
      break;
  }
}

}  // namespace cr
