// The playtest language: words, quotes and escapes, comments, REF forms, and every verb's arguments.

#include "app/lib/playtest_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/lib/playtest_verbs.h"

namespace cr::playtest {
namespace {

// Keeps only the text of each word and drops its quoted mark, so a case can be written as a plain
// list. The mark has its own test below.
std::vector<std::string> texts(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const Word& w : words) out.push_back(w.text);
  return out;
}

// In the raw literals the backslashes reach the lexer as they stand. In the ordinary ones \" is
// only C++ spelling for a quote, so the lexer sees "two words" with its quotes and returns one
// word without them.
TEST(PlaytestLexer, SplitsWordsQuotesEscapesAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // What follows a # at the start of a word decides its meaning: before a digit it belongs to the
  // word (#2, a build position), otherwise it starts a comment. So "load #2 # the splash" keeps
  // the first # and stops at the second. The trailing \r counts as white space, which lets scripts
  // with CRLF line ends through, and "" yields an empty word instead of no word.
  const Case cases[] = {
      {"frames 10", {"frames", "10"}},
      {"  \tframes   10  \r", {"frames", "10"}},
      {"expect text @A \"two words\"", {"expect", "text", "@A", "two words"}},
      {R"(type @A "say \"hi\"")", {"type", "@A", "say \"hi\""}},
      {R"(type @A "back\\slash")", {"type", "@A", "back\\slash"}},
      {R"(type @A "")", {"type", "@A", ""}},
      {"frames 1 # a comment", {"frames", "1"}},
      {"frames 1 #a comment", {"frames", "1"}},
      {"# only a comment", {}},
      {"", {}},
      {"type @A \"# not a comment\"", {"type", "@A", "# not a comment"}},
      {"load #2", {"load", "#2"}},
      {"load #2 # the splash", {"load", "#2"}},
      {"expect on @Item#2", {"expect", "on", "@Item#2"}},  // inside a word # is a letter
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that words or an error from one case cannot leak into the next.
    std::vector<Word> words;
    std::string error;
    // An assertion here, because comparing the words of a line that was not split would only add
    // noise. The comparison after it is an expectation, so one wrong case does not hide the
    // others.
    ASSERT_TRUE(lexLine(c.line, words, error)) << c.line << ": " << error;
    EXPECT_EQ(texts(words), c.words) << c.line;
  }
}

// The mark has to survive lexing because later stages read a quoted word as text: parseLine
// refuses frames "3" and takes load "#3" as a scene name.
TEST(PlaytestLexer, QuotedWordsAreMarked) {
  std::vector<Word> words;
  std::string error;
  ASSERT_TRUE(lexLine("set pref Code \"42\"", words, error));
  // The words count from zero: set, pref, Code, 42. Only the last one was written in quotes.
  EXPECT_FALSE(words[2].quoted);
  EXPECT_TRUE(words[3].quoted);
}

TEST(PlaytestLexer, RefusesBrokenQuotes) {
  struct Case {
    const char* line;
    const char* error;
  };
  // In the second case the backslash escapes the quote after it, so the word never closes and the
  // error is the same as for a missing quote. The last two cases keep quoted and bare text from
  // running together in one word, from either side.
  const Case cases[] = {
      {"type @A \"open", "unterminated quote"},
      {R"(type @A "ends in a backslash\)", "unterminated quote"},
      {R"(type @A "tab\t")", "unknown escape \\t (only \\\" and \\\\)"},
      {"type @A \"a\"b", "text right after a closing quote"},
      {"type @A a\"b\"", "a quote inside a word (quote the whole word)"},
  };
  for (const Case& c : cases) {
    std::vector<Word> words;
    std::string error;
    EXPECT_FALSE(lexLine(c.line, words, error)) << c.line;
    // The whole message is compared, so a change of its wording in the lexer has to be made here
    // too.
    EXPECT_EQ(error, c.error) << c.line;
  }
}

