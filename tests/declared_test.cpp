// Declared fields reached by name from app code: statics set through a declaration, references read.

#include "app/lib/declared.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "shell/Level_Selection.h"
#include "shell/MainMenu.h"

namespace cr::testing {
namespace {

// Looks up declared fields by class and field name, then writes a static or reads a reference
// through what was found. setStatic() reports failure by returning false and filling in a reason,
// while the lookups return null. The level number is a static that outlives the test, so its old
// value is kept and put back at the end.
TEST(DeclaredFields, AStaticIsSetByNameAndWhatDoesNotFitIsRefusedUntouched) {
  Engine engine;
  const int before = Level_Selection::LevelNO;
  std::string why;
  ASSERT_TRUE(declared::setStatic(engine, "Level_Selection", "LevelNO", Value(7), why)) << why;
  EXPECT_EQ(Level_Selection::LevelNO, 7);

  struct Case {
    const char* type;
    const char* name;
    Value value;
    const char* why;
  };
  // The first row has the right name but the wrong kind of value: the text "3" is not turned into
  // a number. The others name no declared static.
  const Case refused[] = {
      {"Level_Selection", "LevelNO", Value(std::string("3")), "Level_Selection.LevelNO does not take"},
      {"Level_Selection", "loding", Value(3), "Level_Selection.loding is no declared static"},
      {"Level_Selection", "Level", Value(3), "Level_Selection.Level is no declared static"},
      {"LevelSelection", "LevelNO", Value(3), "LevelSelection.LevelNO is no declared static"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.type) + "." + c.name);
    // Cleared so that the reason left by the previous row cannot satisfy the check.
    why.clear();
    EXPECT_FALSE(declared::setStatic(engine, c.type, c.name, c.value, why));
    // rfind from position 0 matches only a prefix, so the message may go on with more detail.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    // Still the 7 set above: a refusal must leave the value alone.
    EXPECT_EQ(Level_Selection::LevelNO, 7);
  }
  Level_Selection::LevelNO = before;
}

TEST(DeclaredFields, AReferenceReadsAsItsObjectOrComponentAndAnythingElseAsNone) {
  Engine engine;
  Scene& scene = engine.beginScene("Menu");
  MainMenu& menu = scene.createObject("menu").addComponent<MainMenu>();
  GameObject& music = scene.createObject("music");
  AudioSource& source = music.addComponent<AudioSource>();
  // Only Music is filled in; Sound stays unset to serve as the empty reference.
  menu.Music = &source;

  const FieldInfo* byComponent = declared::field("MainMenu", "Music");
  const FieldInfo* empty = declared::field("MainMenu", "Sound");
  ASSERT_TRUE(byComponent && empty);
  // A reference to a component leads to both the component and the object that carries it.
  EXPECT_EQ(declared::object(*byComponent, menu), &music);
  EXPECT_EQ(declared::component(*byComponent, menu), &source);
  EXPECT_EQ(declared::object(*empty, menu), nullptr);
  EXPECT_EQ(declared::component(*empty, menu), nullptr);
  EXPECT_EQ(declared::object(*byComponent, menu, 1), nullptr);  // a single reference has element 0 only

  // A plain field holds no reference; a class or field that is not declared is not found.
  const FieldInfo* plain = declared::field("Level_Selection", "LevelNO");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(declared::object(*plain, menu), nullptr);
  // Names are matched with their case: "Music" is found, "music" is not, and the same holds for
  // the class name.
  EXPECT_EQ(declared::field("MainMenu", "music"), nullptr);
  EXPECT_EQ(declared::field("Mainmenu", "Music"), nullptr);
  EXPECT_EQ(declared::type("Gamplay")->name, "Gamplay");
}

}  // namespace
}  // namespace cr::testing
