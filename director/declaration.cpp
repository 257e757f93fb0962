// The director's declaration: its fields in declaration order, its operations and sequences, and the
// animator states it plays, for the scene loader, the scene check and playtests.

#include "director/Gamplay.h"
#include "shell/Level_Selection.h"

namespace cr {

// Gives the director's members the string names by which scene data, checks and playtests reach
// them. Each entry pairs a name with a pointer to the member, so the compiler checks the pointer
// but not the text. The fields come first, in the order the class declares them, then the
// operations and sequences of the menus and of levels 1 to 4, then one animator state. Two helpers
// finish the work on the same declaration object. A new or renamed member needs its entry changed
// here or in the matching helper, along with any scene data that uses the name.
void Gamplay::describe(Declaration<Gamplay>& d) {
  // The member is static, so this passes an ordinary pointer to one Ref shared by the whole class,
  // where the entries below pass pointers to members of a particular director.
  d.staticField("instance", &Gamplay::instance);
  d.field("trafficComponent", &Gamplay::trafficComponent);
  d.field("CarDoor", &Gamplay::CarDoor);
  d.field("Gangster1", &Gamplay::Gangster1);
  d.field("Gangster2", &Gamplay::Gangster2);
  d.field("Gangster3", &Gamplay::Gangster3);
  d.field("CarEnterButton", &Gamplay::CarEnterButton);
  d.field("drivocavas", &Gamplay::drivocavas);
  // describeInteractions() uses this name again as a plain string to require a rigid body and a
  // vehicle controller, as it does for Zemrada and quenzarcar. Renaming one of the three means
  // changing both places.
  d.field("Car", &Gamplay::Car);
  d.field("drivocam", &Gamplay::drivocam);
  d.field("thirdpersoncamera", &Gamplay::thirdpersoncamera);
  d.field("thirdpersoncontrol", &Gamplay::thirdpersoncontrol);
  d.field("blackimg", &Gamplay::blackimg);
  // Declared with optional() instead of field(), like seven other references in this list. Code
  // that starts to rely on one of them should revisit that choice here too.
  d.optional("lights", &Gamplay::lights);
  d.optional("PubDoorBell", &Gamplay::PubDoorBell);
  d.field("PubDoor", &Gamplay::PubDoor);
  d.field("pubCutScene", &Gamplay::pubCutScene);
  d.field("AnimatedArrows", &Gamplay::AnimatedArrows);
  d.field("Loading", &Gamplay::Loading);
  d.field("WinPanel", &Gamplay::WinPanel);
  d.field("pub", &Gamplay::pub);
  d.field("StartcutsceneLevel1", &Gamplay::StartcutsceneLevel1);
  d.field("HouseDoor", &Gamplay::HouseDoor);
  d.optional("HouseDoorbtn", &Gamplay::HouseDoorbtn);
  d.field("waiter", &Gamplay::waiter);
  d.field("GangsterCamera", &Gamplay::GangsterCamera);
  d.field("pubing", &Gamplay::pubing);
  d.field("Cornerimg", &Gamplay::Cornerimg);
  d.field("StartCutdsceneLevel2", &Gamplay::StartCutdsceneLevel2);
  d.field("VillaHouseDoor", &Gamplay::VillaHouseDoor);
  d.optional("Level2carreturningposition", &Gamplay::Level2carreturningposition);
  d.field("CutSceneEndLevel2", &Gamplay::CutSceneEndLevel2);
  d.field("walkothings", &Gamplay::walkothings);
  d.field("NathaliyanhousecutScene", &Gamplay::NathaliyanhousecutScene);
  d.field("driver", &Gamplay::driver);
  d.field("lady", &Gamplay::lady);
  d.field("lighting", &Gamplay::lighting);
  d.field("CutSceneLevel4", &Gamplay::CutSceneLevel4);
  d.field("NathalyainHouseDoor", &Gamplay::NathalyainHouseDoor);
  d.field("GameControl", &Gamplay::GameControl);
  d.field("BrenlowHouseCutSceneLevel4", &Gamplay::BrenlowHouseCutSceneLevel4);
  d.field("brenlowlastCutsceneLevel4", &Gamplay::brenlowlastCutsceneLevel4);
  d.field("Zemrada", &Gamplay::Zemrada);
  d.field("StartCutSceneLevel5", &Gamplay::StartCutSceneLevel5);
  d.field("zemradadoor", &Gamplay::zemradadoor);
  d.field("firstpersonLevel5", &Gamplay::firstpersonLevel5);
  d.field("SecondpersonLevel5", &Gamplay::SecondpersonLevel5);
  d.field("EndCutSceneLevel5", &Gamplay::EndCutSceneLevel5);
  // The member is a Ref to a Transform, not to a GameObject; moveCar() and place() take their
  // markers in this form.
  d.field("zemradapositonrptation", &Gamplay::zemradapositonrptation);
  d.field("StartCutSceneLevel6", &Gamplay::StartCutSceneLevel6);
  // This is the button's GameObject. CarExitbtn, further down, is a Ref to a Button, and the two
  // names differ only in the case of two letters, so lookups and scene data must keep the case
  // exact.
  d.field("carexitbtn", &Gamplay::carexitbtn);
  d.field("nextbtn", &Gamplay::nextbtn);
  d.field("EndSceneLevel6things", &Gamplay::EndSceneLevel6things);
  d.field("zemradapositonrptationlevel6", &Gamplay::zemradapositonrptationlevel6);
  d.field("quenzarcar", &Gamplay::quenzarcar);
  d.field("quenzarcarposrotlvl7", &Gamplay::quenzarcarposrotlvl7);
  d.field("quenzarcarposrotlvl10", &Gamplay::quenzarcarposrotlvl10);
  d.field("ThiefHouseDoor", &Gamplay::ThiefHouseDoor);
  d.field("EndScutSceneLevel7", &Gamplay::EndScutSceneLevel7);
  d.field("Level8CutSceneThings", &Gamplay::Level8CutSceneThings);
  d.field("carpostionrotationlevel8", &Gamplay::carpostionrotationlevel8);
  d.field("EndCutsceneLevel8things", &Gamplay::EndCutsceneLevel8things);
  d.field("StartCutSceneLevel9", &Gamplay::StartCutSceneLevel9);
  d.field("policecar", &Gamplay::policecar);
  d.field("StartsceneLevel", &Gamplay::StartsceneLevel);
  d.field("EndCutsceneLevel10", &Gamplay::EndCutsceneLevel10);
  d.field("Levelfail10", &Gamplay::Levelfail10);
  d.field("failpanel", &Gamplay::failpanel);
  d.field("Seatbelt", &Gamplay::Seatbelt);
  d.optional("Dancingganster", &Gamplay::Dancingganster);
  d.field("dancigbtn", &Gamplay::dancigbtn);
  d.optional("dancingoffbtn", &Gamplay::dancingoffbtn);
  d.optional("stagecamera", &Gamplay::stagecamera);
  d.field("skipbtn", &Gamplay::skipbtn);
  d.field("textlevel1", &Gamplay::textlevel1);
  d.field("textlevel2", &Gamplay::textlevel2);
  d.field("cubelevel4", &Gamplay::cubelevel4);
  d.field("cubelevel9", &Gamplay::cubelevel9);
  d.field("Instructionpanel", &Gamplay::Instructionpanel);
  d.optional("startbtn", &Gamplay::startbtn);
  d.field("gamingcontrol", &Gamplay::gamingcontrol);
  d.field("MainDoor", &Gamplay::MainDoor);
  d.field("Cubelevel8start", &Gamplay::Cubelevel8start);
  d.field("cubemidlevel8", &Gamplay::cubemidlevel8);
  d.field("cubelevel1", &Gamplay::cubelevel1);
  d.field("cubeLevelzemrada", &Gamplay::cubeLevelzemrada);
  d.field("doublesppedbtn", &Gamplay::doublesppedbtn);
  d.field("ifcar", &Gamplay::ifcar);
  d.field("checkdistance", &Gamplay::checkdistance);
  // Naming a private member is legal here because describe() belongs to the class; the same line
  // in a free function would not compile.
  d.privateField("Carspeed", &Gamplay::Carspeed);
  d.field("CarExitbtn", &Gamplay::CarExitbtn);
  d.field("CarDooropenSound", &Gamplay::CarDooropenSound);
  d.field("CarDoorCloseSound", &Gamplay::CarDoorCloseSound);
  d.field("PubMusic", &Gamplay::PubMusic);
  d.field("Gangstervoice", &Gamplay::Gangstervoice);
  d.field("Gangsterposition", &Gamplay::Gangsterposition);
  // The third argument ties the array to the number of levels, so changing kLevels changes what is
  // declared for all four perLevel arrays at once.
  d.perLevel("GangsterpositioninLevels", &Gamplay::GangsterpositioninLevels, Level_Selection::kLevels);
  d.perLevel("LevelSelector", &Gamplay::LevelSelector, Level_Selection::kLevels);
  d.perLevel("Carposition", &Gamplay::Carposition, Level_Selection::kLevels);
  d.perLevel("AnimatedArrowsbylevels", &Gamplay::AnimatedArrowsbylevels, Level_Selection::kLevels);
  // A plain field although it is an array: its length is not tied to the level count, and the same
  // holds for the two level-9 person arrays below.
  d.field("DirectionalArrows", &Gamplay::DirectionalArrows);
  d.field("PersonsLevel9pickscene", &Gamplay::PersonsLevel9pickscene);
  d.field("personsleve9ldropscene", &Gamplay::personsleve9ldropscene);
  d.perLevel("WalkingPeoples", &Gamplay::WalkingPeoples, Level_Selection::kLevels);
  d.field("Pausepanel", &Gamplay::Pausepanel);
  // Despite their names, soundimg and Musicimg are sliders, while Music, Sound and Gameplaysound
  // are the audio sources.
  d.field("soundimg", &Gamplay::soundimg);
  d.field("Musicimg", &Gamplay::Musicimg);
  d.field("Music", &Gamplay::Music);
  d.field("Sound", &Gamplay::Sound);
  d.field("Gameplaysound", &Gamplay::Gameplaysound);
  d.field("TotalReward", &Gamplay::TotalReward);
  d.field("Levelno", &Gamplay::Levelno);
  // Counts from 1, unlike Level_Selection::LevelNO, which counts from 0: on level 3 this is 3 and
  // LevelNO is 2.
  d.privateField("i", &Gamplay::i);

  d.op("StopCar", &Gamplay::StopCar);

  // The two volume setters take a float, while the other operations named in this function take no
  // argument.
  d.op("SetMusicVolume", &Gamplay::SetMusicVolume);
  d.op("SetSoundEffectsVolume", &Gamplay::SetSoundEffectsVolume);
  d.op("steering", &Gamplay::steering);
  d.op("Buttons", &Gamplay::Buttons);
  d.op("gyro", &Gamplay::gyro);
  d.op("pause", &Gamplay::pause);
  d.op("Resume", &Gamplay::Resume);
  d.op("Restart", &Gamplay::Restart);
  d.op("Home", &Gamplay::Home);
  d.op("Next", &Gamplay::Next);
  d.op("addoublespeed", &Gamplay::addoublespeed);
  // Calling this by name doubles the speed without the rewarded advert that addoublespeed() asks
  // for first.
  d.op("doublespeed", &Gamplay::doublespeed);

  // The four starters return void and so go through op(); the functions that return a Sequence are
  // registered with sequence() below.
  d.op("VillaHousekidnapers", &Gamplay::VillaHousekidnapers);
  d.op("HomeNathaliyan", &Gamplay::HomeNathaliyan);
  d.op("BrenlowanHouse", &Gamplay::BrenlowanHouse);
  d.op("brenlowLastcutScene", &Gamplay::brenlowLastcutScene);
  // A sequence called by name runs on the director, so stopAllSequences() ends it, including when
  // awardStep() does so at the end of a level.
  d.sequence("Level1StartCutScene", &Gamplay::Level1StartCutScene);
  d.sequence("Level2StartCutScene", &Gamplay::Level2StartCutScene);
  d.sequence("EndCutscenelevel2", &Gamplay::EndCutscenelevel2);
  d.sequence("nathaliyan", &Gamplay::nathaliyan);
  d.sequence("StartCutSceneLevel4", &Gamplay::StartCutSceneLevel4);
  d.sequence("BrenlowHouse", &Gamplay::BrenlowHouse);
  d.sequence("Level4cutSceneEnd", &Gamplay::Level4cutSceneEnd);
  // The first string repeats the field name declared above and the second must match a state in
  // that door's animator. The compiler checks neither.
  d.plays("VillaHouseDoor", {"GangsterHousedoorclose"});

  // Both helpers add to the same d. describeInteractions() refers to fields such as CarDoor and
  // waiter by name, so keep these calls after the field entries.
  describeLevels5to10(d);
  describeInteractions(d);
}

}  // namespace cr
