#pragma once
// Gamplay: the level director of the gameplay scene, one per scene.
//
// It holds a reference to every scene object a level switches, moves, plays or sounds; when the scene
// starts it turns the shared city into the chosen level; once per frame it keeps the car-exit button and
// the level number current; and it offers the operations that the in-level buttons, the trigger scripts
// (through `instance`) and its own timed sequences call. Every sequence runs on the director, so
// stopAllSequences() ends them all.
//
// Sources, one job each:
//   level_plan.h      the ten-row level plan: vehicle, opening, set-up and in-play steps of each level
//   level_plan.cpp    the plan's steps, the openings, and the first step shared by cut-scenes
//   level_setup.cpp   creation, level set-up (from the plan), per-frame work
//   menus.cpp         pause panel, volumes, control modes, restart / home / next, double speed
//   levels_1_4.cpp    the story sequences of levels 1 to 4 and their starters
//   level_won.cpp     the level-won ending (closing step, award step) shared by every level end
//   levels_5_7.cpp    the story sequences of levels 5 to 7 and their starters
//   levels_8_10.cpp   the story sequences of levels 8 to 10, the level-10 chase lost and won
//   skip.cpp          the cut-scene skip and its rewarded advert
//   interactions.cpp  cars, pub, doors, waiter and seat belt
//   combat.cpp        the four combat move buttons
//   declaration*.cpp  the fields and operations by name, for scene files, the check and playtests

#include <cstdint>
#include <span>
#include <string>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/declare.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace cr {

namespace level_plan {
struct Row;
struct Step;
enum class Path : uint8_t;
}  // namespace level_plan

class Gamplay final : public Component {
  CR_COMPONENT(Gamplay)

 public:
  /// The director of the current gameplay scene; absent once that scene is gone.
  static Ref<Gamplay> instance;

  // Fields, in declaration order. References are filled by the scene data.
  Ref<TrafficSystem> trafficComponent;
  Ref<GameObject> CarDoor;
  Ref<GameObject> Gangster1;
  Ref<GameObject> Gangster2;
  Ref<GameObject> Gangster3;
  Ref<GameObject> CarEnterButton;
  Ref<GameObject> drivocavas;
  Ref<GameObject> Car;  // rigid body and vehicle controller
  Ref<GameObject> drivocam;
  Ref<GameObject> thirdpersoncamera;
  Ref<GameObject> thirdpersoncontrol;
  Ref<GameObject> blackimg;
  Ref<GameObject> lights;
  Ref<GameObject> PubDoorBell;
  Ref<GameObject> PubDoor;
  Ref<GameObject> pubCutScene;
  Ref<GameObject> AnimatedArrows;
  Ref<GameObject> Loading;
  Ref<GameObject> WinPanel;
  Ref<GameObject> pub;
  Ref<GameObject> StartcutsceneLevel1;
  Ref<GameObject> HouseDoor;
  Ref<GameObject> HouseDoorbtn;
  Ref<GameObject> waiter;
  Ref<GameObject> GangsterCamera;
  Ref<GameObject> pubing;
  Ref<GameObject> Cornerimg;
  Ref<GameObject> StartCutdsceneLevel2;
  Ref<GameObject> VillaHouseDoor;  // animator with "GangsterHousedoorclose"
  Ref<GameObject> Level2carreturningposition;
  Ref<GameObject> CutSceneEndLevel2;
  Ref<GameObject> walkothings;
  Ref<GameObject> NathaliyanhousecutScene;
  Ref<GameObject> driver;
  Ref<GameObject> lady;
  Ref<GameObject> lighting;
  Ref<GameObject> CutSceneLevel4;
  Ref<GameObject> NathalyainHouseDoor;
  Ref<GameObject> GameControl;
  Ref<GameObject> BrenlowHouseCutSceneLevel4;
  Ref<GameObject> brenlowlastCutsceneLevel4;
  Ref<GameObject> Zemrada;  // rigid body and vehicle controller
  Ref<GameObject> StartCutSceneLevel5;
  Ref<GameObject> zemradadoor;
  Ref<GameObject> firstpersonLevel5;
  Ref<GameObject> SecondpersonLevel5;
  Ref<GameObject> EndCutSceneLevel5;
  Ref<Transform> zemradapositonrptation;
  Ref<GameObject> StartCutSceneLevel6;
  Ref<GameObject> carexitbtn;
  Ref<GameObject> nextbtn;
  Ref<GameObject> EndSceneLevel6things;
  Ref<Transform> zemradapositonrptationlevel6;
  Ref<GameObject> quenzarcar;  // rigid body, vehicle controller, chase car script
  Ref<Transform> quenzarcarposrotlvl7;
  Ref<Transform> quenzarcarposrotlvl10;
  Ref<GameObject> ThiefHouseDoor;
  Ref<GameObject> EndScutSceneLevel7;
  Ref<GameObject> Level8CutSceneThings;
  Ref<Transform> carpostionrotationlevel8;
  Ref<GameObject> EndCutsceneLevel8things;
  Ref<GameObject> StartCutSceneLevel9;
  Ref<GameObject> policecar;
  Ref<GameObject> StartsceneLevel;
  Ref<GameObject> EndCutsceneLevel10;
  Ref<GameObject> Levelfail10;
  Ref<GameObject> failpanel;
  Ref<GameObject> Seatbelt;
  Ref<GameObject> Dancingganster;
  Ref<GameObject> dancigbtn;
  Ref<GameObject> dancingoffbtn;
  Ref<GameObject> stagecamera;
  Ref<GameObject> skipbtn;
  Ref<GameObject> textlevel1;
  Ref<GameObject> textlevel2;
  Ref<GameObject> cubelevel4;
  Ref<GameObject> cubelevel9;
  Ref<GameObject> Instructionpanel;
  Ref<GameObject> startbtn;
  Ref<GameObject> gamingcontrol;
  Ref<GameObject> MainDoor;
  Ref<GameObject> Cubelevel8start;
  Ref<GameObject> cubemidlevel8;
  Ref<GameObject> cubelevel1;
  Ref<GameObject> cubeLevelzemrada;
  Ref<GameObject> doublesppedbtn;
  bool ifcar = false;          // set every frame by StopCar; nothing reads it
  bool checkdistance = false;  // the level-10 chase measures its distance to the police car while true

