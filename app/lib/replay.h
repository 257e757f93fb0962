#pragma once
// Replays: the player's input recorded as the window plays, and played back to the same state.
//
// What is recorded is what the game consumes, at the points of a frame where the window hands it over:
//   - each frame's length (unscaled seconds), at the frame's start;
//   - before the frame: the one-press keys' effects (Escape's click of pause or resume, keys 1-4's calls
//     of the director), then the interface's clicks, slides, typed texts and ended edits (what the
//     player did in the interface the frame before, carried out now), then, after the adverts' loading
//     advanced, a rewarded advert watched to its end;
//   - before the physics steps: what the input router wrote into the driven car (throttle, steering,
//     brake, handbrake) and the walked hero (move, run), and the controls it let go;
//   - after the frame: an advert closed.
// Objects are named by their place in the hierarchy ("2/0/5": root 2, its child 0, that one's child 5),
// which is the same in every run of the same scenes. Numbers are written exactly (hexadecimal floats).
//
// The file is text, one line each: a header naming the build and a digest of the scene folder, the
// seed, the advert settings and the stored preferences the run started with, then the frames. At the
// end of the first frame, of every frame in which the scene was replaced and of the recording, a line
// carries the hash of the game's state (stateHash()), and playback checks it there: a replay that
// drifts stops at the first frame whose hash differs.
//
// A replay is valid only for the same build (buildId()) and the same scene files (scenesDigest()).
// A replay file is outside input: it is read only when it is a regular file under kMaxFileBytes, each
// line is checked, and it names no file; only objects, found by place.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ad_simulator.h"
#include "platform/math.h"
#include "platform/preferences.h"
#include "platform/ref.h"

namespace cr {
class Engine;
class GameObject;
class Scene;
}  // namespace cr

namespace cr::replay {

inline constexpr const char* kMagic = "cityrun-replay 2";
/// The largest replay read: about 40 hours of play.
inline constexpr uint64_t kMaxFileBytes = 256u << 20;
/// The longest frame a replay may hold, seconds (the window feeds at most a quarter second).
inline constexpr double kMaxFrameSeconds = 1.0;
/// Recordings kept in a data folder's replays/; the oldest go when a new one starts.
inline constexpr int kKeptRecordings = 20;

/// The build this program is: its source revision, compiler and build type.
std::string buildId();
/// A digest of every regular file under `folder` (names and contents); false with a reason on error.
bool scenesDigest(const std::filesystem::path& folder, std::string& digest, std::string& error);

/// A hash of the game's state: the scene's objects (names, tags, active flags, world position, rotation
/// and scale), their components' enabled flags and declared fields, the script statics, the time and
/// time scale, and the stored preferences. 16 hexadecimal digits.
std::string stateHash(Engine& engine);

/// Where an object sits in its scene's hierarchy ("2/0/5"), and the object at such a place.
std::string placeOf(const GameObject& object);
GameObject* objectAt(Scene& scene, std::string_view place);

/// Tells one scene apart from the next (a new one may sit at the old one's address).
class SceneWatch {
 public:
  /// Whether the current scene is not the one seen at the last call (true at the first scene).
  bool changed(Scene* scene);

