// The operations of levels 5 to 10 and the cut-scene skip, in the director's declaration.

#include "director/Gamplay.h"

namespace cr {

// Ties text names to the director's members, so that an operation or sequence can be named by a
// string. The ops of levels 5 to 7 each start one sequence: cutscene1stperson, for example, starts
// Level5cutscene1stPerson. Every name repeats its member's spelling, capitals included, so
// renaming a member means changing its string as well.
void Gamplay::describeLevels5to10(Declaration<Gamplay>& d) {
  d.op("cutscene1stperson", &Gamplay::cutscene1stperson);
  d.op("Cutscene2ndperson", &Gamplay::Cutscene2ndperson);
  d.op("CutsceneEndLevel5", &Gamplay::CutsceneEndLevel5);
  d.op("EndCutSceneLevel6", &Gamplay::EndCutSceneLevel6);
  d.op("EndsceneLevel7", &Gamplay::EndsceneLevel7);
  d.sequence("Level5", &Gamplay::Level5);
  d.sequence("Level5cutscene1stPerson", &Gamplay::Level5cutscene1stPerson);
  d.sequence("Level5cutScene2ndPerson", &Gamplay::Level5cutScene2ndPerson);
  d.sequence("Bankrobbery", &Gamplay::Bankrobbery);
  d.sequence("Level6", &Gamplay::Level6);
  d.sequence("endlevelscene6", &Gamplay::endlevelscene6);
  // A sequence, started by the op EndsceneLevel7, although the similar name EndCutSceneLevel6
  // above belongs to an op.
  d.sequence("EndCutSceneLevel7", &Gamplay::EndCutSceneLevel7);

  d.op("brenlowhouse", &Gamplay::brenlowhouse);
  d.op("midcutsceneLevel8", &Gamplay::midcutsceneLevel8);
  d.op("CutsceneLevel8End", &Gamplay::CutsceneLevel8End);
  d.op("level9pickscene4th", &Gamplay::level9pickscene4th);
  d.op("level9dropscene4th", &Gamplay::level9dropscene4th);
  d.op("Endlevel10", &Gamplay::Endlevel10);
  d.op("levelfail10", &Gamplay::levelfail10);
  d.sequence("brenlowhouseLevel8", &Gamplay::brenlowhouseLevel8);
  d.sequence("Level8midcutscene", &Gamplay::Level8midcutscene);
  d.sequence("EndScutsceneLevel8", &Gamplay::EndScutsceneLevel8);
  d.sequence("Level9", &Gamplay::Level9);
  d.sequence("Level9cutscenepickfourth", &Gamplay::Level9cutscenepickfourth);
  d.sequence("Level9cutscenedropfourth", &Gamplay::Level9cutscenedropfourth);
  d.sequence("Level10", &Gamplay::Level10);
  d.sequence("Level10end", &Gamplay::Level10end);
  d.sequence("FailCutscenelevel10", &Gamplay::FailCutscenelevel10);

  d.op("skiping", &Gamplay::skiping);
  d.op("skip", &Gamplay::skip);
  // The state that the plan's kCloseGangsterDoor step plays on the player script's door, which
  // level 4 does only when its opening is skipped.
  d.plays("Player.MainDoor", {"GangsterHousedoorclose"});
}

}  // namespace cr
