// Every script that compares the tag of another object declares exactly the tags its handlers react
// to, so that the scene check can tell a tag that nothing in the scene carries.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/lib/game_scripts.h"
#include "engine/registry.h"

namespace cr::testing {
namespace {

struct Case {
  const char* type;
  std::vector<std::string> tags;  // those the handlers react to, enter and leave and collision together
};

TEST(DeclaredTags, EachTagTestingScriptDeclaresTheTagsItsHandlersReactTo) {
  const Case cases[] = {
      {"Player",
       {"Gate", "pubcube", "villahouseDoor", "inopeningdoor", "VillahouseDoor2", "KIdnapersLevel2",
        "Nathalyanhouse", "NathlayingHouseDoor", "BrenlowHousecube", "CubeLevel8brenlowhouse",
        "EndCutsceneLevel8", "4thCubepicklevel9", "4thcubedroplevel9"}},
      {"GangsterPlayer",
       {"Pubdoor", "pubgangster", "HouseDoor", "waitercube", "EndsceneLevel4", "Zemradacube",
        "Brenlowhouselevel8cube", "dancingcube"}},
      {"zemradaplayer",
       {"Gate", "inopeningdoor", "Level51stperson", "Level52ndperson", "endcutsceneLevel5", "endLevel6",
        "NathlayingHouseDoor", "ThiefhousedoorLevel6"}},
      {"quenzarcarplayer", {"ThiefHousedoorlevel7", "NathaliyanHouseLevel7", "policecar"}},
      {"MainGate", {"Player"}},
      {"CubeScript", {"Player"}},
      {"Punch", {"Hit", "waitering"}},
      {"EnableRagdolls", {"Car", "Player", "Lalo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TypeInfo* type = allComponents().find(c.type);
    ASSERT_NE(type, nullptr);
    std::vector<std::string> declared = type->reactsTo, expected = c.tags;
    std::sort(declared.begin(), declared.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(declared, expected);
  }
  // Scripts that compare no tag declare none.
  for (const char* quiet : {"Gamplay", "CharacterActivation", "Movement", "Rotateobject"}) {
    SCOPED_TRACE(quiet);
    const TypeInfo* type = allComponents().find(quiet);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->reactsTo.empty());
  }
}

}  // namespace
}  // namespace cr::testing
