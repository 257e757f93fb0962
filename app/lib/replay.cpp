// Recording the player's input and playing it back (see replay.h).

#include "app/lib/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "app/lib/scene_dump.h"
#include "engine/bounded_read.h"
#include "engine/engine.h"
#include "engine/engine_access.h"
#include "platform/log.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/Level_Selection.h"

#ifndef CITYRUN_BUILD_ID
// Stands in when the build defines no id. Recordings made by two such builds carry the same build
// name, so the name cannot tell them apart.
#define CITYRUN_BUILD_ID "unknown"
#endif

namespace cr::replay {

namespace fs = std::filesystem;

namespace {

// A budget for the scene folder as a whole: scenesDigest() lowers each file's limit by what the
// files before it took.
constexpr uint64_t kMaxSceneFolderBytes = 512u << 20;
constexpr size_t kMaxPlaceBytes = 512;
// Applied to the still encoded words of a call line, and to preference keys after decoding.
constexpr size_t kMaxNameBytes = 256;

// A running 64-bit hash: each byte is mixed in with an exclusive or and then a multiplication that
// wraps modulo 2^64. The result depends on the order of the bytes, so callers must add things in a
// fixed order. Changing a constant here changes the scene digests and state hashes that existing
// recordings hold.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void add(std::string_view s) {
    // Read as unsigned, since a signed char above 0x7f would sign-extend and flip the upper bits
    // of the hash too.
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
  }
  // Hashes the exact bits, lowest byte first whatever the machine's byte order: 1.0f is 0x3f800000
  // and goes in as 00 00 80 3f. There is no tolerance, so even 0.0 and -0.0 hash differently.
  void addFloat(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    char b[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
                 static_cast<char>(bits >> 24)};
    add(std::string_view(b, 4));
  }
  std::string hex() const {
    // Sixteen digits, padded with zeros, and the terminator; validHash() accepts exactly this
    // form, lower case included.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
  }
};

std::string hexFloat(double v) {
  char out[64];
  std::snprintf(out, sizeof out, "%a", v);
  return out;
}

