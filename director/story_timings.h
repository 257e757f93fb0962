#pragma once
// The story's timings, written once: how long the director keeps each cut-scene root on (seconds of
// scaled time), and which root opens each level. The director waits these lengths, the story generator
// (tools/generate_story.py) reads this file for its cameras and captions, and the tests check both
// against it. The generator reads the two tables below line by line: keep one entry to a line, in the
// form shown.

#include <string_view>

namespace cr::story {

struct CutsceneLength {
  std::string_view root;  // the director's field that holds the root (an entry of an array field as "f[i]")
  double seconds;         // from switching the root on to switching it off
};

// clang-format off
inline constexpr CutsceneLength kCutsceneLengths[] = {
    {"StartcutsceneLevel1", 40},
    {"pubCutScene", 24},
    {"StartCutdsceneLevel2", 59.5},
    {"CutSceneEndLevel2", 57},
    {"NathaliyanhousecutScene", 16.5},
    {"CutSceneLevel4", 30},
    {"BrenlowHouseCutSceneLevel4", 12},
    {"brenlowlastCutsceneLevel4", 31},
    {"StartCutSceneLevel5", 28.5},
    {"firstpersonLevel5", 10},
    {"SecondpersonLevel5", 10},
    {"EndCutSceneLevel5", 64},
    {"StartCutSceneLevel6", 27},
    {"EndSceneLevel6things", 50},
    {"EndScutSceneLevel7", 30},
    {"Level8CutSceneThings", 39},
    {"EndCutsceneLevel8things", 13.5},
    {"StartCutSceneLevel9", 18.5},
    {"PersonsLevel9pickscene[3]", 10},
    {"personsleve9ldropscene[3]", 20},
    {"StartsceneLevel", 55},
    {"EndCutsceneLevel10", 7},
    {"Levelfail10", 9},
};

// The root of each level's opening, by LevelNO; "" where the level opens in play.
inline constexpr std::string_view kOpenings[10] = {
    "StartcutsceneLevel1",
    "StartCutdsceneLevel2",
    "",
    "CutSceneLevel4",
    "StartCutSceneLevel5",
    "StartCutSceneLevel6",
    "",
    "",
    "StartCutSceneLevel9",
    "StartsceneLevel",
};
// clang-format on

/// The length of the root held by `root`; a name with no entry does not compile where it is constant.
consteval double seconds(std::string_view root) {
  for (const CutsceneLength& c : kCutsceneLengths)
    if (c.root == root) return c.seconds;
  throw "no cut-scene length for this root";
}

}  // namespace cr::story
