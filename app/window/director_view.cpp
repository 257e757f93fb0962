// The director's fields read by name through its declaration.

#include "app/window/director_view.h"

#include "platform/packages.h"
#include "platform/scene.h"

namespace cr {
namespace {

// Field descriptions are found by name once, in the constructor, and read() applies them to
// whichever director the static instance points at now. A missing description leaves its entry
// null, so a view that tests true can still hold null pointers.
constexpr const char* kDirector = "Gamplay";

}  // namespace

// LevelNO is looked up on Level_Selection rather than on the director, which is why read() gets
// its value from the statics carrier.
DirectorReader::DirectorReader(Runtime& runtime)
    : statics_(runtime),
      instance_(declared::field(kDirector, "instance")),
      levelNo_(declared::field("Level_Selection", "LevelNO")),
      drivingLayer_(declared::field(kDirector, "drivocavas")),
      onFootLayer_(declared::field(kDirector, "walkothings")),
      topControls_(declared::field(kDirector, "GameControl")),
      drivingCamera_(declared::field(kDirector, "drivocam")),
      onFootCamera_(declared::field(kDirector, "thirdpersoncamera")),
      hero_(declared::field(kDirector, "Gangster1")),
      traffic_(declared::field(kDirector, "trafficComponent")),
      pausePanel_(declared::field(kDirector, "Pausepanel")),
      winPanel_(declared::field(kDirector, "WinPanel")),
      failPanel_(declared::field(kDirector, "failpanel")),
      loading_(declared::field(kDirector, "Loading")),
      instructionPanel_(declared::field(kDirector, "Instructionpanel")) {}

DirectorView DirectorReader::read(const Scene& scene) const {
  DirectorView v;
  Component* director = instance_ ? declared::component(*instance_, statics_.get()) : nullptr;
  // A director living in another scene counts as none. The early return also leaves levelNo at 0,
  // whatever the static holds.
  if (!director || &director->gameObject().scene() != &scene) return v;
  v.director = director;
  const auto object = [&](const FieldInfo* f) { return f ? declared::object(*f, *director) : nullptr; };
  v.drivingLayer = object(drivingLayer_);
  v.onFootLayer = object(onFootLayer_);
  v.topControls = object(topControls_);
  v.drivingCamera = object(drivingCamera_);
  v.onFootCamera = object(onFootCamera_);
  v.hero = object(hero_);
  v.pausePanel = object(pausePanel_);
  v.winPanel = object(winPanel_);
  v.failPanel = object(failPanel_);
  v.loading = object(loading_);
  v.instructionPanel = object(instructionPanel_);
  // The cast gives null for a component of another type, and decideControl then finds no car.
  if (traffic_) v.traffic = dynamic_cast<TrafficSystem*>(declared::component(*traffic_, *director));
  // A value that is not an int leaves levelNo at 0, which reads as level 1.
  if (levelNo_)
    if (const Value level = levelNo_->access->get(statics_.get()); std::holds_alternative<int>(level))
      v.levelNo = std::get<int>(level);
  return v;
}

}  // namespace cr
