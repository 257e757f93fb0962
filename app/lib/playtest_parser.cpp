// Playtest lexer and parser: words, quotes, comments, REF forms, and every verb with its arguments.

#include "app/lib/playtest_parser.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace cr::playtest {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdent(char c) { return isIdentStart(c) || isDigit(c); }

/// Reads an identifier at `pos`; empty when there is none.
std::string_view identifierAt(std::string_view s, size_t& pos) {
  const size_t begin = pos;
  if (pos < s.size() && isIdentStart(s[pos])) {
    ++pos;
    while (pos < s.size() && isIdent(s[pos])) ++pos;
  }
  return s.substr(begin, pos - begin);
}

/// Reads digits at `pos` as a size; false when there are none or they overflow.
bool indexAt(std::string_view s, size_t& pos, size_t& out) {
  const char* first = s.data() + pos;
  const char* last = s.data() + s.size();
  if (first == last || !isDigit(*first)) return false;
  auto [end, ec] = std::from_chars(first, last, out);
  if (ec != std::errc()) return false;
  pos += static_cast<size_t>(end - first);
  return true;
}

std::string quoteWord(const Word& w) {
  if (!w.quoted) return w.text;
  std::string out = "\"";
  for (char c : w.text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

/// Parsing of one line's words into a Command; each check fails with a reason naming the usage.
class LineParser {
 public:
  LineParser(const std::vector<Word>& words, Command& cmd, std::string& error)
      : w_(words), cmd_(cmd), error_(error) {}

  bool parse() {
    const std::string& verb = w_[0].text;
    if (verb == "load") return load();
    if (verb == "frames") {
      // At most as many frames as one advance line runs, so a mistyped count ends instead of running on.
      constexpr int kMaxFrames = 1000000000;
      if (!count(Verb::Frames, "frames N") || !intAt(1, 0, "frames N")) return false;
      if (cmd_.numbers[0] > kMaxFrames)
        return fail("\"" + w_[1].text + "\" frames is more than " + std::to_string(kMaxFrames) +
                    " in one line");
      return true;
    }
    if (verb == "advance")
      return count(Verb::Advance, "advance SECONDS") && numberAt(1, 0, false, "advance SECONDS");
    if (verb == "dt") return count(Verb::Dt, "dt SECONDS") && numberAt(1, 0, true, "dt SECONDS");
    if (verb == "call") return call();
    if (verb == "press") return count(Verb::Press, "press REF") && refAt(1);
    if (verb == "slide")
      return count(Verb::Slide, "slide REF VALUE") && refAt(1) && numberAt(2, {}, false, "slide REF VALUE");
    if (verb == "type") return count(Verb::Type, "type REF \"text\"") && refAt(1) && nameAt(2, true);
    if (verb == "enter") return count(Verb::Enter, "enter REF TAG") && refAt(1) && nameAt(2, false);
    if (verb == "leave") return count(Verb::Leave, "leave REF TAG") && refAt(1) && nameAt(2, false);
    if (verb == "collide") return count(Verb::Collide, "collide REF TAG") && refAt(1) && nameAt(2, false);
    if (verb == "ads") return ads();
    if (verb == "set") return set();
    if (verb == "clear") {
      if (w_.size() != 2 || w_[1].text != "prefs") return fail("usage: clear prefs");
      cmd_.verb = Verb::ClearPrefs;
      return true;
    }
    if (verb == "expect") return expect();
    if (verb == "dump") return count(Verb::Dump, "dump");
    if (verb == "screenshot") {
      if (!count(Verb::Screenshot, "screenshot FILE.png") || !nameAt(1, false)) return false;
      const std::string& file = cmd_.name;
      if (file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0)
        return fail("\"" + file + "\" is not a .png file (usage: screenshot FILE.png)");
      return true;
    }
    if (verb == "key") return key();
    if (verb == "hold") return hold();
    if (verb == "click")
      return count(Verb::Click, "click X Y") && numberAt(1, {}, false, usage_) && numberAt(2, {}, false, usage_);
    if (verb == "drag") {
      if (!count(Verb::Drag, "drag X1 Y1 X2 Y2 SECONDS")) return false;
      for (size_t i = 1; i < 5; ++i)
        if (!numberAt(i, {}, false, usage_)) return false;
      return numberAt(5, 0, false, usage_);
    }
    return fail("unknown verb \"" + verb + "\"");
  }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  /// Sets the verb and checks the word count against the usage's own (optional parts in [ ]).
  bool count(Verb verb, std::string_view usage, size_t optional = 0) {
    cmd_.verb = verb;
    size_t needed = 0;
    bool inOptional = false;
    for (size_t i = 0; i < usage.size(); ++i) {
      if (usage[i] == '[') inOptional = true;
      if (usage[i] == ']') inOptional = false;
      const bool starts = !isBlank(usage[i]) && (i == 0 || isBlank(usage[i - 1]));
      if (starts && !inOptional && usage[i] != '[') ++needed;
    }
    if (w_.size() < needed || w_.size() > needed + optional) return fail("usage: " + std::string(usage));
    usage_ = usage;
    return true;
  }
  bool refAt(size_t i) {
    RefExpr r;
    std::string why;
    if (!parseRef(w_[i].text, r, why)) return fail(why);
    cmd_.ref = std::move(r);
    return true;
  }
  bool nameAt(size_t i, bool allowEmpty) {
    if (!allowEmpty && w_[i].text.empty()) return fail("usage: " + std::string(usage_) + " (empty word)");
    cmd_.name = w_[i].text;
    return true;
  }
  bool numberAt(size_t i, std::optional<double> min, bool strict, std::string_view usage) {
    double v = 0;
    if (w_[i].quoted || !parseNumber(w_[i].text, v))
      return fail("\"" + w_[i].text + "\" is not a number (usage: " + std::string(usage) + ")");
    if (min && (strict ? !(v > *min) : !(v >= *min)))
      return fail("\"" + w_[i].text + "\" must be " + (strict ? "above " : "at least ") + formatMin(*min));
    cmd_.numbers.push_back(v);
    return true;
  }
  bool intAt(size_t i, std::optional<int> min, std::string_view usage) {
    int v = 0;
    if (w_[i].quoted || !parseInt(w_[i].text, v))
      return fail("\"" + w_[i].text + "\" is not a whole number (usage: " + std::string(usage) + ")");
    if (min && v < *min) return fail("\"" + w_[i].text + "\" must be at least " + std::to_string(*min));
    cmd_.numbers.push_back(v);
    return true;
  }
  static std::string formatMin(double v) { return std::to_string(static_cast<long long>(v)); }

  /// A key's name as SDL writes it: one word, or the words up to `end` joined by blanks ("Left Shift"
  /// may be written with or without quotes).
  bool keyName(size_t begin, size_t end) {
    std::string name;
    for (size_t i = begin; i < end; ++i) name += (i == begin ? "" : " ") + w_[i].text;
    if (name.empty()) return fail("usage: " + std::string(usage_) + " (empty key name)");
    cmd_.name = std::move(name);
    return true;
  }
  bool key() {
    usage_ = "key down|up NAME";
    if (w_.size() < 3 || w_[1].quoted || (w_[1].text != "down" && w_[1].text != "up"))
      return fail("usage: key down|up NAME");
    cmd_.verb = w_[1].text == "down" ? Verb::KeyDown : Verb::KeyUp;
    return keyName(2, w_.size());
  }
  bool hold() {
    usage_ = "hold NAME SECONDS";
    cmd_.verb = Verb::Hold;
    if (w_.size() < 3) return fail("usage: hold NAME SECONDS");
    return keyName(1, w_.size() - 1) && numberAt(w_.size() - 1, 0, false, usage_);
  }

  bool load() {
    if (!count(Verb::Load, "load SCENE")) return false;
    const Word& a = w_[1];
    if (!a.quoted && !a.text.empty() && a.text[0] == '#') {
      int n = 0;
      if (!parseInt(std::string_view(a.text).substr(1), n) || n < 0)
        return fail("\"" + a.text + "\" is not a build position (#0, #1, ...)");
      cmd_.buildIndex = n;
      return true;
    }
    return nameAt(1, false);
  }
  bool call() {
    if (!count(Verb::Call, "call Class.operation [ARG]", 1)) return false;
    RefExpr r;
    std::string why;
    if (!parseRef(w_[1].text, r, why) || r.kind != RefExpr::Kind::Class || r.field.empty() || r.index ||
        !r.children.empty())
      return fail("\"" + w_[1].text + "\" is not Class.operation");
    cmd_.ref = std::move(r);
    if (w_.size() == 3) cmd_.value = w_[2];
    return true;
  }
  bool ads() {
    if (w_.size() != 2) return fail("usage: ads ready|unready|earn");
    const std::string& a = w_[1].text;
    if (a == "ready")
      cmd_.verb = Verb::AdsReady;
    else if (a == "unready")
      cmd_.verb = Verb::AdsUnready;
    else if (a == "earn")
      cmd_.verb = Verb::AdsEarn;
    else
      return fail("usage: ads ready|unready|earn");
    return true;
  }
  bool set() {
    if (w_.size() >= 2 && !w_[1].quoted && w_[1].text == "pref") {
      if (!count(Verb::SetPref, "set pref KEY VALUE")) return false;
      cmd_.value = w_[3];
      return nameAt(2, false);
    }
    if (!count(Verb::Set, "set REF VALUE") || !refAt(1)) return false;
    cmd_.value = w_[2];
    return true;
  }
  bool expect() {
    if (w_.size() < 2) return fail("usage: expect WHAT ...");
    const std::string& what = w_[1].text;
    auto refCheck = [&](Verb v, std::string_view usage) { return count(v, usage) && refAt(2); };
    if (what == "on") return refCheck(Verb::ExpectOn, "expect on REF");
    if (what == "off") return refCheck(Verb::ExpectOff, "expect off REF");
    if (what == "shown") return refCheck(Verb::ExpectShown, "expect shown REF");
    if (what == "hidden") return refCheck(Verb::ExpectHidden, "expect hidden REF");
    if (what == "playing") return refCheck(Verb::ExpectPlaying, "expect playing REF");
    if (what == "stopped") return refCheck(Verb::ExpectStopped, "expect stopped REF");
    if (what == "text") return refCheck(Verb::ExpectText, "expect text REF \"s\"") && nameAt(3, true);
    if (what == "sprite")
      return refCheck(Verb::ExpectSprite, "expect sprite REF \"name\"") && nameAt(3, true);
    if (what == "state") {
      if (!count(Verb::ExpectState, "expect state REF \"State\" [LAYER]", 1) || !refAt(2) ||
          !nameAt(3, false))
        return false;
      if (w_.size() == 5) cmd_.layer = w_[4].text;
      return true;
    }
    if (what == "volume")
      return refCheck(Verb::ExpectVolume, "expect volume REF X") && numberAt(3, {}, false, usage_);
    if (what == "drag")
      return refCheck(Verb::ExpectDrag, "expect drag REF X") && numberAt(3, {}, false, usage_);
    if (what == "position") {
      if (!count(Verb::ExpectPosition, "expect position REF X Y Z [TOLERANCE]", 1) || !refAt(2)) return false;
      for (size_t i = 3; i < 6; ++i)
        if (!numberAt(i, {}, false, usage_)) return false;
      if (w_.size() == 7) {
        if (!numberAt(6, 0, false, usage_)) return false;
        cmd_.tolerance = cmd_.numbers.back();
        cmd_.numbers.pop_back();
      }
      return true;
    }
    if (what == "value") {
      if (!refCheck(Verb::ExpectValue, "expect value REF X")) return false;
      cmd_.value = w_[3];
      return true;
    }
    if (what == "timescale")
      return count(Verb::ExpectTimescale, "expect timescale X") && numberAt(2, {}, false, usage_);
    if (what == "listener")
      return count(Verb::ExpectListener, "expect listener X") && numberAt(2, {}, false, usage_);
    if (what == "inputmode")
      return count(Verb::ExpectInputmode, "expect inputmode N") && intAt(2, {}, usage_);
    if (what == "pref") {
      if (!count(Verb::ExpectPref, "expect pref KEY VALUE") || !nameAt(2, false)) return false;
      cmd_.value = w_[3];
      return true;
    }
    if (what == "scene") return count(Verb::ExpectScene, "expect scene NAME") && nameAt(2, false);
    if (what == "log") return count(Verb::ExpectLog, "expect log \"substring\"") && nameAt(2, true);
    if (what == "nolog") return count(Verb::ExpectNolog, "expect nolog \"substring\"") && nameAt(2, true);
    if (what == "ads") {
      if (w_.size() >= 3 && w_[2].text == "interstitials")
        return count(Verb::ExpectInterstitials, "expect ads interstitials N") && intAt(3, 0, usage_);
      if (w_.size() >= 3 && w_[2].text == "rewarded")
        return count(Verb::ExpectRewarded, "expect ads rewarded N") && intAt(3, 0, usage_);
      return fail("usage: expect ads interstitials|rewarded N");
    }
    if (what == "banner") {
      if (!count(Verb::ExpectBanner, "expect banner SLOT shown|hidden") || !intAt(2, {}, usage_))
        return false;
      if (w_[3].text != "shown" && w_[3].text != "hidden")
        return fail("usage: expect banner SLOT shown|hidden");
      cmd_.shown = w_[3].text == "shown";
      return true;
    }
    if (what == "opened") return count(Verb::ExpectOpened, "expect opened \"address\"") && nameAt(2, false);
    if (what == "awake") return count(Verb::ExpectAwake, "expect awake");
    if (what == "inview") return refCheck(Verb::ExpectInview, "expect inview REF");
    if (what == "quit") return count(Verb::ExpectQuit, "expect quit");
    return fail("unknown expectation \"expect " + what + "\"");
  }

  const std::vector<Word>& w_;
  Command& cmd_;
  std::string& error_;
  std::string_view usage_;
};

}  // namespace

bool parseNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;  // from_chars does not take a leading plus
  double v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  int v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last) return false;
  out = v;
  return true;
}