TEST(PlaytestRefs, ParsesEveryForm) {
  using K = RefExpr::Kind;
  struct Case {
    const char* text;
    K kind;
    // Which part the name holds depends on the kind: a class, a tag or a path. The field stays
    // empty when a class stands alone, and for tags and paths.
    std::string name, field;
    // Optional, so that "no index" stays distinct from entry 0.
    std::optional<size_t> index;
    std::vector<size_t> children;
  };
  // In a class REF the index picks an array entry and the numbers after it walk down the children:
  // Gamplay.Cars[9]/2/11 is entry 9, its child 2, then child 11 of that. After tag: the rest is
  // taken literally, with its slash, dot and brackets. A path also stays one string with its
  // slashes and spaces, and is not split into children.
  const Case cases[] = {
      {"Gamplay", K::Class, "Gamplay", "", {}, {}},
      {"Gamplay.skipbtn", K::Class, "Gamplay", "skipbtn", {}, {}},
      {"Gamplay.StartcutsceneLevel1[3]", K::Class, "Gamplay", "StartcutsceneLevel1", 3, {}},
      {"Gamplay.Car/0", K::Class, "Gamplay", "Car", {}, {0}},
      {"Gamplay.Cars[9]/2/11", K::Class, "Gamplay", "Cars", 9, {2, 11}},
      {"Level_Selection.LevelNO", K::Class, "Level_Selection", "LevelNO", {}, {}},
      {"_x1", K::Class, "_x1", "", {}, {}},
      {"Gamplay/1", K::Class, "Gamplay", "", {}, {1}},
      {"tag:Nathalyanhouse", K::Tag, "Nathalyanhouse", "", {}, {}},
      {"tag:with/slash.and[x]", K::Tag, "with/slash.and[x]", "", {}, {}},
      {"@Canvas", K::Path, "Canvas", "", {}, {}},
      {"@Canvas/Pause Panel/Resume", K::Path, "Canvas/Pause Panel/Resume", "", {}, {}},
  };
  for (const Case& c : cases) {
    RefExpr r;
    std::string error;
    ASSERT_TRUE(parseRef(c.text, r, error)) << c.text << ": " << error;
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.name, c.name) << c.text;
    EXPECT_EQ(r.field, c.field) << c.text;
    EXPECT_EQ(r.index, c.index) << c.text;
    EXPECT_EQ(r.children, c.children) << c.text;
    // The spelling from the script is kept beside the parsed parts.
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(PlaytestRefs, RefusesMalformedForms) {
  // An index needs a field before it, so Class[1] is refused, and there is one field level, so
  // Class.f.g is too. Children are numbers, paths have no empty part, and a class or field name
  // does not start with a digit. The last index, 99999999999999999999, is larger than 64 bits can
  // hold (about 1.8e19) and must be refused rather than wrap to some other entry.
  const char* cases[] = {"",         "1Class",    "Class.",      "Class.1field",
                         "Class.f[", "Class.f[]", "Class.f[x]",  "Class.f[1",
                         "Class[1]", "Class.f/",  "Class.f/x",   "Class.f.g",
                         "Class-x",  "tag:",      "@",           "@/a",
                         "@a/",      "@a//b",     "Class.f[-1]", "Class.f[99999999999999999999]"};
  for (const char* text : cases) {
    RefExpr r;
    std::string error;
    EXPECT_FALSE(parseRef(text, r, error)) << text;
    // Only the shared part of the message is checked, because the rest quotes the text of the
    // case. The full wording is pinned by the 9lives line among the malformed lines.
    EXPECT_NE(error.find("is not a reference"), std::string::npos) << text << ": " << error;
  }
}

TEST(PlaytestParser, ParsesEveryVerb) {
  struct Case {
    const char* line;
    Verb verb;
  };
  // Besides one plain line for a verb, the list holds edges: frames at both ends of its range, 0
  // and 1000000000, the state and position checks with and without their optional last word, and a
  // coordinate in exponent form (3e1). The table test further down does not look at this list, so
  // a new verb has to be added here by hand.
  const Case cases[] = {
      {"load MainMenu", Verb::Load},
      {"load #1", Verb::Load},
      {"frames 0", Verb::Frames},
      {"frames 1000000000", Verb::Frames},
      {"advance 1.5", Verb::Advance},
      {"dt 0.02", Verb::Dt},
      {"call Gamplay.pause", Verb::Call},
      {"call Level_Selection.SelectLevel 3", Verb::Call},
      {"press @Canvas/Play", Verb::Press},
      {"slide @Canvas/Music 0.5", Verb::Slide},
      {"type @Canvas/Name \"Ana\"", Verb::Type},
      {"enter Player tag:Volume", Verb::Enter},
      {"leave Player Nathalyanhouse", Verb::Leave},
      {"collide quenzarcarplayer Police", Verb::Collide},
      {"ads ready", Verb::AdsReady},
      {"ads unready", Verb::AdsUnready},
      {"ads earn", Verb::AdsEarn},
      {"set Level_Selection.LevelNO 2", Verb::Set},
      {"set pref Coins 100", Verb::SetPref},
      {"clear prefs", Verb::ClearPrefs},
      {"expect on @A", Verb::ExpectOn},
      {"expect off @A", Verb::ExpectOff},
      {"expect shown @A", Verb::ExpectShown},
      {"expect hidden @A", Verb::ExpectHidden},
      {"expect text @A \"5000\"", Verb::ExpectText},
      {"expect state @Door \"Left DOOR Open\"", Verb::ExpectState},
      {"expect state @Door \"Left DOOR Open\" 1", Verb::ExpectState},
      {"expect playing @A", Verb::ExpectPlaying},
      {"expect stopped @A", Verb::ExpectStopped},
      {"expect volume @A 0.5", Verb::ExpectVolume},
      {"expect drag @A 2", Verb::ExpectDrag},
      {"expect position @A 0 0 0", Verb::ExpectPosition},
      {"expect position @A 1 -2 3e1 0.5", Verb::ExpectPosition},
      {"expect value Gamplay.flag true", Verb::ExpectValue},
      {"expect sprite @A \"boy\"", Verb::ExpectSprite},
      {"expect timescale 3", Verb::ExpectTimescale},
      {"expect listener 0", Verb::ExpectListener},
      {"expect inputmode 2", Verb::ExpectInputmode},
      {"expect pref Coins 5000", Verb::ExpectPref},
      {"expect scene Gamplay", Verb::ExpectScene},
      {"expect log \"ZeroDistance\"", Verb::ExpectLog},
      {"expect nolog \"error\"", Verb::ExpectNolog},
      {"expect ads interstitials 1", Verb::ExpectInterstitials},
      {"expect ads rewarded 0", Verb::ExpectRewarded},
      {"expect banner 2 shown", Verb::ExpectBanner},
      {"expect banner 0 hidden", Verb::ExpectBanner},
      {"expect opened \"https://example.com\"", Verb::ExpectOpened},
      {"expect awake", Verb::ExpectAwake},
      {"expect quit", Verb::ExpectQuit},
      {"dump", Verb::Dump},
      {"screenshot menu.png", Verb::Screenshot},
      {"expect inview Gamplay.Car", Verb::ExpectInview},
      {"key down W", Verb::KeyDown},
      {"key up Escape", Verb::KeyUp},
      {"hold Up 1.5", Verb::Hold},
      {"click 640 360", Verb::Click},
      {"drag 100 600 180 600 0.5", Verb::Drag},
      {"look 260 -40", Verb::Look},
  };
  for (const Case& c : cases) {
    std::string error;
    // The line number is passed in, not worked out. The 7 is arbitrary and only has to come back
    // in the command.
    auto cmd = parseLine(c.line, 7, error);
    // The command is empty when parsing failed, so this has to stop the test before the lines that
    // dereference it.
    ASSERT_TRUE(cmd) << c.line << ": " << error;
    EXPECT_EQ(cmd->verb, c.verb) << c.line;
    EXPECT_EQ(cmd->line, 7);
  }
}

TEST(PlaytestParser, KeepsEachVerbsArguments) {
  std::string e;
  auto load = parseLine("load #3", 1, e);
  ASSERT_TRUE(load);
  // A bare # with digits fills buildIndex. The same characters in quotes fill the name instead.
  EXPECT_EQ(load->buildIndex, 3);
  EXPECT_EQ(parseLine("load \"#3\"", 1, e)->name, "#3") << "a quoted #3 is a scene name";

  // The operation travels in the field part of the REF, as a field name would. Its argument stays
  // text, since only the declaration of the operation can tell which type the 3 must have.
  auto call = parseLine("call Level_Selection.SelectLevel 3", 1, e);
  EXPECT_EQ(call->ref->name, "Level_Selection");
  EXPECT_EQ(call->ref->field, "SelectLevel");
  EXPECT_EQ(call->value->text, "3");
  // A call without an argument leaves the value unset, which is not the same as an empty text.
  EXPECT_FALSE(parseLine("call Gamplay.pause", 1, e)->value);

  // The three coordinates go into numbers and the optional fourth goes into tolerance. Left out,
  // the tolerance is unset rather than zero. The values compare exactly because 3.5 and 0.25 have
  // exact binary forms.
  auto pos = parseLine("expect position Gamplay.Car 1 -2 3.5 0.25", 1, e);
  EXPECT_EQ(pos->numbers, (std::vector<double>{1, -2, 3.5}));
  EXPECT_EQ(pos->tolerance, 0.25);
  EXPECT_FALSE(parseLine("expect position @A 1 2 3", 1, e)->tolerance);

  // The layer is kept as a word, so it can be a name as here or a number as in the verb list
  // above.
  auto state = parseLine("expect state @Door \"Open\" Arms", 1, e);
  EXPECT_EQ(state->name, "Open");
  EXPECT_EQ(state->layer, "Arms");

  // The slot is stored as the single entry of numbers, and the choice of shown or hidden becomes a
  // flag.
  auto banner = parseLine("expect banner 2 shown", 1, e);
  EXPECT_EQ(banner->numbers, (std::vector<double>{2}));
  EXPECT_TRUE(banner->shown);

  auto pref = parseLine("set pref MyName \"Ana B\"", 1, e);
  EXPECT_EQ(pref->name, "MyName");
  EXPECT_EQ(pref->value->text, "Ana B");
  EXPECT_TRUE(pref->value->quoted);

  // The second word is a plain tag stored in the name, not a second REF. A command has room for
  // one REF, and the verb table test holds the rows to that.
  auto enter = parseLine("enter Player Nathalyanhouse", 1, e);
  EXPECT_EQ(enter->ref->name, "Player");
  EXPECT_EQ(enter->name, "Nathalyanhouse");

  // The source drops the comment and the spaces before it. The runner quotes it in its failure
  // lines.
  EXPECT_EQ(parseLine("type @A \"x\"  # note", 1, e)->source, "type @A \"x\"");
}

TEST(PlaytestParser, RealInputVerbsKeepTheirKeyNamesAndNumbers) {
  struct Case {
    const char* line;
    Verb verb;
    const char* name;
    std::vector<double> numbers;
  };
  // For hold, the last word is the time and the words before it make up the key name. "hold Left
  // Shift 2.5" gives the name Left Shift and the number 2.5, and "hold 1 0.25" can name the digit
  // key because a time still follows it. Bare words are joined by one space, so they equal the
  // quoted form.
  const Case cases[] = {
      {"key down W", Verb::KeyDown, "W", {}},
      {"key up Up", Verb::KeyUp, "Up", {}},
      // A name of two words, written bare or in quotes.
      {"key down Left Shift", Verb::KeyDown, "Left Shift", {}},
      {"key up \"Left Shift\"", Verb::KeyUp, "Left Shift", {}},
      {"hold Left Shift 2.5", Verb::Hold, "Left Shift", {2.5}},
      {"hold \"Right Ctrl\" 0", Verb::Hold, "Right Ctrl", {0}},
      {"hold 1 0.25", Verb::Hold, "1", {0.25}},  // the key 1, held a quarter second
      {"click 640 360", Verb::Click, "", {640, 360}},
      {"click -5 12.5", Verb::Click, "", {-5, 12.5}},  // outside the window: the window ignores it
      {"drag 100 600 180 590 0.5", Verb::Drag, "", {100, 600, 180, 590, 0.5}},
      {"look 260 -40", Verb::Look, "", {260, -40}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto cmd = parseLine(c.line, 1, error);
    ASSERT_TRUE(cmd) << c.line << ": " << error;
    EXPECT_EQ(cmd->verb, c.verb) << c.line;
    EXPECT_EQ(cmd->name, c.name) << c.line;
    EXPECT_EQ(cmd->numbers, c.numbers) << c.line;
  }
  std::string e;
  auto inview = parseLine("expect inview Gamplay.Car", 1, e);
  ASSERT_TRUE(inview) << e;
  EXPECT_EQ(inview->ref->name, "Gamplay");
  EXPECT_EQ(inview->ref->field, "Car");
  // The view check counts as an expectation although it needs a window like the input verbs. The
  // difference shows in the summary, where a line that only acts adds nothing to the passed count.
  EXPECT_TRUE(isExpectation(Verb::ExpectInview));
  for (Verb v : {Verb::KeyDown, Verb::KeyUp, Verb::Hold, Verb::Click, Verb::Drag, Verb::Look})
    EXPECT_FALSE(isExpectation(v));
}

TEST(PlaytestParser, RefusesMalformedLines) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The number of words is checked before their values, so "frames 1 2" gets the usage line while
  // "frames ten" gets a message about the word. Range comes after type: -1 is a whole number but
  // too small, and 2147483647 fits an int but exceeds the limit of 1000000000 frames. A build
  // position beyond int is refused as well. "hold 2" has a time but no key name, and ".png" has an
  // ending but no file name.
  const Case cases[] = {
      {"jump 3", "unknown verb \"jump\""},
      {"frames", "usage: frames N"},
      {"frames 1 2", "usage: frames N"},
      {"frames ten", "\"ten\" is not a whole number (usage: frames N)"},
      {"frames -1", "\"-1\" must be at least 0"},
      {"frames 1.5", "\"1.5\" is not a whole number (usage: frames N)"},
      {"frames 1000000001", "\"1000000001\" frames is more than 1000000000 in one line"},
      {"frames 2147483647", "\"2147483647\" frames is more than 1000000000 in one line"},
      {"frames \"3\"", "\"3\" is not a whole number (usage: frames N)"},
      {"advance -1", "\"-1\" must be at least 0"},
      {"advance nan", "\"nan\" is not a number (usage: advance SECONDS)"},
      {"advance inf", "\"inf\" is not a number (usage: advance SECONDS)"},
      {"dt 0", "\"0\" must be above 0"},
      {"load", "usage: load SCENE"},
      {"load a b", "usage: load SCENE"},
      {"load #1x", "\"#1x\" is not a build position (#0, #1, ...)"},
      {"load #x", "usage: load SCENE"},  // # before a letter starts a comment
      {"load #99999999999", "\"#99999999999\" is not a build position (#0, #1, ...)"},
      {"load \"\"", "usage: load SCENE (empty word)"},
      {"call Gamplay", "\"Gamplay\" is not Class.operation"},
      {"call @A", "\"@A\" is not Class.operation"},
      {"call Gamplay.pause 1 2", "usage: call Class.operation [ARG]"},
      {"call Gamplay.Cars[1]", "\"Gamplay.Cars[1]\" is not Class.operation"},
      {"press", "usage: press REF"},
      {"press 9lives", "\"9lives\" is not a reference: expected Class, Class.field, tag:TAG or @path"},
      {"slide @A", "usage: slide REF VALUE"},
      {"slide @A loud", "\"loud\" is not a number (usage: slide REF VALUE)"},
      {"type @A", "usage: type REF \"text\""},
      {"enter @A", "usage: enter REF TAG"},
      {"enter @A \"\"", "usage: enter REF TAG (empty word)"},
      {"ads", "usage: ads ready|unready|earn"},
      {"ads watch", "usage: ads ready|unready|earn"},
      {"set Gamplay.x", "usage: set REF VALUE"},
      {"set pref Coins", "usage: set pref KEY VALUE"},
      {"clear", "usage: clear prefs"},
      {"clear cache", "usage: clear prefs"},
      {"expect", "usage: expect WHAT ..."},
      {"expect colour @A red", "unknown expectation \"expect colour\""},
      {"expect on", "usage: expect on REF"},
      {"expect on @A @B", "usage: expect on REF"},
      {"expect text @A", "usage: expect text REF \"s\""},
      {"expect state @A", "usage: expect state REF \"State\" [LAYER]"},
      {"expect state @A \"S\" 1 2", "usage: expect state REF \"State\" [LAYER]"},
      {"expect volume @A", "usage: expect volume REF X"},
      {"expect position @A 1 2", "usage: expect position REF X Y Z [TOLERANCE]"},
      {"expect position @A 1 2 z", "\"z\" is not a number (usage: expect position REF X Y Z [TOLERANCE])"},
      {"expect position @A 1 2 3 -1", "\"-1\" must be at least 0"},
      {"expect timescale", "usage: expect timescale X"},
      {"expect inputmode 1.5", "\"1.5\" is not a whole number (usage: expect inputmode N)"},
      {"expect pref Coins", "usage: expect pref KEY VALUE"},
      {"expect scene", "usage: expect scene NAME"},
      {"expect log", "usage: expect log \"substring\""},
      {"expect ads shown 1", "usage: expect ads interstitials|rewarded N"},
      {"expect ads rewarded -1", "\"-1\" must be at least 0"},
      {"expect banner 2", "usage: expect banner SLOT shown|hidden"},
      {"expect banner 2 visible", "usage: expect banner SLOT shown|hidden"},
      {"expect awake now", "usage: expect awake"},
      {"dump all", "usage: dump"},
      {"screenshot", "usage: screenshot FILE.png"},
      {"screenshot menu.jpg", "\"menu.jpg\" is not a .png file (usage: screenshot FILE.png)"},
      {"type @A \"open", "unterminated quote"},
      {"key", "usage: key down|up NAME"},
      {"key W", "usage: key down|up NAME"},
      {"key press W", "usage: key down|up NAME"},
      {"key \"down\" W", "usage: key down|up NAME"},
      {"key down", "usage: key down|up NAME"},
      {"key down \"\"", "usage: key down|up NAME (empty key name)"},
      {"hold W", "usage: hold NAME SECONDS"},
      {"hold 2", "usage: hold NAME SECONDS"},
      {"hold W long", "\"long\" is not a number (usage: hold NAME SECONDS)"},
      {"hold W -1", "\"-1\" must be at least 0"},
      {"hold W nan", "\"nan\" is not a number (usage: hold NAME SECONDS)"},
      {"click 10", "usage: click X Y"},
      {"click 10 20 30", "usage: click X Y"},
      {"click left 20", "\"left\" is not a number (usage: click X Y)"},
      {"drag 1 2 3 4", "usage: drag X1 Y1 X2 Y2 SECONDS"},
      {"drag 1 2 3 x 1", "\"x\" is not a number (usage: drag X1 Y1 X2 Y2 SECONDS)"},
      {"drag 1 2 3 4 -0.5", "\"-0.5\" must be at least 0"},
      {"expect inview", "usage: expect inview REF"},
      {"expect inview @A @B", "usage: expect inview REF"},
      // A quoted word is text, never a verb's own word.
      {"\"expect\" on @A", "unknown verb \"expect\""},
      {"expect \"on\" @A", "unknown expectation \"expect on\""},
      {"set \"pref\" Coins 1", "usage: set REF VALUE"},
      {"expect banner 2 \"shown\"", "usage: expect banner SLOT shown|hidden"},
      {"ads ready now", "usage: ads ready|unready|earn"},
      {"clear prefs now", "usage: clear prefs"},
      {"expect ads", "usage: expect ads interstitials|rewarded N"},
      {"screenshot .png", "\".png\" is not a .png file (usage: screenshot FILE.png)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseLine(c.line, 1, error)) << c.line;
    // Messages are compared in full, so rewording the usage of a verb breaks its cases here.
    EXPECT_EQ(error, c.error) << c.line;
  }
}

TEST(PlaytestParser, AScriptStopsAtItsFirstMalformedLine) {
  Script s;
  ParseError e;
  // Empty lines and comments give no command but still count as lines, so the two commands carry
  // the numbers 3 and 4. The \r after "frames 1" must not become part of the number.
  ASSERT_TRUE(parseScript("# header\n\nframes 1\r\nexpect quit\n", s, e));
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[1].line, 4);
  EXPECT_EQ(s.commands[1].verb, Verb::ExpectQuit);

  EXPECT_FALSE(parseScript("frames 1\n\n# ok\nframes x\nbogus\n", s, e));
  EXPECT_EQ(e.line, 4);
  EXPECT_EQ(e.message, "\"x\" is not a whole number (usage: frames N)");

  // The same script object is passed again. One command in it, not several, shows that parseScript
  // replaces what was there instead of appending to it.
  ASSERT_TRUE(parseScript("frames 1", s, e)) << "no newline at the end";
  EXPECT_EQ(s.commands.size(), 1u);
  ASSERT_TRUE(parseScript("", s, e));
  EXPECT_TRUE(s.commands.empty());
}

TEST(PlaytestParser, NumbersAreFiniteAndWholeNumbersFit) {
  double d = 0;
  EXPECT_TRUE(parseNumber("-1.5e2", d));
  EXPECT_EQ(d, -150);
  EXPECT_TRUE(parseNumber("+2", d));
  EXPECT_EQ(d, 2);
  // 1e999 is beyond the range of a double (about 1.8e308) and must not turn into infinity. The
  // others are forms that common conversion functions accept in full or in part: hexadecimal, a
  // leading space, or a number with letters after it. The whole word has to be the number.
  for (const char* bad : {"", "1e999", "nan", "inf", "1,5", "0x10", "1.5s", " 1", "+"})
    EXPECT_FALSE(parseNumber(bad, d)) << bad;
  int i = 0;
  // This is the largest 32-bit int. The first refused value below is one more.
  EXPECT_TRUE(parseInt("2147483647", i));
  EXPECT_EQ(i, 2147483647);
  for (const char* bad : {"2147483648", "1.0", "", "-", "3x"}) EXPECT_FALSE(parseInt(bad, i)) << bad;
}

TEST(PlaytestVerbTable, EachVerbHasOneRowOneSpellingAndAnActionThatFitsItsReferences) {
  std::set<Verb> verbs;
  std::set<std::string_view> spellings;
  // The rows are taken by reference because the rowOf check compares addresses: it must return the
  // row inside the table, and a copy made here would never match.
  for (const VerbRow& row : verbTable()) {
    EXPECT_TRUE(verbs.insert(row.verb).second) << row.spelling << ": a second row for its verb";
    EXPECT_TRUE(spellings.insert(row.spelling).second) << row.spelling << ": spelled twice";
    EXPECT_EQ(rowOf(row.verb), &row) << row.spelling;
    // Counts which of the three action pointers are set. Exactly one may be, so the runner never
    // has to choose between two or find none.
    const int actions = (row.plain ? 1 : 0) + (row.onObject ? 1 : 0) + (row.onField ? 1 : 0);
    EXPECT_EQ(actions, 1) << row.spelling;
    // The runner hands an object to the verbs whose REF names one, a field to those whose REF names a
    // value; any other pairing would reach a REF the action cannot use.
    const unsigned refs = row.refs();
    // The mask test reads: the verb takes a REF, and takes no form outside the object forms. With
    // the count above, a verb without a REF, or one whose REF names an operation, is left with the
    // plain action.
    EXPECT_EQ(row.onObject != nullptr, refs != 0 && (refs & ~kObjectRefs) == 0) << row.spelling;
    EXPECT_EQ(row.onField != nullptr, refs == kValueField) << row.spelling;
    // The spelling and isExpectation must agree, since one tells the reader and the other tells
    // the code that a line is a check.
    EXPECT_EQ(isExpectation(row.verb), row.spelling.starts_with("expect ")) << row.spelling;
    size_t refSlots = 0;
    bool optionalSeen = false;
    for (const Slot& slot : row.words()) {
      refSlots += slot.kind == Slot::Kind::Ref;
      // Words are matched to slots by position, so a required word after an optional one would
      // leave a shorter line ambiguous.
      if (optionalSeen) {
        EXPECT_TRUE(slot.optional) << row.spelling << ": an optional word must come last";
      }
      optionalSeen = optionalSeen || slot.optional;
    }
    EXPECT_LE(refSlots, 1u) << row.spelling;
  }
  // No verb between the first and the last declared one is left without a row.
  ASSERT_FALSE(verbs.empty());
  // The set is ordered, so its last entry is the highest verb number. With numbering from 0 and no
  // gaps the size is one more: verbs 0, 1 and 2 give 3, but without a row for verb 1 the size
  // would be 2.
  EXPECT_EQ(verbs.size(), static_cast<size_t>(*verbs.rbegin()) + 1);
}

/// The code spans in the first column of the verb tables of docs/playtest.md.
std::vector<std::string> documentedLines() {
  // An expectation rather than an assertion, because the fatal form returns from the function
  // without a value and does not compile in one that returns a vector. The caller stops on the
  // empty list instead.
  std::ifstream in(std::string(CITYRUN_PLAYTEST_DIR) + "/../../docs/playtest.md");
  EXPECT_TRUE(in) << "docs/playtest.md";
  std::vector<std::string> spans;
  bool inVerbs = false;
  for (std::string line; std::getline(in, line);) {
    // A second-level heading switches collecting on or off. A third-level one starts with ### and
    // does not match "## " with its space, so subsections stay inside the verbs.
    if (line.rfind("## ", 0) == 0) inVerbs = line == "## Verbs";
    // Rows of interest begin with a code span. This skips the column titles and the dashes below
    // them.
    if (!inVerbs || line.rfind("| `", 0) != 0) continue;
    // The first cell ends at the first bar that is not written \|.
    size_t end = 1;
    while (end < line.size() && !(line[end] == '|' && line[end - 1] != '\\')) ++end;
    // Position 0 is the opening bar, so the cell is the text from 1 up to the bar found above.
    std::string cell = line.substr(1, end - 1);
    // Removes the backslash of each escaped bar, so that a choice such as ready\|unready reads as
    // it does in the usage text.
    for (size_t at = cell.find("\\|"); at != std::string::npos; at = cell.find("\\|", at)) cell.erase(at, 1);
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
      const size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      // In the cell " `dump` " the quotes stand at 1 and 6, so four characters from position 2 are
      // taken. A cell may hold several spans, and the search goes on after the closing quote.
      spans.push_back(cell.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  return spans;
}

TEST(PlaytestVerbTable, TheDocumentationListsEveryDeclaredVerbAndNoOther) {
  const auto spans = documentedLines();
  ASSERT_FALSE(spans.empty());
  for (const std::string& span : spans) {
    std::istringstream words(span);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    bool declared = false;
    for (const VerbRow& row : verbTable()) {
      std::istringstream spelled{std::string(row.spelling)};
      size_t i = 0;
      bool match = true;
      // A span matches when it begins with all the words of a spelling: "expect text REF" fits
      // "expect text". The size test makes a span shorter than the spelling fail instead of
      // reading past its end. The words that follow are not compared here; the loop below does
      // that.
      for (std::string x; spelled >> x; ++i) match = match && i < w.size() && w[i] == x;
      declared = declared || match;
    }
    EXPECT_TRUE(declared) << "docs/playtest.md lists `" << span << "`, which no verb is spelled as";
  }
  // The other direction is stricter: the full usage text has to stand in the document letter for
  // letter.
  for (const VerbRow& row : verbTable())
    EXPECT_NE(std::find(spans.begin(), spans.end(), row.usage()), spans.end())
        << "docs/playtest.md does not list `" << row.usage() << "`";
}

}  // namespace
}  // namespace cr::playtest