 private:
  const Scene* scene_ = nullptr;
  Ref<GameObject> mark_;
  bool seen_ = false;
};

struct Header {
  std::string build;
  std::string scenes;  // scenesDigest() of the scene folder
  uint64_t seed = 0;
  int levelNO = 0;               // the level number held when the run began
  bool advertsAutoClose = true;  // false: the window's adverts close on the player's press
  std::optional<AdSimulator::Pacing> pacing;
  std::map<std::string, Preferences::Stored, std::less<>> prefs;  // stored values at the start
};

/// One recorded line of a frame.
struct Event {
  enum class Kind {
    Press,        // a key's click of the button at `place` (before the frame)
    Call,         // a key's call of operation `op` of component `type` at `place` (before the frame)
    Earn,         // the rewarded advert watched to its end (before the frame, after loading advanced)
    Car,          // the car at `place` given throttle, steering, brake, handbrake (before physics)
    Hero,         // the hero at `place` given move x, y, z and run (before physics)
    ReleaseCar,   // the car at `place` left at rest (before physics)
    ReleaseHero,  // the hero at `place` left standing (before physics)
    Click,        // the interface's click of the button at `place` (before the frame)
    Slide,        // the slider at `place` set to value[0] (before the frame)
    Text,         // the input field at `place` given `text` (before the frame)
    EndEdit,      // the input field at `place` ends its edit (before the frame)
    Close,        // the advert on screen closed (after the frame)
    PutRight,     // the car at `place` asked to be put back on its wheels (before physics)
  };
  Kind kind = Kind::Click;
  std::string place = {}, type = {}, op = {}, text = {};
  float value[4] = {0, 0, 0, 0};
  bool flag = false;  // handbrake, run
};

struct Frame {
  double seconds = 0;
  std::vector<Event> events;
  std::optional<std::string> hash;  // stateHash() at the end of the frame
  int line = 0;                     // where the frame starts in the file
};

struct Recording {
  Header header;
  std::vector<Frame> frames;
  std::optional<std::string> finalHash;  // the hash when the recording ended (absent after a kill)
};

/// The header of a run that starts now on `engine` with `seed` (before its first scene loads). `scenes`
/// is left empty, with a reason in `error`, when the scene folder cannot be read.
Header headerFor(Engine& engine, const std::filesystem::path& sceneFolder, uint64_t seed, std::string& error);

/// Writes a recording as the window plays. Each frame's lines are written (to the kernel, not only to
/// a buffer) when the next frame begins, so a crash or a kill loses at most the frame under way.
class Recorder {
 public:
  /// Creates `folder`/replays/<UTC date and time>.replay (a new file, never through a link); the oldest
  /// recordings beyond kKeptRecordings are removed. ok() false (error()) on failure. `header` is the
  /// state before the first scene loaded; it is written when the first frame begins, with the adverts'
  /// settings of the watched engine as they are then.
  Recorder(const std::filesystem::path& folder, const Header& header);
  /// Writes the state's hash and closes the file.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  const std::filesystem::path& file() const { return file_; }

  /// The engine whose state is hashed at scene changes and at the end.
  void watch(Engine& engine) { engine_ = &engine; }

  void beginFrame(double seconds);
  void add(Event event);
  /// The frame is over: hashes the state when the scene was replaced, and writes the frame.
  void endFrame();

 private:
  void writeHeader();
  void write(const std::string& text);

  Header header_;
  bool headerWritten_ = false;
  int fd_ = -1;
  std::filesystem::path file_;
  std::string error_;
  std::string pending_;
  bool inFrame_ = false;
  Engine* engine_ = nullptr;
  SceneWatch watch_;
  std::string lastCar_, lastHero_;
  bool failed_ = false;
};

/// Reads a replay; false with "line N: ..." or a file problem in `error`.
bool readRecording(const std::filesystem::path& file, Recording& out, std::string& error);
/// Parses a replay's text (readRecording() after reading the file).
bool parseRecording(std::string_view text, Recording& out, std::string& error);

/// Plays a recording back on an engine set up as the header says (see prepare()).
class Player {
 public:
  explicit Player(Engine& engine, const Recording& recording);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  /// Gives the engine the header's preferences and level number. Call before the first scene loads;
  /// make the Player once it is there (it sets the adverts up as the window does).
  static void prepare(Engine& engine, const Header& header);

  /// Runs the next frame; `runFrame` runs the engine's frame (a window draws it too). False when the
  /// recording is over or playback went wrong (error() says which frame and why).
  bool step(const std::function<void(double seconds)>& runFrame);
  bool step();
  size_t framesPlayed() const { return next_; }
  size_t hashesChecked() const { return checked_; }
  const std::string& error() const { return error_; }
  bool finished() const { return next_ >= recording_.frames.size() && error_.empty(); }
  /// Compares the hash the recording ended with, when it has one. False (error()) when it differs.
  bool checkFinal();

 private:
  bool run(const Event& event, bool& ok);
  void applyControls();

  Engine& engine_;
  const Recording& recording_;
  size_t next_ = 0;
  size_t checked_ = 0;
  std::string error_;
  const Frame* current_ = nullptr;
  SceneWatch watch_;
};

}  // namespace cr::replay