bool lexLine(std::string_view line, std::vector<Word>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (isBlank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#' && !(i + 1 < line.size() && isDigit(line[i + 1]))) return true;  // a comment
    Word w;
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (i >= line.size()) break;
          const char e = line[i++];
          if (e != '"' && e != '\\') {
            error = std::string("unknown escape \\") + e + " (only \\\" and \\\\)";
            return false;
          }
          w.text += e;
          continue;
        }
        w.text += c;
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
      if (i < line.size() && !isBlank(line[i])) {
        error = "text right after a closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !isBlank(line[i])) {
        if (line[i] == '"') {
          error = "a quote inside a word (quote the whole word)";
          return false;
        }
        w.text += line[i++];
      }
    }
    words.push_back(std::move(w));
  }
  return true;
}

bool parseRef(std::string_view text, RefExpr& ref, std::string& error) {
  ref = RefExpr{};
  ref.text = std::string(text);
  auto bad = [&](const std::string& why) {
    error = "\"" + std::string(text) + "\" is not a reference: " + why;
    return false;
  };
  if (text.rfind("tag:", 0) == 0) {
    ref.kind = RefExpr::Kind::Tag;
    ref.name = std::string(text.substr(4));
    if (ref.name.empty()) return bad("tag: needs a tag");
    return true;
  }
  if (!text.empty() && text[0] == '@') {
    ref.kind = RefExpr::Kind::Path;
    ref.name = std::string(text.substr(1));
    if (ref.name.empty()) return bad("@ needs an object path");
    if (ref.name.front() == '/' || ref.name.back() == '/' || ref.name.find("//") != std::string::npos)
      return bad("an object path has a name between every /");
    return true;
  }
  size_t pos = 0;
  ref.kind = RefExpr::Kind::Class;
  ref.name = std::string(identifierAt(text, pos));
  if (ref.name.empty()) return bad("expected Class, Class.field, tag:TAG or @path");
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    ref.field = std::string(identifierAt(text, pos));
    if (ref.field.empty()) return bad("expected a field name after the dot");
    if (pos < text.size() && text[pos] == '[') {
      ++pos;
      size_t index = 0;
      if (!indexAt(text, pos, index) || pos >= text.size() || text[pos] != ']')
        return bad("expected [index] with a whole number");
      ++pos;
      ref.index = index;
    }
  }
  while (pos < text.size() && text[pos] == '/') {
    ++pos;
    size_t child = 0;
    if (!indexAt(text, pos, child)) return bad("expected a child number after /");
    ref.children.push_back(child);
  }
  if (pos != text.size()) return bad("unexpected \"" + std::string(text.substr(pos)) + "\"");
  return true;
}

bool isExpectation(Verb verb) { return verb >= Verb::ExpectOn && verb <= Verb::ExpectQuit; }

std::optional<Command> parseLine(std::string_view line, int lineNumber, std::string& error) {
  error.clear();
  std::vector<Word> words;
  if (!lexLine(line, words, error)) return std::nullopt;
  if (words.empty()) return std::nullopt;
  Command cmd;
  cmd.line = lineNumber;
  for (const Word& w : words) cmd.source += (cmd.source.empty() ? "" : " ") + quoteWord(w);
  LineParser p(words, cmd, error);
  if (!p.parse()) return std::nullopt;
  return cmd;
}

bool parseScript(std::string_view text, Script& script, ParseError& error) {
  script.commands.clear();
  int lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    std::string why;
    auto cmd = parseLine(text.substr(start, end - start), lineNumber, why);
    if (cmd) {
      script.commands.push_back(std::move(*cmd));
    } else if (!why.empty()) {
      error = {lineNumber, why};
      return false;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return true;
}

}  // namespace cr::playtest