 private:
  float Carspeed = 0;  // not used

 public:
  Ref<Button> CarExitbtn;
  Ref<AudioSource> CarDooropenSound;
  Ref<AudioSource> CarDoorCloseSound;
  Ref<AudioSource> PubMusic;
  Ref<AudioSource> Gangstervoice;
  Ref<Transform> Gangsterposition;
  RefArray<Transform> GangsterpositioninLevels;  // one per level
  RefArray<GameObject> LevelSelector;            // one per level
  RefArray<Transform> Carposition;               // one per level
  RefArray<GameObject> AnimatedArrowsbylevels;   // one per level
  RefArray<GameObject> DirectionalArrows;
  RefArray<GameObject> PersonsLevel9pickscene;
  RefArray<GameObject> personsleve9ldropscene;
  RefArray<GameObject> WalkingPeoples;  // one per level
  Ref<GameObject> Pausepanel;
  Ref<Slider> soundimg;
  Ref<Slider> Musicimg;
  Ref<AudioSource> Music;
  Ref<AudioSource> Sound;
  Ref<AudioSource> Gameplaysound;
  Ref<UIText> TotalReward;
  Ref<UIText> Levelno;

 private:
  int i = 0;  // the level number Levelno shows, 1 to 10

 public:
  // Creation, set-up and per-frame work (level_setup.cpp).
  void awake() override;
  void start() override;
  void update() override;
  /// Shows the car-exit button at 10 km/h or less and hides it above.
  void StopCar();

  // In-level menus (menus.cpp).
  void SetMusicVolume(float volume);
  void SetSoundEffectsVolume(float volume);
  void steering();
  void Buttons();
  void gyro();
  void pause();
  void Resume();
  void Restart();
  void Home();
  void Next();
  /// Asks for a rewarded advert; the reward calls doublespeed().
  void addoublespeed();
  void doublespeed();

  // Levels 1 to 4 (levels_1_4.cpp): the starters called by the trigger scripts, and the sequences.
  void VillaHousekidnapers();
  void HomeNathaliyan();
  void BrenlowanHouse();
  void brenlowLastcutScene();
  Sequence Level1StartCutScene();
  Sequence Level2StartCutScene();
  Sequence EndCutscenelevel2();
  Sequence nathaliyan();
  Sequence StartCutSceneLevel4();
  Sequence BrenlowHouse();
  Sequence Level4cutSceneEnd();

  // The level-won ending (level_won.cpp). A level end runs closingStep(), waits kClosingWaitSeconds
  // and then runs awardStep(); its own extra clean-up goes right before closingStep().
  struct Closing {
    Ref<GameObject> cutscene;   // the cut-scene root switched off
    bool cornerOff = false;     // Cornerimg off
    bool muteListener = false;  // global listener volume 0
    bool normalSpeed = true;    // doublesppedbtn off and time scale 1 (every level end but level 1's)
  };
  static constexpr double kClosingWaitSeconds = 3.0;
  /// Coins added by every won level.
  static constexpr int kLevelReward = 5000;
  void closingStep(const Closing& closing);
  /// Win panel, coins, total; `hideNext` also hides the win panel's Next button (the last level).
  /// Stops every sequence of the director, the calling one included.
  void awardStep(bool hideNext = false);

