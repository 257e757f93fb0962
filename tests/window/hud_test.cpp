#include <gtest/gtest.h>

#include <sstream>
#include <iostream>

#include "app/lib/autopilot.h"
#include "app/lib/game_scripts.h"
#include "app/window/control.h"
#include "app/window/hud.h"
#include "director/Gamplay.h"
#include "engine/engine.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "platform/objective.h"
#include "platform/scene.h"

namespace cr::testing {
namespace {

TEST(Probe, Levels) {
  for (int level = 1; level <= 10; ++level) {
    EngineOptions eo;
    eo.echoLog = false;
    eo.seed = 1;
    Engine engine(eo);
    engine.setPhysics(std::make_unique<BulletPhysics>());
    std::vector<std::string> names;
    std::string error;
    const std::filesystem::path folder = CITYRUN_SCENE_DIR;
    ASSERT_TRUE(readBuildList(folder, names, error)) << error;
    engine.setBuildList(names);
    engine.setSceneSource(sceneFolderSource(folder, allComponents()));
    Ref<Gamplay> seen;
    std::vector<Ref<Objective>> objectives;
    std::string last = "?";
    double t = 0;
    engine.setBeforePhysics([&] {
      t += 1.0 / 60;
      Scene* scene = engine.current();
      Gamplay* d = Gamplay::instance.get();
      if (!scene || !d || &d->gameObject().scene() != scene) return;
      if (seen.get() != d) { seen = Gamplay::instance; objectives = gatherObjectives(*scene); }
      const Controlled c = controlledNow(*scene);
      std::string now;
      if (const char* why = Hud::hiddenBecause(*scene)) now = why;
      else {
        const Objective* o = currentObjective(objectives, c.kind == Controlled::Kind::Car);
        now = std::string(c.kind == Controlled::Kind::Car ? "car " + c.body->name() : "foot") + ": " + (o ? o->text + " @" + o->gameObject().name() : "(no objective)");
      }
      if (now != last) { std::cout << "L" << level << " " << t << " " << now << "\n"; last = now; }
    });
    autopilot::Options o;
    o.level = level;
    std::ostringstream out;
    EXPECT_EQ(autopilot::play(engine, o, out), autopilot::kLevelEnded) << out.str();
  }
}

}  // namespace
}  // namespace cr::testing
