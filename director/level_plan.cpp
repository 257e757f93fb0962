// The level plan at work: its steps, the openings it describes, and the first step that the openings
// and several mid-level cut-scenes share.

#include "director/level_plan.h"

#include "platform/runtime.h"
#include "triggers/Player.h"

namespace cr {

using level_plan::EndLine;
using level_plan::Op;
using level_plan::Path;

// Runs a list of plan steps from first to last, resolving each step's member pointers on this
// director as it goes. Steps marked for the other way in are passed over: of level 1's ten in-play
// steps the opening runs five and the skip eight.
void Gamplay::applyPlan(const level_plan::Row& row, std::span<const level_plan::Step> steps, Path way) {
  for (const level_plan::Step& s : steps) {
    // With kBoth as the way, only unmarked steps run; wellFormed makes sure that a level without
    // an opening has no others.
    if (s.path != Path::kBoth && s.path != way) continue;
    switch (s.op) {
      case Op::kOn:
        (this->*s.object)->setActive(true);
        break;
      case Op::kOff:
        (this->*s.object)->setActive(false);
        break;
      case Op::kElementOn:
        (this->*s.objects)[static_cast<size_t>(s.index)]->setActive(true);
        break;
      case Op::kChildOn:
        (this->*s.object)->child(static_cast<size_t>(s.index)).setActive(true);
        break;
      case Op::kEngineSound:
        engineSound(this->*s.object, s.value);
        break;
      case Op::kMoveCar:
        moveCar(this->*s.object, this->*s.marker);
        break;
      case Op::kPlace:
        place(this->*s.object, this->*s.marker);
        break;
      case Op::kPlaceAtElement:
        place(this->*s.object, (this->*s.markers)[static_cast<size_t>(s.index)]);
        break;
      case Op::kDrag:
        part<RigidBody>(this->*s.object).drag = s.value;
        break;
      case Op::kTraffic:
        // The vehicle comes from the row, not the step, so one traffic() step serves every level.
        giveTraffic(this->*row.vehicle);
        break;
      case Op::kPlaySound:
        Gameplaysound->play();
        break;
      // The gangster-house door belongs to the player's trigger script, registered as the scene started.
      case Op::kCloseGangsterDoor:
        part<Animator>(Player::instance->MainDoor).play("GangsterHousedoorclose");
        break;
      case Op::kMeasureChase:
        checkdistance = true;
        break;
    }
  }
}

void Gamplay::beginCutscene(const CutsceneStart& start) {
  if (start.skippable) skipbtn->setActive(true);
  doublesppedbtn->setActive(true);
  if (start.carOff) Car->setActive(false);
  if (start.walkingOff) walkothings->setActive(false);
  if (start.drivingCameraOff) drivocam->setActive(false);
  if (start.drivingControlsOff) drivocavas->setActive(false);
  if (start.gameControlOff) GameControl->setActive(false);
  if (start.soundOff) Gameplaysound->stop();
  // The drag set here outlasts the cut-scene, so the calling sequence must lower it again, as
  // level5RoadScene does for Zemrada.
  if (start.held) part<RigidBody>(this->*start.held).drag = start.holdDrag;
  start.root->setActive(true);
}

// The in-play steps come first, then the four end lines in the row's own order. Level 1 stops the
// sequences first and still goes through the other three.
void Gamplay::endOpening(const level_plan::Row& row) {
  applyPlan(row, row.inPlay, Path::kOpening);
  for (EndLine line : row.opening.end) {
    switch (line) {
      case EndLine::kStopSequences:
        stopAllSequences();
        break;
      case EndLine::kNormalSpeed:
        time().setTimeScale(1);
        break;
      case EndLine::kDoubleSpeedOff:
        doublesppedbtn->setActive(false);
        break;
      case EndLine::kSkipOff:
        skipbtn->setActive(false);
        break;
    }
  }
}

// The level counts from 0, so Level5 passes 4. It is not range-checked here, and the row must have
// an opening, because its root is used at once.
Sequence Gamplay::playOpening(int level) {
  const level_plan::Row& row = level_plan::kPlan[level];
  beginCutscene({.root = this->*row.opening.root,
                 .skippable = true,
                 .carOff = row.opening.carOff,
                 .drivingCameraOff = row.opening.drivingViewOff,
                 .drivingControlsOff = row.opening.drivingViewOff});
  co_await wait(row.opening.seconds);

  endOpening(row);
}

}  // namespace cr