/// Bytes that would end a word or a line, and '%', written as %XX.
std::string encode(std::string_view s) {
  std::string out;
  // Unsigned again, so that bytes from 0x7f up are caught by the comparison below. "a b" becomes
  // "a%20b", and an empty string stays an empty word.
  for (unsigned char c : s) {
    if (c <= 0x20 || c == '%' || c >= 0x7f) {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reverses encode(). A '%' without two hexadecimal digits after it gives false, and `out` then
// holds just the part decoded so far.
bool decode(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    unsigned v = 0;
    auto [end, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
    // Checking the end as well refuses "%4G", where from_chars() would stop after the 4 and still
    // report success.
    if (ec != std::errc() || end != s.data() + i + 3) return false;
    out += static_cast<char>(v);
    i += 2;
  }
  return true;
}

// Splits at every single space and keeps empty words, so "text 0 " gives "text", "0" and "". That
// is how an empty text or preference value keeps its place in the word count. An empty line gives
// one empty word, so the first element exists. The views point into `line` and must not outlive
// it.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i <= line.size()) {
    const size_t j = line.find(' ', i);
    const size_t end = j == std::string_view::npos ? line.size() : j;
    out.push_back(line.substr(i, end - i));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return out;
}

// Accepts a word only when strtod() consumes it whole, without a range error, and the number is
// finite; "1x", "inf" and "nan" are refused.
bool parseDouble(std::string_view s, double& out) {
  if (s.empty() || s.size() > 64) return false;
  // strtod() needs a terminator, which a view into the middle of the file does not have.
  const std::string text(s);
  char* end = nullptr;
  // strtod() sets errno on a range error but does not clear it on success, so an older error would
  // otherwise be taken for this one.
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno == 0 && std::isfinite(out);
}

bool parseFloat(std::string_view s, float& out) {
  double d = 0;
  if (!parseDouble(s, d)) return false;
  out = static_cast<float>(d);
  // Written from a float: it must come back as one exactly.
  return static_cast<double>(out) == d;
}

// The type of `out` sets the range: a negative seed or a level number too large for an int is
// refused, not wrapped. Trailing characters are refused too.
template <typename T>
bool parseInteger(std::string_view s, T& out) {
  if (s.empty() || s.size() > 24) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Checks the form alone: digits in groups parted by single slashes. Whether an object sits there
// is for objectAt() to find out.
bool validPlace(std::string_view s) {
  if (s.empty() || s.size() > kMaxPlaceBytes || s.front() == '/' || s.back() == '/') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '/') {
      // The next character exists, because a slash at the end was refused above.
      if (s[i + 1] == '/') return false;
    } else if (s[i] < '0' || s[i] > '9') {
      return false;
    }
  }
  return true;
}

// Runs on the encoded word, so a space inside a name arrives here as %20 and passes.
bool validName(std::string_view s) {
  if (s.empty() || s.size() > kMaxNameBytes) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool validHash(std::string_view s) {
  return s.size() == 16 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Fixed-width fields from year to second make the order of the names the order in time, which
// prune() relies on. UTC keeps that order free of time zone and summer time shifts.
std::string stamp() {
  const std::time_t now = std::time(nullptr);  // the file's name only; nothing of the game reads it
  std::tm utc{};
  gmtime_r(&now, &utc);
  char out[32];
  std::strftime(out, sizeof out, "%Y%m%d-%H%M%S", &utc);
  return out;
}

/// Removes the oldest recordings so that `keep` remain. Names sort by their time stamps.
void prune(const fs::path& folder, int keep) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    // symlink_status() does not follow links, so a link named like a recording is left alone and
    // does not count towards `keep`.
    if (it->path().extension() == ".replay" && it->symlink_status(sec).type() == fs::file_type::regular)
      found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  // The sorted list starts with the oldest. With 25 files and `keep` 19, indexes 0 to 5 go and 19
  // files stay; with fewer files than `keep` the loop does nothing.
  for (size_t i = 0; i + static_cast<size_t>(std::max(keep, 0)) < found.size(); ++i) fs::remove(found[i], ec);
}

}  // namespace

std::string buildId() { return CITYRUN_BUILD_ID; }

bool scenesDigest(const fs::path& folder, std::string& digest, std::string& error) {
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec), end;
  if (ec) {
    error = "cannot read the scene folder " + folder.string() + ": " + ec.message();
    return false;
  }
  // A failed increment turns the iterator into the end one, so the loop can finish with an error
  // set; the check after it keeps a half-read folder from getting a digest.
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code sec;
    if (it->symlink_status(sec).type() == fs::file_type::regular)
      files.emplace_back(fs::relative(it->path(), folder, sec).generic_string(), it->path());
  }
  if (ec) {
    error = "cannot read the scene folder " + folder.string() + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified. Sorting by relative name gives the same digest for the same
  // files wherever the folder lies.
  std::sort(files.begin(), files.end());
  Fnv h;
  uint64_t total = 0;
  for (const auto& [name, path] : files) {
    std::string text, why;
    if (readRegularFile(path, kMaxSceneFolderBytes - total, text, why) != ReadResult::Read) {
      error = "the scene file " + path.string() + " " + why;
      return false;
    }
    total += text.size();
    h.add(name);
    // The zero byte ends the name and the size comes before the contents. Without them, file "a"
    // holding "bc" would hash like file "ab" holding "c".
    h.add(std::string_view("\0", 1));
    h.add(std::to_string(text.size()));
    h.add(text);
  }
  digest = h.hex();
  return true;
}

// Recording and playback compare these hashes, so what is added here, and in which order, is part
// of the replay format. It reads the live engine and needs to run at the same point of the frame
// in both.
std::string stateHash(Engine& engine) {
  Fnv h;
  // The replace handler puts a substitute character for invalid UTF-8, where the default one would
  // throw in the middle of a frame.
  h.add(sceneDump(engine).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  // What the dump leaves out: rotations and scales.
  if (Scene* scene = engine.current())
    scene->visit([&](GameObject& o) {
      const Quat r = o.transform().rotation();
      const Vec3 s = o.transform().lossyScale();
      for (float f : {r.w, r.x, r.y, r.z, s.x, s.y, s.z}) h.addFloat(f);
    });
  for (const auto& [key, value] : engine.prefs().values()) {
    h.add(key);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // A letter for the type goes before the value, so the whole number 1 and the string
            // "1" give different hashes.
            h.add("s");
            h.add(v);
          } else if constexpr (std::is_same_v<T, float>) {
            h.add("f");
            h.addFloat(v);
          } else {
            h.add("i" + std::to_string(v));
          }
        },
        value);
  }
  // The level number is a static of the script class, outside both the scene and the preferences,
  // so it is added by hand.
  h.add("level " + std::to_string(Level_Selection::LevelNO));
  return h.hex();
}

