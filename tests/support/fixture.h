#pragma once
// Script fixture: an engine with in-memory preferences, a scene built in code, frames of a fixed length.
//
//   ScriptFixture f;
//   auto& g = f.add<Gamplay>("Director");
//   f.fillReferences(g);          // every reference field gets a fresh object named after it
//   f.start();                    // awake/onEnable/start
//   f.advance(1.5);               // 90 frames of 1/60 s

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "platform/declare.h"

namespace cr::testing {

class ScriptFixture {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit ScriptFixture(EngineOptions options = quietOptions());

  Engine engine;
  Scene& scene() { return *engine.current(); }

  GameObject& object(const std::string& name, GameObject* parent = nullptr);
  template <class T>
  T& add(const std::string& objectName, GameObject* parent = nullptr) {
    return object(objectName, parent).addComponent<T>();
  }
  /// Fills every reference field of `c` (arrays: `arrayLength` entries) with new objects named after the
  /// field, each carrying a component of the field's type where it names one.
  void fillReferences(Component& c, size_t arrayLength = 10);

  void start() { engine.startScene(); }
  void frames(int n, double dt = kFrame);
  /// Frames of `dt` until `seconds` of unscaled time have passed (rounded to whole frames).
  void advance(double seconds, double dt = kFrame);

  size_t logCount(LogLevel level, std::string_view part) { return engine.log().count(level, part); }
  std::vector<std::string> errors();

  static EngineOptions quietOptions() {
    EngineOptions o;
    o.echoLog = false;
    o.seed = 1;
    return o;
  }
};

/// A unique empty folder under the system's temporary folder, removed with this object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace cr::testing
