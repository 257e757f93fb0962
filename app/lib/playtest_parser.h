#pragma once
// Playtest scripts: lexing and parsing of the line-based language of docs/playtest.md.
//
// A line is split into words on blanks; "double quotes" make one word, inside which \" is a quote and
// \\ a backslash. A # outside quotes starts a comment, except at the start of a word followed by a
// digit (`load #2`, a build position). Every line is parsed before anything runs, so a malformed line
// stops the script with its line number before the first frame.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cr::playtest {

struct Word {
  std::string text;
  bool quoted = false;  // written in double quotes: always a string, never a keyword or number
};

/// Splits one line into words. False with a reason for an unterminated quote or a bad escape.
bool lexLine(std::string_view line, std::vector<Word>& words, std::string& error);

/// A reference to something in the current scene, as a script writes it.
struct RefExpr {
  enum class Kind {
    Class,  // Class, Class.field, Class.field[i], Class.static, each optionally followed by /N/M
    Tag,    // tag:TAG
    Path,   // @path/of/object
  };
  Kind kind = Kind::Class;
  std::string name;              // class name, tag, or object path
  std::string field;             // Class.field: the field (or static); empty for the object
  std::optional<size_t> index;   // Class.field[i]
  std::vector<size_t> children;  // /N/M: child N, then its child M
  std::string text;              // as written, for messages
};

/// Parses a REF word. False with a reason when it is none of the forms.
bool parseRef(std::string_view text, RefExpr& ref, std::string& error);

/// The verbs, by name. Everything else about a verb (its spelling, words, REF forms and what it runs)
/// is its row in the verb table (playtest_verbs.h).
enum class Verb {
  Load,
  Frames,
  Advance,
  Dt,
  Call,
  Press,
  Slide,
  Type,
  Enter,
  Leave,
  Collide,
  AdsReady,
  AdsUnready,
  AdsEarn,
  Set,
  SetPref,
  ClearPrefs,
  ExpectOn,
  ExpectOff,
  ExpectShown,
  ExpectHidden,
  ExpectText,
  ExpectState,
  ExpectPlaying,
  ExpectStopped,
  ExpectVolume,
  ExpectDrag,
  ExpectPosition,
  ExpectValue,
  ExpectSprite,
  ExpectTimescale,
  ExpectListener,
  ExpectInputmode,
  ExpectPref,
  ExpectScene,
  ExpectLog,
  ExpectNolog,
  ExpectInterstitials,
  ExpectRewarded,
  ExpectBanner,
  ExpectOpened,
  ExpectAwake,
  ExpectInview,
  ExpectUpright,
  Place,
  ExpectQuit,
  Dump,
  Screenshot,
  KeyDown,
  KeyUp,
  Hold,
  Click,
  Drag,
  Look,
};

/// True for the verbs that check something (they count as passed or failed): those spelled `expect ...`.
bool isExpectation(Verb verb);

/// One parsed line. Which members a verb fills is said by the words of its row in the verb table.
struct Command {
  Verb verb = Verb::Dump;
  int line = 0;                      // 1-based line number in the script
  std::string source;                // the line without its comment, trimmed
  std::optional<RefExpr> ref;        // the REF (call: Class.operation as a Class REF with `field`)
  std::string name;                  // scene name, tag, pref key, expected text or state, log substring, key
  std::optional<int> buildIndex;     // load #N
  std::vector<double> numbers;       // frames, seconds, X, X Y Z, N
  std::optional<double> tolerance;   // expect position ... TOLERANCE
  std::optional<Word> value;         // set / set pref / expect value / expect pref / call argument
  std::optional<std::string> layer;  // expect state ... LAYER (index or name)
  bool shown = false;                // expect banner SLOT shown
};

struct ParseError {
  int line = 0;
  std::string message;
};

struct Script {
  std::vector<Command> commands;
};

/// Parses a whole script. On the first malformed line returns false with its line number and reason.
bool parseScript(std::string_view text, Script& script, ParseError& error);

/// Parses one line (no comment-only or blank lines: those give std::nullopt with an empty error).
std::optional<Command> parseLine(std::string_view line, int lineNumber, std::string& error);

/// Parses a finite number; false for anything else (nan and inf included).
bool parseNumber(std::string_view text, double& out);
/// Parses a whole number that fits an int.
bool parseInt(std::string_view text, int& out);

}  // namespace cr::playtest