// Climbs from the object to its root, noting its index among its siblings at each level, then
// writes the indexes in reverse: 5, 0, 2 becomes "2/0/5". The place holds for the hierarchy as it
// is now; adding, removing or reordering siblings can change it.
std::string placeOf(const GameObject& object) {
  std::vector<size_t> steps;
  const GameObject* o = &object;
  while (const GameObject* parent = o->parent()) {
    const auto& children = parent->transform().children();
    const auto it = std::find(children.begin(), children.end(), &o->transform());
    steps.push_back(static_cast<size_t>(it - children.begin()));
    o = parent;
  }
  const auto& roots = o->scene().roots();
  steps.push_back(static_cast<size_t>(std::find(roots.begin(), roots.end(), o) - roots.begin()));
  std::string out;
  for (auto i = steps.rbegin(); i != steps.rend(); ++i) {
    if (!out.empty()) out += '/';
    out += std::to_string(*i);
  }
  return out;
}

// Reverses placeOf(): for "2/0/5" it takes root 2, then child 0, then that one's child 5. A
// malformed place or an index past the end gives null, so callers must check the result.
GameObject* objectAt(Scene& scene, std::string_view place) {
  if (!validPlace(place)) return nullptr;
  GameObject* o = nullptr;
  size_t start = 0;
  bool first = true;
  while (start <= place.size()) {
    const size_t slash = place.find('/', start);
    const std::string_view part =
        place.substr(start, slash == std::string_view::npos ? place.npos : slash - start);
    size_t index = 0;
    if (!parseInteger(part, index)) return nullptr;
    if (first) {
      if (index >= scene.roots().size()) return nullptr;
      o = scene.roots()[index];
      first = false;
    } else {
      const auto& children = o->transform().children();
      if (index >= children.size()) return nullptr;
      o = &children[index]->gameObject();
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return o;
}

bool SceneWatch::changed(Scene* scene) {
  // The mark is the scene's first root. When it was set but its object is gone, the scene counts
  // as replaced even if the new one has the same address.
  const bool markGone = mark_.wasAssigned() && !mark_.get();
  const bool differs = !seen_ || scene != scene_ || markGone;
  // A scene seen while it had no roots leaves no mark, so later calls keep trying to take one
  // without reporting a change.
  if (differs || !mark_.wasAssigned()) {
    scene_ = scene;
    mark_ = scene && !scene->roots().empty() ? Ref<GameObject>(scene->roots().front()) : Ref<GameObject>();
  }
  seen_ = true;
  return differs;
}

Header headerFor(Engine& engine, const fs::path& sceneFolder, uint64_t seed, std::string& error) {
  Header h;
  h.build = buildId();
  // A folder that cannot be read does not stop the run; the reason stays in `error` for the
  // caller.
  if (!scenesDigest(sceneFolder, h.scenes, error)) h.scenes.clear();
  h.seed = seed;
  h.levelNO = Level_Selection::LevelNO;
  h.advertsAutoClose = engine.adSimulator().autoClose();
  h.pacing = engine.adSimulator().pacing();
  // Taken as they are now, because the game may change its preferences during the run and playback
  // has to start from the old ones.
  for (const auto& [key, value] : engine.prefs().values()) h.prefs.emplace(key, value);
  return h;
}

// ---- Recorder ----

Recorder::Recorder(const fs::path& folder, const Header& header) {
  const fs::path dir = folder / "replays";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The result of create_directories() is not looked at, since this check covers its failure as
  // well. It does not follow links, so a linked replays folder is refused.
  if (fs::symlink_status(dir, ec).type() != fs::file_type::directory) {
    error_ = dir.string() + " is not a folder";
    return;
  }
  // One fewer than the limit, which leaves room for the file created next.
  prune(dir, kKeptRecordings - 1);
  const std::string base = stamp();
  // Two recordings begun in the same second get the names base, base-1 and so on up to base-99.
  // Just a name already taken leads to another try; other errors end the loop at once.
  for (int n = 0; n < 100 && fd_ < 0; ++n) {
    file_ = dir / (base + (n ? "-" + std::to_string(n) : std::string()) + ".replay");
    // O_EXCL makes an existing file an error, so no earlier recording is overwritten; O_CLOEXEC
    // keeps child programs from inheriting the descriptor.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = "cannot create " + file_.string() + ": " + std::strerror(errno);
    return;
  }
  header_ = header;
}

void Recorder::writeHeader() {
  headerWritten_ = true;
  Header header = header_;
  // Everything else comes from the header given at construction. Without a watched engine the
  // advert settings from then are kept too.
  if (engine_) {
    // The adverts as the window set them up, after the first scene loaded.
    header.advertsAutoClose = engine_->adSimulator().autoClose();
    header.pacing = engine_->adSimulator().pacing();
  }
  std::string text = std::string(kMagic) + "\n";
  text += "build " + encode(header.build) + "\n";
  text += "scenes " + header.scenes + "\n";
  text += "seed " + std::to_string(header.seed) + "\n";
  text += "levelno " + std::to_string(header.levelNO) + "\n";
  text += std::string("autoclose ") + (header.advertsAutoClose ? "1" : "0") + "\n";
  if (header.pacing)
    text += "pacing " + hexFloat(header.pacing->interstitialLoadSeconds) + " " +
            hexFloat(header.pacing->rewardedLoadSeconds) + "\n";
  for (const auto& [key, value] : header.prefs) {
    if (const int* i = std::get_if<int>(&value))
      text += "pref i " + encode(key) + " " + std::to_string(*i) + "\n";
    // The value holds one type at a time, so one of these three tests writes the line. The letter
    // tells parseRecording() which type to restore.
    if (const float* f = std::get_if<float>(&value))
      text += "pref f " + encode(key) + " " + hexFloat(*f) + "\n";
    if (const std::string* s = std::get_if<std::string>(&value))
      text += "pref s " + encode(key) + " " + encode(*s) + "\n";
  }
  text += "start\n";
  write(text);
}

Recorder::~Recorder() {
  // No file was created, so there is nothing to finish.
  if (fd_ < 0) return;
  // The order matters to the parser: header, then the last frame, then the end line. A recording
  // without frames still gets its header. The watched engine must still be alive here, as its
  // state is hashed.
  if (!headerWritten_) writeHeader();
  if (inFrame_) endFrame();
  if (engine_) write("end " + stateHash(*engine_) + "\n");
  ::close(fd_);
}

void Recorder::write(const std::string& text) {
  // After one failed write nothing more is written, so the file ends at the failure instead of
  // going on with a gap. The descriptor stays open and ok() stays true; error() tells of the
  // failure.
  if (fd_ < 0 || failed_) return;
  size_t done = 0;
  while (done < text.size()) {
    // The kernel may take fewer bytes than asked, so the loop goes on from where it stopped, and
    // an interrupted call is repeated.
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      error_ = "cannot write " + file_.string() + ": " + std::strerror(errno);
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void Recorder::beginFrame(double seconds) {
  if (!headerWritten_) writeHeader();
  // Finishes a frame the caller did not end, so its lines are not lost when `pending_` is
  // replaced.
  if (inFrame_) endFrame();
  pending_ = "F " + hexFloat(seconds) + "\n";
  inFrame_ = true;
}

void Recorder::add(Event e) {
  // Input outside beginFrame() and endFrame() is dropped, as the format has no place for it. An
  // advert's close must therefore be added before endFrame().
  if (!inFrame_) return;
  auto values = [&](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += " " + hexFloat(e.value[i]);
    return out;
  };
  switch (e.kind) {
    case Event::Kind::Press:
      // Places are digits and slashes, so they go in unencoded; names and texts pass through
      // encode().
      pending_ += "press " + e.place + "\n";
      break;
    case Event::Kind::Call:
      pending_ += "call " + e.place + " " + encode(e.type) + " " + encode(e.op) + "\n";
      break;
    case Event::Kind::Earn:
      pending_ += "earn\n";
      break;
    case Event::Kind::Car: {
      // The same controls as last written: the word alone.
      const std::string args = e.place + values(3) + (e.flag ? " 1" : " 0");
      // Held controls repeat frame after frame, and the bare word keeps the file small. The place
      // is part of the comparison, so a change of car is written in full. The memory lasts across
      // frames, and parseRecording() keeps the same one; the two must change together.
      pending_ += args == lastCar_ ? "car\n" : "car " + args + "\n";
      lastCar_ = args;
      break;
    }
    case Event::Kind::Hero: {
      const std::string args = e.place + values(3) + (e.flag ? " 1" : " 0");
      pending_ += args == lastHero_ ? "hero\n" : "hero " + args + "\n";
      lastHero_ = args;
      break;
    }
    case Event::Kind::ReleaseCar:
      pending_ += "release-car " + e.place + "\n";
      break;
    case Event::Kind::ReleaseHero:
      pending_ += "release-hero " + e.place + "\n";
      break;
    case Event::Kind::Click:
      pending_ += "click " + e.place + "\n";
      break;
    case Event::Kind::Slide:
      pending_ += "slide " + e.place + values(1) + "\n";
      break;
    case Event::Kind::Text:
      pending_ += "text " + e.place + " " + encode(e.text) + "\n";
      break;
    case Event::Kind::EndEdit:
      pending_ += "end-edit " + e.place + "\n";
      break;
    case Event::Kind::Close:
      pending_ += "close\n";
      break;
    case Event::Kind::PutRight:
      pending_ += "put-right " + e.place + "\n";
      break;
  }
}

void Recorder::endFrame() {
  if (!inFrame_) return;
  inFrame_ = false;
  // The hash goes last because the parser refuses input after it. changed() remembers what it saw,
  // so it is called once a frame; a second call would hide the change.
  if (engine_ && watch_.changed(engine_->current())) pending_ += "H " + stateHash(*engine_) + "\n";
  write(pending_);
  pending_.clear();
}

// ---- Reading ----

bool readRecording(const fs::path& file, Recording& out, std::string& error) {
  std::string text, why;
  if (readRegularFile(file, kMaxFileBytes, text, why) != ReadResult::Read) {
    error = "the replay " + file.string() + " " + why;
    return false;
  }
  return parseRecording(text, out, error);
}

// Reads line by line through three stages: the magic line, the header up to "start", then frames
// up to "end". The first bad line stops it with its number, and `out` may then hold a partly
// filled recording, to be used only on true.
bool parseRecording(std::string_view text, Recording& out, std::string& error) {
  out = Recording{};
  int number = 0;
  bool started = false, ended = false, magic = false;
  // The last full car and hero lines, kept across frames to expand the bare words.
  std::optional<Event> lastCar, lastHero;
  size_t at = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) {
      // A kill can leave the last line cut short: what came before it still plays.
      if (started) break;
      ++number;
      return fail("the header is cut short");
    }
    const std::string_view line = text.substr(at, nl - at);
    at = nl + 1;
    ++number;
    if (!magic) {
      if (line != kMagic) return fail(std::string("not a replay (the first line is not \"") + kMagic + "\")");
      magic = true;
      continue;
    }
    if (ended) return fail("lines after the end");
    const std::vector<std::string_view> w = words(line);
    const std::string_view verb = w[0];
    const size_t n = w.size();
    Header& h = out.header;
    if (!started) {
      if (verb == "build" && n == 2) {
        if (!decode(w[1], h.build)) return fail("a bad build name");
      } else if (verb == "scenes" && n == 2 && validHash(w[1])) {
        h.scenes = w[1];
      } else if (verb == "seed" && n == 2 && parseInteger(w[1], h.seed)) {
      } else if (verb == "levelno" && n == 2 && parseInteger(w[1], h.levelNO)) {
        // parseInteger() takes any int, so the range of levels, 0 to kLevels - 1, is checked here.
        if (h.levelNO < 0 || h.levelNO >= Level_Selection::kLevels)
          return fail("a level number out of range");
      } else if (verb == "autoclose" && n == 2 && (w[1] == "0" || w[1] == "1")) {
        h.advertsAutoClose = w[1] == "1";
      } else if (verb == "pacing" && n == 3) {
        AdSimulator::Pacing p;
        if (!parseDouble(w[1], p.interstitialLoadSeconds) || !parseDouble(w[2], p.rewardedLoadSeconds) ||
            p.interstitialLoadSeconds < 0 || p.rewardedLoadSeconds < 0 || p.interstitialLoadSeconds > 86400 ||
            p.rewardedLoadSeconds > 86400)
          return fail("bad advert load times");
        h.pacing = p;
      } else if (verb == "pref" && n == 4) {
        std::string key, s;
        if (!decode(w[2], key) || key.empty() || key.size() > kMaxNameBytes)
          return fail("a bad preference key");
        if (w[1] == "i") {
          int v = 0;
          if (!parseInteger(w[3], v)) return fail("a bad whole number");
          // A key given twice keeps its last value.
          h.prefs[key] = v;
        } else if (w[1] == "f") {
          float v = 0;
          if (!parseFloat(w[3], v)) return fail("a bad number");
          h.prefs[key] = v;
        } else if (w[1] == "s" && decode(w[3], s)) {
          h.prefs[key] = s;
        } else {
          return fail("a bad preference");
        }
      } else if (verb == "start" && n == 1) {
        // Lines may come in any order or be absent. A missing seed, level number or advert setting
        // keeps its default, but a replay is tied to its build and scenes, so these two are
        // required.
        if (h.build.empty() || h.scenes.empty()) return fail("the header names no build or no scenes");
        started = true;
      } else {
        return fail("an unknown header line");
      }
      continue;
    }
    if (verb == "F" && n == 2) {
      Frame f;
      f.line = number;
      if (!parseDouble(w[1], f.seconds) || !(f.seconds >= 0) || f.seconds > kMaxFrameSeconds)
        return fail("a frame length outside 0 to " + std::to_string(kMaxFrameSeconds) + " s");
      out.frames.push_back(std::move(f));
      continue;
    }
    if (verb == "end" && n == 2 && validHash(w[1])) {
      // Set just by an "end" line. A recording cut off by a kill parses without it.
      out.finalHash = std::string(w[1]);
      ended = true;
      continue;
    }
    if (out.frames.empty()) return fail("input before the first frame");
    // Input lines belong to the latest F line. The reference stays valid for this pass, since
    // frames are added in passes that do not reach this point.
    Frame& frame = out.frames.back();
    if (verb == "H" && n == 2 && validHash(w[1])) {
      if (frame.hash) return fail("two hashes in one frame");
      frame.hash = std::string(w[1]);
      continue;
    }
    if (frame.hash) return fail("input after the frame's hash");
    Event e;
    // Checks word `i` and stores it in `e`. It stands last or after the word count in the
    // conditions below, so it runs when the verb already matches.
    auto place = [&](size_t i) {
      if (i >= n || !validPlace(w[i])) return false;
      e.place = w[i];
      return true;
    };
    if (verb == "car" || verb == "hero") {
      std::optional<Event>& last = verb == "car" ? lastCar : lastHero;
      if (n == 1) {
        // The same as the last line of its kind.
        if (!last) return fail("a repeat with nothing before it");
        // The event goes in as a full copy, so "car 2/0 0x1p+0 0x0p+0 0x0p+0 0" followed by "car"
        // gives two equal events, and playback needs no notion of repeats.
        frame.events.push_back(*last);
        continue;
      }
      e.kind = verb == "car" ? Event::Kind::Car : Event::Kind::Hero;
      // Six words: the verb, the place, three numbers and the flag.
      if (n != 6 || !place(1)) return fail("a bad controls line");
      for (size_t i = 0; i < 3; ++i)
        if (!parseFloat(w[2 + i], e.value[i])) return fail("a bad number");
      if (w[5] != "0" && w[5] != "1") return fail("a bad flag");
      e.flag = w[5] == "1";
      // Copied before the move below, which would leave the strings of `e` unspecified.
      last = e;
      frame.events.push_back(std::move(e));
      continue;
    }
    if (verb == "press" && n == 2 && place(1)) {
      e.kind = Event::Kind::Press;
    } else if (verb == "call" && n == 4 && place(1) && validName(w[2]) && validName(w[3])) {
      e.kind = Event::Kind::Call;
      if (!decode(w[2], e.type) || !decode(w[3], e.op)) return fail("a bad name");
    } else if (verb == "earn" && n == 1) {
      e.kind = Event::Kind::Earn;
    } else if (verb == "release-car" && n == 2 && place(1)) {
      e.kind = Event::Kind::ReleaseCar;
    } else if (verb == "release-hero" && n == 2 && place(1)) {
      e.kind = Event::Kind::ReleaseHero;
    } else if (verb == "click" && n == 2 && place(1)) {
      e.kind = Event::Kind::Click;
    } else if (verb == "slide" && n == 3 && place(1)) {
      e.kind = Event::Kind::Slide;
      if (!parseFloat(w[2], e.value[0])) return fail("a bad number");
    } else if (verb == "text" && n == 3 && place(1)) {
      e.kind = Event::Kind::Text;
      // The text may be empty: the line then ends in a space and still counts three words.
      if (!decode(w[2], e.text)) return fail("a bad text");
    } else if (verb == "end-edit" && n == 2 && place(1)) {
      e.kind = Event::Kind::EndEdit;
    } else if (verb == "close" && n == 1) {
      e.kind = Event::Kind::Close;
    } else if (verb == "put-right" && n == 2 && place(1)) {
      e.kind = Event::Kind::PutRight;
    } else {
      return fail("an unknown or malformed line");
    }
    frame.events.push_back(std::move(e));
  }
  if (!magic) return fail("an empty file");
  // Reached when each line so far was a valid header line but "start" did not come. A started
  // recording without frames is accepted.
  if (!started) return fail("the header does not end");
  return true;
}

}  // namespace cr::replay
