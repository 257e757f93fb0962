// The scene check's reports on what keeps a script from ever acting: one small scene file per kind
// (tests/scene_check/), and the shipped scenes clean.

#include "engine/scene_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/lib/game_scripts.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/scene_file.h"

namespace cr::testing {
namespace {

/// A script that watches the traffic's cars: it reacts to the tag the traffic system gives its cars at
/// run time, and needs a rigid body on the car it holds.
class Lookout final : public Component {
  CR_COMPONENT(Lookout)
 public:
  Ref<GameObject> car;
  Ref<GameObject> panel;  // an object the script holds, so it may switch it on
  static void describe(Declaration<Lookout>& d) {
    d.field("car", &Lookout::car)
        .field("panel", &Lookout::panel)
        .needs("car", "RigidBody")
        .reactsTo("traffic");
  }
};

const ComponentRegistry& registry() {
  static const ComponentRegistry r = [] {
    ComponentRegistry out;
    registerEngineComponents(out);
    registerGameScripts(out);
    out.add<Lookout>();
    return out;
  }();
  return r;
}

std::vector<std::string> checkFile(const std::string& name, std::string& error) {
  EngineOptions o;
  o.echoLog = false;
  Engine engine(o);
  Scene& scene = engine.beginScene(name);
  const std::filesystem::path folder =
      std::filesystem::path(CITYRUN_PLAYTEST_DIR).parent_path() / "scene_check";
  if (!loadSceneFile(scene, folder, name, registry(), error)) return {"not loaded"};
  return checkScene(scene);
}

struct Case {
  const char* file;
  std::vector<std::string> lines;
};

TEST(SceneCheck, ReportsEachKindOfScriptThatCanNeverActAndNothingElse) {
  const Case cases[] = {
      {"tag_unheld", {"CarCube: CubeScript reacts to the tag \"Player\", which no object carries"}},
      // An object that starts switched off still carries its tag.
      {"tag_held", {}},
      {"tag_made_at_run_time", {}},
      {"tag_not_made", {"Lookout: Lookout reacts to the tag \"traffic\", which no object carries"}},
      {"component_missing", {"Lookout: Lookout.car: \"Car\" has no RigidBody"}},
      // A hold control runs no operation by design; a button that only hides itself is bound.
      {"button_unbound", {"Menu: Button is bound to no operation"}},
      // Shown by another button's binding, or held by a script, a hidden panel's button can be pressed.
      {"button_unreachable",
       {"Canvas/Lost/Close: Button can never be pressed: \"Canvas/Lost\" starts hidden and nothing switches "
        "it on",
        "Canvas/Itself: Button can never be pressed: \"Canvas/Itself\" starts hidden and nothing switches it "
        "on"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    EXPECT_EQ(checkFile(c.file, error), c.lines) << error;
  }
}

TEST(SceneCheck, TheShippedScenesLeaveNoScriptIdle) {
  const std::filesystem::path folder = CITYRUN_SCENE_DIR;
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(readBuildList(folder, names, error)) << error;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EngineOptions o;
    o.echoLog = false;
    Engine engine(o);
    Scene& scene = engine.beginScene(name);
    ASSERT_TRUE(loadSceneFile(scene, folder, name, allComponents(), error)) << error;
    EXPECT_EQ(checkScene(scene), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace cr::testing