  // The first step of a cut-scene (level_plan.cpp), in this order: skipbtn on (skippable),
  // doublesppedbtn on, then each chosen line, then the root on.
  struct CutsceneStart {
    Ref<GameObject> root;                      // the cut-scene root switched on last
    bool skippable = false;                    // skipbtn on: the level's opening
    bool carOff = false;                       // Car off
    bool walkingOff = false;                   // walkothings off
    bool drivingCameraOff = false;             // drivocam off
    bool drivingControlsOff = false;           // drivocavas off
    bool gameControlOff = false;               // GameControl off
    bool soundOff = false;                     // Gameplaysound stopped
    Ref<GameObject> Gamplay::*held = nullptr;  // a car held still by holdDrag while the scene plays
    float holdDrag = 0;
  };
  void beginCutscene(const CutsceneStart& start);
  /// The last step of a level's opening: the plan row's in-play steps for the opening, then its four
  /// end lines (sequences stopped, time scale 1, doublesppedbtn and skipbtn off) in the row's order.
  void endOpening(const level_plan::Row& row);

  // Levels 5 to 10 and the cut-scene skip (levels_5_7.cpp, levels_8_10.cpp, skip.cpp).
  // Levels 5 to 7: the starters called by the car trigger scripts, and the sequences.
  void cutscene1stperson();
  void Cutscene2ndperson();
  void CutsceneEndLevel5();
  void EndCutSceneLevel6();
  void EndsceneLevel7();
  Sequence Level5();
  Sequence Level5cutscene1stPerson();
  Sequence Level5cutScene2ndPerson();
  Sequence Bankrobbery();
  Sequence Level6();
  Sequence endlevelscene6();
  Sequence EndCutSceneLevel7();
  // Levels 8 to 10: the starters called by the trigger scripts, and the sequences.
  void brenlowhouse();
  void midcutsceneLevel8();
  void CutsceneLevel8End();
  void level9pickscene4th();
  void level9dropscene4th();
  void Endlevel10();
  void levelfail10();
  Sequence brenlowhouseLevel8();
  Sequence Level8midcutscene();
  Sequence EndScutsceneLevel8();
  Sequence Level9();
  Sequence Level9cutscenepickfourth();
  Sequence Level9cutscenedropfourth();
  Sequence Level10();
  Sequence Level10end();
  Sequence FailCutscenelevel10();
  /// Asks for a rewarded advert; the reward calls skip().
  void skiping();
  /// Ends every sequence and puts the current level straight into play, past its opening.
  void skip();

 private:
  /// The two level-5 cut-scenes on the road, which differ only in the root they show.
  Sequence level5RoadScene(Ref<GameObject> scene);
  /// The opening of the level at `level`, as its plan row gives it.
  Sequence playOpening(int level);
  /// Runs the steps of `steps` that belong to `way` (every kBoth step, and those of that way only).
  void applyPlan(const level_plan::Row& row, std::span<const level_plan::Step> steps, level_plan::Path way);

 public:
  // -- end of levels 5 to 10 and the skip --

  // Interaction sequences and combat moves (interactions.cpp, combat.cpp). The starters called by the
  // buttons, the trigger scripts and the advertising service each start a new instance on the director.
  void CarOpenDoor();
  void ZemradaOpenDoor();
  void carstopbtn();
  void pubopendoorbtn();
  void HouseDoorbring();
  /// Asks for a rewarded advert; the reward calls sitting().
  void Seatbelted();
  void sitting();
  void playbbbb();
  void waiterhub();
  Sequence EnteringCar();
  Sequence Enterzemrada();
  Sequence Exitaince();
  /// The arrival at the pub. The player's trigger script starts it on itself, so the director's
  /// stopAllSequences() leaves it running.
  Sequence PubEntering();
  Sequence PubGangsta();
  Sequence waitering();
  // Combat moves: each plays its state on Gangster1's animator at once, cutting off a move under way.
  void Flipbtn();
  void flipsecbrn();
  void Butterflykickbtn();
  void InvertedDoublekickbtn();
  // -- end of interactions and combat --

  static void describe(Declaration<Gamplay>& d);
  // Their operations in the declaration, each in its own source.
  static void describeLevels5to10(Declaration<Gamplay>& d);   // declaration_levels_5_10.cpp
  static void describeInteractions(Declaration<Gamplay>& d);  // declaration_interactions.cpp

 private:
  /// The component of type T on a car or door object; throws MissingReference when it has none.
  template <class T>
  static T& part(const Ref<GameObject>& object) {
    T* c = object->getComponent<T>();
    if (!c) throw MissingReference(object.label() + " (" + std::string(T::kTypeName) + ")");
    return *c;
  }
  /// Hands the traffic system the vehicle it manages traffic around.
  void giveTraffic(const Ref<GameObject>& vehicle);
  /// Moves a car through its rigid body to the position, then the rotation, of `marker`.
  static void moveCar(const Ref<GameObject>& car, const Ref<Transform>& marker);
  /// Sets the transform of `object` to the position, then the rotation, of `marker`.
  static void place(const Ref<GameObject>& object, const Ref<Transform>& marker);
  /// Sets a car's maximum and idle engine-sound volumes.
  static void engineSound(const Ref<GameObject>& car, float volume);
  /// Parks a car at the world origin, rotation unchanged.
  static void parkAtOrigin(const Ref<GameObject>& car);
  /// The seat-belt scene for 2.5 s, then every sequence of the director stops (interactions.cpp).
  Sequence Seat();
};

}  // namespace cr
