/*
 * Builds test scenes in code, steps the engine through them by whole frames, and gives tests a
 * scratch folder on disk. The constructor begins the scene that object() and fillReferences() then
 * add to.
 */
#include "tests/support/fixture.h"

#include <cmath>
#include <cstdlib>
#include <random>

namespace cr::testing {

ScriptFixture::ScriptFixture(EngineOptions options) : engine(std::move(options)) {
  engine.beginScene("Test");
}

GameObject& ScriptFixture::object(const std::string& name, GameObject* parent) {
  return scene().createObject(name, parent);
}

void ScriptFixture::fillReferences(Component& c, size_t arrayLength) {
  for (const FieldInfo& f : c.type().fields) {
    if (f.isStatic()) continue;
    if (f.kind == FieldKind::Ref || f.kind == FieldKind::RefArray)
      EngineAccess::fillFresh(f, c, scene(), arrayLength);
  }
}

void ScriptFixture::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine.frame(dt);
}

void ScriptFixture::advance(double seconds, double dt) {
  // Rounding to the nearest frame keeps a quotient just under a whole number from losing one: 0.95
  // s at 1/60 s gives 57 frames.
  frames(static_cast<int>(std::llround(seconds / dt)), dt);
}

std::vector<std::string> ScriptFixture::errors() {
  std::vector<std::string> out;
  for (const LogLine& l : engine.log().lines())
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

TempFolder::TempFolder() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("cityrun-test-" + std::to_string(rd()) + std::to_string(rd()));
    // create_directory returns false when the name is already taken, so the loop draws another.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  // With an error_code a failed removal is reported there, not thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace cr::testing
