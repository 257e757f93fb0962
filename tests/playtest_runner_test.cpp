// The playtest runner against scenes read from text with a test script: every verb's effect, the
// checks up front, the exit codes and the failure lines.

#include "app/lib/playtest_runner.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/lib/playtest_verbs.h"
#include "app/lib/scene_dump.h"
#include "engine/scene_file.h"
#include "platform/ui.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

/// A script with one operation per argument kind, statics, a timed sequence, event hooks and calls into
/// every service the runner can observe.
class Stage final : public Component {
  CR_COMPONENT(Stage)
 public:
  // Statics belong to the class and outlive scenes and engines. That is what lets a test see them
  // survive a load, and why the fixture resets them.
  static int visits;
  static Ref<Stage> instance;

  // Show uses this without a check, so each test scene that holds a Stage assigns it.
  Ref<GameObject> panel;
  RefArray<GameObject> lights;
  // The ways to raise this add different amounts: a trigger enter 1, a trigger leave 10 and a
  // reward 100. The total therefore tells which of them ran: 11 is one enter and one leave.
  int count = 0;
  float speed = 1;
  bool flag = false;
  std::string label;
  std::vector<float> weights;

  // Tests read visits to learn whether a scene was started: 1 after one start of the menu scene, 0
  // if a script was refused first.
  void start() override {
    instance = this;
    ++visits;
  }
  // These four operations differ in argument type: int, float, bool and string. The type in the
  // signature is what the check up front holds the word in the script against.
  void Add(int n) { count += n; }
  void Speed(float s) { speed = s; }
  void Flag(bool b) { flag = b; }
  void Label(std::string s) {
    label = s;
    // Logged as well as stored, so that the log expectations have a line to find.
    log().info("label is " + s);
  }
  void Show() { panel->setActive(true); }
  void AskReward() {
    // The function runs later, when the reward is paid, not during this call. Tests rely on that
    // gap to see the count before and after.
    ads().showRewardedInterstitial(*this, [this] { count += 100; });
  }
  void AskInterstitial() { ads().showInterstitial(); }
  void Web() { services().openURL("https://example.com/page"); }
  void KeepAwake() { services().setKeepScreenAwake(true); }
  void Leave() { services().quit(); }
  void UseMissing() {
    // Builds a reference with a name but no object. Using it on the next line is the error under
    // test, and the name given here is the one that appears in the log.
    Ref<GameObject> nothing("Stage.nothing");
    nothing->setActive(true);
  }
  Sequence Countdown() {
    // At the default frame length of 1/60 s this wait is 90 frames, the total that the advance
    // test counts.
    co_await wait(1.5);
    flag = true;
  }
  void onTriggerEnter(GameObject& other) override {
    if (other.tag() == "Coin") {
      other.setActive(false);
      ++count;
    }
  }
  void onTriggerExit(GameObject& other) override {
    if (other.tag() == "Coin") count += 10;
  }
  void onCollisionEnter(GameObject& other) override {
    if (other.tag() == "Police") label = "caught by " + other.name();
  }

  // The strings given here are the names that scene files and scripts use, so renaming one means
  // changing the scene texts and the scripts below. The types come from the member pointers.
  static void describe(Declaration<Stage>& d) {
    d.staticField("visits", &visits).staticField("instance", &instance);
    // Declared optional because the Level scene leaves the lights out.
    d.field("panel", &Stage::panel).optional("lights", &Stage::lights);
    d.field("count", &Stage::count)
        .field("speed", &Stage::speed)
        .field("flag", &Stage::flag)
        .field("label", &Stage::label)
        .field("weights", &Stage::weights);
    d.op("Add", &Stage::Add)
        .op("Speed", &Stage::Speed)
        .op("Flag", &Stage::Flag)
        .op("Label", &Stage::Label)
        .op("Show", &Stage::Show)
        .op("AskReward", &Stage::AskReward)
        .op("AskInterstitial", &Stage::AskInterstitial)
        .op("Web", &Stage::Web)
        .op("KeepAwake", &Stage::KeepAwake)
        .op("Leave", &Stage::Leave)
        .op("UseMissing", &Stage::UseMissing);
    // Declared apart from the plain operations because it returns a Sequence, yet a script starts
    // it with the same call verb.
    d.sequence("Countdown", &Stage::Countdown);
  }
};

int Stage::visits = 0;
Ref<Stage> Stage::instance;

// Built on first use and then shared by the scene loader, the check and the runner, so that they
// work from the same declarations. The function called on the spot lets the registry be const
// after it is filled.
const ComponentRegistry& testRegistry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    // The menu scene uses Button, Slider and InputField, which come from here and not from the
    // test script.
    registerEngineComponents(r);
    r.add<Stage>();
    return r;
  }();
  return registry;
}

// Tests depend on the order as well as the names. Director is object 0, Canvas 1 and L1 3 of six
// at the top level, and Dust is child 0 of child 1 of L1. The states matter too: Panel and Cop
// start switched off, Locked cannot be pressed, and Speed ends at 5. An object added in the middle
// shifts the positions that the dump test reads.
const char* kMenu = R"({ "objects": [
  { "name": "Director", "components": [ { "type": "Stage", "panel": "Canvas/Panel", "lights": ["L0", "L1"],
                                          "label": "start", "weights": [1, 2.5] } ] },
  { "name": "Canvas", "children": [
    { "name": "Panel", "active": false },
    { "name": "Go", "components": [ { "type": "Button",
        "onClick": [ { "object": "Director", "op": "Stage.Add", "arg": 2 } ] } ] },
    { "name": "Locked", "components": [ { "type": "Button", "interactable": false,
        "onClick": [ { "object": "Director", "op": "Stage.Add", "arg": 5 } ] } ] },
    { "name": "Speed", "components": [ { "type": "Slider", "maxValue": 5,
        "onValueChanged": [ { "object": "Director", "op": "Stage.Speed" } ] } ] },
    { "name": "Name", "components": [ { "type": "InputField",
        "onEndEdit": [ { "object": "Director", "op": "Stage.Label" } ] } ] }
  ] },
  { "name": "L0" },
  { "name": "L1", "children": [ { "name": "Bulb" }, { "name": "Glass", "children": [ { "name": "Dust" } ] } ] },
  { "name": "Coin", "tag": "Coin" },
  { "name": "Cop", "tag": "Police", "active": false }
] })";

// Two directors: a Class REF to Stage is ambiguous here unless only one is live.
const char* kLevel = R"({ "objects": [
  { "name": "First", "components": [ { "type": "Stage", "panel": "Panel" } ] },
  { "name": "Second", "components": [ { "type": "Stage", "panel": "Panel" } ] },
  { "name": "Panel" }
] })";

class PlaytestRunner : public ::testing::Test {
 protected:
  // The build list gives Menu position 0, which also makes it the start scene, and Level position
  // 1. The statics are reset because a previous test in the same process may have changed them.
  PlaytestRunner() : engine(ScriptFixture::quietOptions()) {
    Stage::visits = 0;
    Stage::instance = nullptr;
    engine.setBuildList({"Menu", "Level"});
    // The map is looked up when a scene is asked for, so a test can add, replace or remove a scene
    // after the fixture is built. A missing name gives no source, which the engine reports as a
    // scene that is not in the build.
    engine.setSceneSource([this](const std::string& name) -> std::optional<SceneSource> {
      auto it = scenes.find(name);
      if (it == scenes.end()) return std::nullopt;
      const std::string text = it->second;
      // The loader carries its own copy of the text and the name, so it does not depend on the map
      // entry after this function returns.
      return SceneSource([text, name](Scene& s, std::string& error) {
        return loadSceneText(s, text, name + ".json", ".", testRegistry(), error);
      });
    });
  }

  // Both streams are emptied first, so they hold the output of one run only. The engine is kept:
  // preferences and the frame count carry over to a second run in the same test, while the start
  // scene is loaded anew.
  int run(const std::string& script) {
    out.str("");
    err.str("");
    return playtest::runPlaytest(engine, testRegistry(), script, "t.play", 1.0 / 60.0, out, err);
  }
  /// The run's report lines.
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  // Needs a loaded scene with a Stage in it, because the result is dereferenced unchecked. A run
  // that was refused leaves no scene.
  Stage& director() { return *engine.current()->findComponent<Stage>(); }

  // Declared before the engine on purpose: members are destroyed in reverse order, so the map that
  // the scene source reads outlives the engine that holds the source.
  std::map<std::string, std::string> scenes{{"Menu", kMenu}, {"Level", kLevel}};
  Engine engine;
  std::ostringstream out, err;
};

TEST_F(PlaytestRunner, AllPassingExitsZeroWithTheSummaryLast) {
  EXPECT_EQ(run("expect scene Menu\nexpect value Stage.label start\n"), playtest::kAllPassed);
  // A line that passes prints nothing, so the summary is the whole report.
  EXPECT_EQ(lines(), (std::vector<std::string>{"2 passed, 0 failed"}));
  EXPECT_EQ(Stage::visits, 1) << "the start scene ran its start";
}

TEST_F(PlaytestRunner, FailuresNameFileLineExpectedAndFoundAndTheScriptGoesOn) {
  EXPECT_EQ(run("expect value Stage.count 3   # a comment\n"
                "\n"
                "expect hidden @Canvas/Go\n"
                "call Stage.Add 3\n"
                "expect value Stage.count 3\n"
                "expect on @Canvas/Nothing\n"),
            playtest::kSomeFailed);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "t.play:1: expect value Stage.count 3: expected 3, found 0",
                         "t.play:3: expect hidden @Canvas/Go: expected hidden, found shown",
                         "t.play:6: expect on @Canvas/Nothing: expected an object, found no object "
                         "\"Canvas/Nothing\" in scene \"Menu\"",
                         "1 passed, 3 failed",
                     }));
}

TEST_F(PlaytestRunner, AMalformedLineStopsBeforeAnythingRuns) {
  // The first two lines are valid and would pass, but the whole script is parsed before the first
  // command runs. The complaint goes to the error stream and the report stays empty.
  EXPECT_EQ(run("call Stage.Add 1\nexpect value Stage.count 1\nfrobnicate\n"), playtest::kMalformed);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "t.play:3: malformed line: unknown verb \"frobnicate\"\n");
  EXPECT_EQ(engine.current(), nullptr) << "not even the start scene was loaded";
}

TEST_F(PlaytestRunner, NamesAreCheckedAgainstTheDeclarationsUpFront) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // These lines have a valid form and are refused for what the declarations say about their names.
  // A quoted "1" is text, so it does not fit an int argument. A field can be wrong for its verb in
  // several ways: a value where an object is needed, an array without an index, or an index on
  // something that is no array.
  const Case cases[] = {
      {"call Stagee.Add 1", "unknown class \"Stagee\""},
      {"call Stage.Ad 1", "Stage has no operation \"Ad\""},
      {"call Stage.Add", "Stage.Add needs an argument: a whole number"},
      {"call Stage.Add 1.5", "Stage.Add takes a whole number, not \"1.5\""},
      {"call Stage.Add \"1\"", "Stage.Add takes a whole number, not \"1\""},
      {"call Stage.Flag yes", "Stage.Flag takes a boolean (true or false), not \"yes\""},
      {"call Stage.Show 1", "Stage.Show takes no argument"},
      {"expect value Stage.cont 1", "Stage has no field \"cont\""},
      {"expect value Stage.count x", "Stage.count holds a whole number, not \"x\""},
      {"expect value Stage.panel 1", "Stage.panel is not a number, boolean or string field"},
      {"expect value Stage 1", "Stage names an object; expect value needs Class.field or Class.static"},
      {"expect on Stage.count", "Stage.count is a value, not a reference to an object"},
      {"expect on Stage.lights", "Stage.lights is an array: write Stage.lights[i]"},
      {"expect on Stage.panel[0]", "Stage.panel is not an array"},
      {"expect value Stage.count/0 1", "Stage.count is a value: it has no children"},
      {"set Stage.speed fast", "Stage.speed holds a number, not \"fast\""},
      {"set tag:Coin 1", "tag:Coin names an object; set needs Class.field or Class.static"},
      {"set @Canvas/Panel 1", "@Canvas/Panel names an object; set needs Class.field or Class.static"},
      {"expect value @Canvas 1", "@Canvas names an object; expect value needs Class.field or Class.static"},
      {"expect value tag:Coin x", "tag:Coin names an object; expect value needs Class.field or Class.static"},
  };
  for (const Case& c : cases) {
    // The valid line in front proves two things: the reported line is the offending one, here 2,
    // and a good line does not soften the refusal of the whole script.
    EXPECT_EQ(run(std::string("expect scene Menu\n") + c.line + "\n"), playtest::kMalformed) << c.line;
    EXPECT_EQ(err.str(), std::string("t.play:2: malformed line: ") + c.reason + "\n") << c.line;
  }
}

TEST_F(PlaytestRunner, ALineTheCheckWouldRefuseFailsInTheRunnerInsteadOfReachingNothing) {
  // Run without the check: each line names no declared field or operation, and fails by itself.
  playtest::Script script;
  playtest::ParseError error;
  ASSERT_TRUE(
      playtest::parseScript("set tag:Coin 1\nset @Canvas/Panel 1\nexpect value @Canvas 1\n"
                            "expect value tag:Coin 1\nset Stage.nothing 1\nexpect value Stage 1\n"
                            "call Stage.Jump\n",
                            script, error))
      << error.message;
  // The runner is built directly because runPlaytest would apply the check and refuse this script
  // before it started.
  playtest::Runner runner(engine, testRegistry(), "t.play", out);
  EXPECT_EQ(runner.run(script), playtest::kSomeFailed);
  EXPECT_EQ(runner.failed(), 7);
  const auto report = lines();
  // Seven failures and the summary. The report has a line for each command, so none of them was
  // passed over in silence.
  ASSERT_EQ(report.size(), 8u) << out.str();
  EXPECT_EQ(report[0], "t.play:1: set tag:Coin 1: tag:Coin is not a field of a class");
  EXPECT_EQ(report[3],
            "t.play:4: expect value tag:Coin 1: expected Class.field or Class.static, found tag:Coin");
  EXPECT_EQ(report[6], "t.play:7: call Stage.Jump: Stage has no operation \"Jump\"");
  EXPECT_EQ(report[7], "0 passed, 7 failed");
}

/// A line of the verb with `ref` as its REF and a fitting word for each other part.
std::string lineOf(const playtest::VerbRow& row, const std::string& ref) {
  using K = playtest::Slot::Kind;
  std::string line(row.spelling);
  for (const playtest::Slot& slot : row.words()) {
    // Optional words are left out so that the lines stay short. The value is the exception:
    // without it, "call Stage.Add" would be refused for the missing argument and not for its REF.
    if (slot.optional && slot.kind != K::Value) continue;  // an operation's argument: Stage.Add takes one
    switch (slot.kind) {
      case K::Ref:
        line += " " + ref;
        break;
      case K::Scene:
        line += " Menu";
        break;
      case K::Int:
      case K::Number:
      case K::Value:
        // A 1 is valid as a whole number, as a number and as a value, and it also fits the int
        // that Stage.Add takes. The line for expect position becomes, for example, "expect
        // position Stage 1 1 1".
        line += " 1";
        break;
      case K::Text:
      case K::Key:
        // For the trigger verbs this word is a tag, and the menu scene has an object with it.
        line += " Coin";
        break;
      case K::Choice:
        line += " shown";
        break;
      case K::File:
        line += " shot.png";
        break;
      default:
        break;
    }
  }
  return line;
}

// Each REF form in the stage scene, as the check sees it.
struct RefCase {
  const char* text;
  // One bit of the mask that refs() returns for a verb. Stage.panel, Stage.count and Stage.Add
  // look alike to the parser, and only the declarations tell them apart as object, value and
  // operation.
  unsigned form;
};
const RefCase kRefCases[] = {
    {"Stage", playtest::kClassObject},
    {"Stage/0", playtest::kClassObject},  // the director has no child: the line fails when it runs
    {"Stage.panel", playtest::kObjectField},
    {"Stage.lights[1]/0", playtest::kObjectField},
    {"Stage.lights[5]", playtest::kObjectField},  // no such entry: the line fails when it runs
    {"Stage.instance", playtest::kObjectField},
    {"tag:Coin", playtest::kTagRef},
    {"tag:Nobody", playtest::kTagRef},
    {"@Canvas/Go", playtest::kPathRef},
    {"@Canvas/Nowhere", playtest::kPathRef},
    {"Stage.count", playtest::kValueField},
    {"Stage.weights[1]", playtest::kValueField},
    {"Stage.visits", playtest::kValueField},
    {"Stage.Add", playtest::kOperation},
};

TEST_F(PlaytestRunner, EveryReferenceFormAVerbCannotTakeIsRefusedBeforeAnythingRuns) {
  int refused = 0, ran = 0;
  for (const playtest::VerbRow& row : playtest::verbTable()) {
    // Verbs without a REF have nothing to combine with the cases.
    if (!row.refs()) continue;
    for (const RefCase& ref : kRefCases) {
      const std::string line = lineOf(row, ref.text);
      // Reset for each line, so that a zero after a refusal means the start scene did not run for
      // this line.
      Stage::visits = 0;
      const int code = run(line + "\n");
      // A form the verb accepts may still fail when it runs, as Stage.lights[5] does. It only has
      // to get past the check.
      if (row.refs() & ref.form) {
        EXPECT_NE(code, playtest::kMalformed) << line << ": " << err.str();
        // Position 1 means a single digit stands before the word: one command gives either "0
        // passed" or "1 passed".
        EXPECT_EQ(lines().back().find(" passed, "), 1u) << line << ": " << out.str();
        ++ran;
      } else {
        EXPECT_EQ(code, playtest::kMalformed) << line << ": " << out.str();
        EXPECT_EQ(err.str().rfind("t.play:1: malformed line: ", 0), 0u) << line << ": " << err.str();
        EXPECT_EQ(out.str(), "") << line;
        EXPECT_EQ(Stage::visits, 0) << line << ": the start scene ran";
        ++refused;
      }
    }
  }
  // Without these two counts the test would also succeed if the table were empty or the masks
  // accepted everything.
  EXPECT_GT(refused, 0);
  EXPECT_GT(ran, 0);
}

TEST_F(PlaytestRunner, WithoutTheCheckEveryReferenceFormFailsItsLineOrRunsButNeverReachesNothing) {
  // Every verb with every REF that parses, run straight through the runner: each line is counted or
  // acts, and the run reaches its summary.
  std::string text;
  // This hides the member function of the same name, which is why the last check calls it through
  // this.
  int lines = 0;
  for (const playtest::VerbRow& row : playtest::verbTable()) {
    if (!row.refs()) continue;
    for (const RefCase& ref : kRefCases) {
      const std::string line = lineOf(row, ref.text);
      std::string why;
      // Some pairs are already refused by the parser, such as a call with a path, and are left out
      // here. The comma keeps both updates under the one condition.
      if (playtest::parseLine(line, 1, why)) text += line + "\n", ++lines;
    }
  }
  playtest::Script script;
  playtest::ParseError error;
  ASSERT_TRUE(playtest::parseScript(text, script, error)) << error.line << ": " << error.message;
  // Guards against a script that came out nearly empty and would prove nothing.
  ASSERT_GT(lines, 100);
  playtest::Runner runner(engine, testRegistry(), "t.play", out);
  EXPECT_EQ(runner.run(script), playtest::kSomeFailed);
  EXPECT_GT(runner.failed(), 0);
  EXPECT_EQ(this->lines().back(),
            std::to_string(runner.passed()) + " passed, " + std::to_string(runner.failed()) + " failed");
}

TEST_F(PlaytestRunner, ALineMissingAPartItsVerbNeedsFailsInsteadOfRunning) {
  // Commands built by hand, not by the parser: no REF, no value, no numbers.
  playtest::Script script;
  // The returned reference points into the vector, and the next call may move its elements. Each
  // use below is therefore finished before another command is added. Line numbers come from the
  // size after adding, so they start at 1.
  auto add = [&](playtest::Verb verb, const char* source) -> playtest::Command& {
    playtest::Command& c = script.commands.emplace_back();
    c.verb = verb;
    c.line = static_cast<int>(script.commands.size());
    c.source = source;
    return c;
  };
  add(playtest::Verb::ExpectOn, "expect on");
  std::string why;
  ASSERT_TRUE(
      playtest::parseRef("Stage.count", add(playtest::Verb::Set, "set Stage.count").ref.emplace(), why));
  add(playtest::Verb::Click, "click");
  add(playtest::Verb::Call, "call");
  add(playtest::Verb::ExpectQuit, "expect quit");
  playtest::Runner runner(engine, testRegistry(), "t.play", out);
  EXPECT_EQ(runner.run(script), playtest::kSomeFailed);
  // The first four lines are stopped because a part is missing. The quit check needs no parts, so
  // it runs and fails for its own reason, which shows that the run went on to the end.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "t.play:1: expect on: the line does not fit \"expect on REF\"",
                         "t.play:2: set Stage.count: the line does not fit \"set REF VALUE\"",
                         "t.play:3: click: the line does not fit \"click X Y\"",
                         "t.play:4: call: the line does not fit \"call Class.operation [ARG]\"",
                         "t.play:5: expect quit: expected a quit request, found no quit request",
                         "0 passed, 5 failed",
                     }));
  // The set without a value must leave the field alone instead of writing some default.
  EXPECT_EQ(director().count, 0);
}

TEST_F(PlaytestRunner, CallPassesEachKindOfArgument) {
  // Two calls of Add check that a negative number arrives as such: 4 and -1 leave 3. The label is
  // checked twice, in the field and in the log.
  EXPECT_EQ(run("call Stage.Add 4\ncall Stage.Add -1\ncall Stage.Speed 2.5\ncall Stage.Flag true\n"
                "call Stage.Label \"two words\"\n"
                "expect value Stage.count 3\nexpect value Stage.speed 2.5\nexpect value Stage.flag true\n"
                "expect value Stage.label \"two words\"\nexpect log \"label is two words\"\n"),
            playtest::kAllPassed)
      << out.str();
}

TEST_F(PlaytestRunner, AnAbsentReferenceInACallIsLoggedLikeAnyHandler) {
  // The call itself does not count as failed: the error is logged and the script goes on. The
  // first expectation finds that log line, and the second fails because of the same one.
  EXPECT_EQ(run("call Stage.UseMissing\nexpect log \"Stage.nothing is not assigned\"\n"
                "expect nolog \"Stage.nothing\"\n"),
            playtest::kSomeFailed);
  ASSERT_EQ(lines().size(), 2u);
  // Only the start of the line is compared, so text after the logged error does not matter here.
  EXPECT_EQ(lines()[0].rfind("t.play:3: expect nolog \"Stage.nothing\": expected no log line containing "
                             "\"Stage.nothing\", found error: Stage.nothing is not assigned",
                             0),
            0u)
      << lines()[0];
}

TEST_F(PlaytestRunner, ControlsRunTheirBindingsOnlyWhenThePlayerCanReachThem) {
  EXPECT_EQ(
      run("press @Canvas/Go\npress Stage.panel\npress @Canvas/Locked\nslide @Canvas/Speed 9\n"
          "type @Canvas/Name \"Ana \\\"A\\\"\"\nexpect value Stage.count 2\nexpect value Stage.speed 5\n"
          "expect value Stage.label \"Ana \\\"A\\\"\"\nexpect text @Canvas/Name \"Ana \\\"A\\\"\"\n"),
      playtest::kSomeFailed);
  // Go adds 2 and Locked would add 5, so a count of 2 shows that the refused press ran no binding.
  // The slider was asked for 9 and stops at its maximum of 5 before its binding passes the value
  // on.
  EXPECT_EQ(lines(),
            (std::vector<std::string>{
                "t.play:2: press Stage.panel: \"Canvas/Panel\" is hidden (switched off itself): the "
                "player cannot reach it",
                "t.play:3: press @Canvas/Locked: the button on \"Canvas/Locked\" is not interactable",
                "4 passed, 2 failed",
            }));
}

TEST_F(PlaytestRunner, EveryReferenceFormReachesItsObject) {
  // Stage.lights[1]/1/0 is light L1, its child 1 Glass, then child 0 Dust, the same object that
  // the path @L1/Glass/Dust reaches. The tag finds Cop although it is switched off. The last two
  // lines go one past the end, once in the array and once among the children, and must fail with
  // the actual count.
  EXPECT_EQ(run("expect on Stage\n"
                "call Stage.Show\nexpect shown Stage.panel\n"
                "expect on Stage.lights[1]/1/0\n"
                "expect text Stage.lights[1]/1/0 \"\"\n"  // no text component: a failure, not a crash
                "expect on Stage.instance\n"
                "expect value Stage.visits 1\n"
                "expect value Stage.weights[1] 2.5\n"
                "expect on @L1/Glass/Dust\n"
                "expect off tag:Police\n"
                "expect on Stage.lights[2]\n"
                "expect on Stage.lights[0]/0\n"),
            playtest::kSomeFailed);
  EXPECT_EQ(lines(),
            (std::vector<std::string>{
                "t.play:5: expect text Stage.lights[1]/1/0 \"\": expected a UIText, found no UIText on "
                "\"L1/Glass/Dust\"",
                "t.play:11: expect on Stage.lights[2]: expected an object, found Stage.lights has 2 "
                "entries, no [2]",
                "t.play:12: expect on Stage.lights[0]/0: expected an object, found \"L0\" has 0 "
                "children, no child 0",
                "8 passed, 3 failed",
            }));
}

TEST_F(PlaytestRunner, SeveralInstancesAreAmbiguousUnlessOneIsLive) {
  scenes["Solo"] = R"({ "objects": [
    { "name": "Off", "active": false, "components": [ { "type": "Stage", "panel": "Off" } ] },
    { "name": "On", "components": [ { "type": "Stage", "panel": "On" } ] } ] })";
  // Level has two live instances, so the class name alone is ambiguous and the call fails. Solo
  // also has two, but one sits on an inactive object and the live one is taken.
  EXPECT_EQ(run("load Level\ncall Stage.Add 1\nload Solo\ncall Stage.Add 1\nexpect value Stage.count 1\n"
                "expect on Stage\n"),
            playtest::kSomeFailed);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "t.play:2: call Stage.Add 1: 2 instances of Stage (on \"First\" \"Second\")",
                         "2 passed, 1 failed",
                     }));
  // Looks at the component itself, to be sure that the live instance was changed and not only the
  // one the expectation happened to read.
  EXPECT_EQ(engine.current()->find("On")->getComponent<Stage>()->count, 1);
}

TEST_F(PlaytestRunner, SetWritesFieldsArrayEntriesAndStatics) {
  // Loading position 0 builds Menu again, so the count is back at 0. The static keeps the 41 that
  // was written, and the start of the new scene makes it 42.
  EXPECT_EQ(run("set Stage.count 7\nset Stage.label \"a b\"\nset Stage.weights[0] 9\nset Stage.visits 41\n"
                "load #0\n"
                "expect value Stage.count 0\nexpect value Stage.visits 42\n"),  // statics outlive the scene
            playtest::kAllPassed)
      << out.str();
  // The same writes without a load, so they can be read back. Writing entry 5 of a two-entry array
  // fails and does not extend the array.
  EXPECT_EQ(
      run("set Stage.count 7\nset Stage.label \"a b\"\nset Stage.weights[0] 9\n"
          "expect value Stage.count 7\nexpect value Stage.label \"a b\"\nexpect value Stage.weights[0] 9\n"
          "expect value Stage.weights[1] 2.5\nset Stage.weights[5] 1\n"),
      playtest::kSomeFailed);
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"t.play:8: set Stage.weights[5] 1: Stage.weights has 2 entries",
                                      "4 passed, 1 failed"}));
}

TEST_F(PlaytestRunner, TriggerEventsUseTheTaggedObjectOrATemporaryOne) {
  EXPECT_EQ(
      run("enter Stage Coin\nexpect value Stage.count 1\nexpect off tag:Coin\nexpect off @Coin\n"
          "leave Stage Coin\nexpect value Stage.count 11\n"  // Coin is off now: a stand-in leaves
          "enter Stage Coin\nexpect value Stage.count 12\nexpect off tag:Coin\n"  // the stand-in, switched
                                                                                  // off by the script
          "collide Stage Police\n"  // Cop is off: a temporary object
          "expect value Stage.label \"caught by playtest Police\"\n"
          "frames 1\nexpect off tag:Police\n"),  // the stand-in is gone: the first tagged object
      playtest::kAllPassed)
      << out.str();
  EXPECT_EQ(director().count, 2 + 10);
}

TEST_F(PlaytestRunner, RewardsArriveAtTheNextFrameBoundaryAndOnlyWhenReady) {
  // Earning only marks the reward, and the next frame pays it, hence 0 first and then 100. A
  // second earn finds no advert showing and pays nothing. The rewarded count is 2 because it
  // counts requests, including the one made while adverts were unready.
  EXPECT_EQ(run("call Stage.AskReward\nads earn\nexpect value Stage.count 0\nframes 1\n"
                "expect value Stage.count 100\n"
                "ads earn\nframes 1\nexpect value Stage.count 100\n"  // nothing showing: nothing paid
                "ads unready\ncall Stage.AskReward\nads earn\nframes 1\nexpect value Stage.count 100\n"
                "ads ready\ncall Stage.AskInterstitial\n"
                "expect ads rewarded 2\nexpect ads interstitials 1\n"),
            playtest::kAllPassed)
      << out.str();
}

TEST_F(PlaytestRunner, AdvertCountsStartWithTheScript) {
  // Leaves the simulator with a counted advert and not ready, so the test would fail if a run took
  // over that state.
  engine.adSimulator().showInterstitial();
  engine.adSimulator().setReady(false);
  EXPECT_EQ(run("expect ads interstitials 0\ncall Stage.AskReward\nads earn\nframes 1\n"
                "expect value Stage.count 100\nexpect ads rewarded 1\n"),
            playtest::kAllPassed)
      << "a run starts ready and counts from its start: " << out.str();
}

TEST_F(PlaytestRunner, ServicesAreObserved) {
  // The same three expectations run twice. This first run shows that they fail when the script
  // asked for nothing, so the second cannot pass by default.
  EXPECT_EQ(run("expect opened \"https://example.com/page\"\nexpect awake\nexpect quit\n"),
            playtest::kSomeFailed);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "t.play:1: expect opened \"https://example.com/page\": expected "
                         "\"https://example.com/page\", found no address opened",
                         "t.play:2: expect awake: expected the screen kept awake, found keep-awake off",
                         "t.play:3: expect quit: expected a quit request, found no quit request",
                         "0 passed, 3 failed",
                     }));
  // The quit request is recorded and does not end the run: the expectations after it are still
  // evaluated.
  EXPECT_EQ(run("call Stage.Web\ncall Stage.KeepAwake\ncall Stage.Leave\n"
                "expect opened \"https://example.com/page\"\nexpect awake\nexpect quit\n"),
            playtest::kAllPassed);
}

TEST_F(PlaytestRunner, AdvanceRunsWholeFramesOfTheCurrentLength) {
  // The countdown's wait of 1.5 s: not done just before, done just after.
  EXPECT_EQ(run("call Stage.Countdown\nadvance 1.45\nexpect value Stage.flag false\n"
                "advance 0.05\nexpect value Stage.flag true\n"),
            playtest::kAllPassed)
      << out.str();
  EXPECT_EQ(engine.frames(), 90u);
  // The first run does not affect this one, because the scene is loaded again and the flag is
  // false. Frames of 0.5 s put two in the advance, which is 1 s, and the third reaches 1.5 s.
  EXPECT_EQ(run("dt 0.5\ncall Stage.Countdown\nadvance 1\nexpect value Stage.flag false\n"
                "frames 1\nexpect value Stage.flag true\n"),
            playtest::kAllPassed)
      << out.str();
}

TEST_F(PlaytestRunner, AnAdvanceBeyondAnyPlayableLengthFailsInsteadOfRunning) {
  // 1e12 seconds in steps of 1e-6 s are 1e18 frames. Each number is acceptable by itself, so the
  // parser lets both lines through and the limit has to be applied to their quotient when the line
  // runs.
  EXPECT_EQ(run("dt 1e-6\nadvance 1e12\n"), playtest::kSomeFailed);
  EXPECT_EQ(lines()[0], "t.play:2: advance 1e12: that is 1e+18 frames of 1e-06 s; at most 1e+09 in one line");
  EXPECT_EQ(engine.frames(), 0u);
}

TEST_F(PlaytestRunner, RealInputAndTheViewNeedAWindowAndFailTheirLinesWithoutOne) {
  EXPECT_EQ(run("key down W\nhold Up 1\nkey up W\nclick 10 10\ndrag 0 0 5 5 1\nexpect inview @L0\n"
                "look 10 0\nexpect scene Menu\n"),
            playtest::kSomeFailed);
  const auto l = lines();
  // Seven lines need a window and fail, and the last line of the report is the summary. The scene
  // check still passes, so a run without a window goes on past them.
  ASSERT_EQ(l.size(), 8u) << out.str();
  EXPECT_EQ(l[0], "t.play:1: key down W: no window to send it to (run without --headless)");
  EXPECT_EQ(l[3], "t.play:4: click 10 10: no window to send it to (run without --headless)");
  EXPECT_EQ(l[5],
            "t.play:6: expect inview @L0: expected the view of a window, found no window (run without "
            "--headless)");
  EXPECT_EQ(l[6], "t.play:7: look 10 0: no window to send it to (run without --headless)");
  EXPECT_EQ(l[7], "1 passed, 7 failed");
  EXPECT_EQ(engine.frames(), 0u) << "a hold or a look without a window runs no frames";
}

TEST_F(PlaytestRunner, RealInputGoesToTheWindowBetweenTheFramesItTakes) {
  // A window that writes down what it is given, in order.
  std::vector<std::string> seen;
  playtest::WindowHooks hooks;
  // The runner calls this for a frame instead of the engine. It has to advance the engine itself,
  // or script time would stand still. The note in the same list as the input shows the order
  // between the two.
  hooks.frame = [&](double seconds) {
    engine.frame(seconds);
    seen.push_back("frame");
  };
  hooks.input.key = [&](const std::string& name, bool down, std::string& why) {
    // Stands for a key the window does not know. Returning false fails the line, and the reason
    // written here becomes the end of its message.
    if (name == "Nokey") {
      why = "no such key";
      return false;
    }
    seen.push_back(name + (down ? " down" : " up"));
    return true;
  };
  hooks.input.pointer = [&](float x, float y, bool down) {
    // Coordinates are cut to whole numbers, so the expected list does not depend on how a float is
    // printed.
    seen.push_back("pointer " + std::to_string(static_cast<int>(x)) + " " +
                   std::to_string(static_cast<int>(y)) + (down ? " down" : " up"));
  };
  hooks.input.look = [&](float dx, float dy) {
    seen.push_back("look " + std::to_string(static_cast<int>(dx)) + " " +
                   std::to_string(static_cast<int>(dy)));
  };
  hooks.input.inView = [&](Vec3 p, std::string& found) {
    found = "x " + std::to_string(static_cast<int>(p.x));
    return p.x < 5;
  };
  // Near has no position and stays at x 0, inside that limit, while Far at 9 is outside.
  scenes["Menu"] = R"({ "objects": [ { "name": "Near" },
                                     { "name": "Far", "position": [9, 0, 0] } ] })";
  out.str("");
  // Called directly because the helper of the fixture passes no hooks. For the same reason the
  // report had to be emptied by hand above.
  const int code = playtest::runPlaytest(engine, testRegistry(),
                                         "key down Left Shift\nhold W 0.05\nkey up Left Shift\nclick 30 40\n"
                                         "drag 0 100 20 120 0.0334\nlook 30 -5\nkey down Nokey\n"
                                         "expect inview @Near\nexpect inview @Far\n",
                                         "w.play", 1.0 / 60.0, out, err, &hooks);
  EXPECT_EQ(code, playtest::kSomeFailed) << out.str();
  // The frame counts follow from the times: 0.05 s is 3 frames at 1/60 s, and 0.0334 s rounds to
  // 2. The drag from (0, 100) to (20, 120) therefore moves by (10, 10) a frame. Nokey leaves no
  // entry, because the hook refuses it before noting it.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Left Shift down",
                      // hold: pressed, three frames of 1/60 s, released
                      "W down",
                      "frame",
                      "frame",
                      "frame",
                      "W up",
                      "Left Shift up",
                      // click: pressed in one frame, released in the next, carried out in the third
                      "pointer 30 40 down",
                      "frame",
                      "pointer 30 40 up",
                      "frame",
                      "frame",
                      // drag: pressed at the start, two frames of moving, released at the end
                      "pointer 0 100 down",
                      "frame",
                      "pointer 10 110 down",
                      "frame",
                      "pointer 20 120 down",
                      "frame",
                      "pointer 20 120 up",
                      "frame",
                      // look: the turn, and the frame that uses it
                      "look 30 -5",
                      "frame",
                  }));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "w.play:7: key down Nokey: no such key",
                         "w.play:9: expect inview @Far: expected \"Far\" inside the view, found x 9",
                         "1 passed, 2 failed",
                     }));
}

TEST_F(PlaytestRunner, PreferencesCompareWithTheStoredType) {
  engine.prefs().setInt("Coins", 5000);
  engine.prefs().setFloat("Music", 0.5f);
  engine.prefs().setString("MyName", "12");
  // The stored type decides how a word is compared. A float allows a small difference, so 0.50001
  // matches 0.5 but 0.6 does not. An int does not match 5000.5, nor the quoted "5000", which is
  // text. A stored string matches a bare 12.
  EXPECT_EQ(run("expect pref Coins 5000\nexpect pref Music 0.50001\nexpect pref MyName 12\n"
                "expect pref Coins 5000.5\nexpect pref Coins \"5000\"\nexpect pref Music 0.6\n"
                "expect pref Absent 0\nclear prefs\nexpect pref Coins 5000\n"
                "set pref Coins 3\nset pref Music 0.25\nset pref MyName \"7\"\n"),
            playtest::kSomeFailed);
  EXPECT_EQ(lines(),
            (std::vector<std::string>{
                "t.play:4: expect pref Coins 5000.5: expected 5000.5, found int 5000",
                "t.play:5: expect pref Coins \"5000\": expected \"5000\", found int 5000",
                "t.play:6: expect pref Music 0.6: expected 0.6, found float 0.5",
                "t.play:7: expect pref Absent 0: expected \"0\", found no value stored under \"Absent\"",
                "t.play:9: expect pref Coins 5000: expected \"5000\", found no value stored under "
                "\"Coins\"",
                "3 passed, 5 failed",
            }));
  // Read back by type: a bare whole number is stored as an int, one with a fraction as a float and
  // a quoted one as a string, even when it holds only digits.
  EXPECT_EQ(engine.prefs().getInt("Coins"), 3);
  EXPECT_FLOAT_EQ(engine.prefs().getFloat("Music"), 0.25f);
  EXPECT_EQ(engine.prefs().getString("MyName"), "7");
}

TEST_F(PlaytestRunner, LoadFailuresCountAndTheCurrentSceneGoesOn) {
  // Replaces the scene with one that the source can find but the loader must refuse, since no
  // component is registered under that type.
  scenes["Level"] = R"({ "objects": [ { "name": "X", "components": [ { "type": "Nope" } ] } ] })";
  EXPECT_EQ(run("load Level\nload #5\nload Nowhere\nexpect scene Menu\n"), playtest::kSomeFailed);
  const auto l = lines();
  // Three failures and the summary. The scene check passes because a failed load leaves Menu as
  // the current scene.
  ASSERT_EQ(l.size(), 4u);
  EXPECT_NE(l[0].find("t.play:1: load Level: scene \"Level\" did not load: "), std::string::npos) << l[0];
  EXPECT_NE(l[0].find("Nope"), std::string::npos) << "the loader's reason is shown: " << l[0];
  EXPECT_EQ(l[1], "t.play:2: load #5: no scene at build position 5 (the list holds 2)");
  EXPECT_EQ(l[3], "1 passed, 3 failed");
}

TEST_F(PlaytestRunner, AStartSceneThatDoesNotLoadIsAFailure) {
  // The name stays in the build list, so the engine still tries to start with it and finds no
  // source.
  scenes.erase("Menu");
  EXPECT_EQ(run("expect scene Menu\n"), playtest::kSomeFailed);
  // The line has no number, because the start scene is loaded before the first line of the script.
  EXPECT_EQ(lines().front(),
            "t.play: start: scene \"Menu\" did not load: cannot load scene \"Menu\": it is not in the build");
}

TEST_F(PlaytestRunner, DumpPrintsTheSceneAsJson) {
  ASSERT_EQ(run("call Stage.Add 5\ndump\n"), playtest::kAllPassed);
  const std::string text = out.str();
  // The dump and the summary share one stream, so the JSON is what stands before the summary. Both
  // totals are 0 because a call and a dump are actions.
  const auto end = text.rfind("0 passed, 0 failed");
  ASSERT_NE(end, std::string::npos);
  const auto doc = nlohmann::json::parse(text.substr(0, end));
  EXPECT_EQ(doc["scene"], "Menu");
  EXPECT_EQ(doc["statics"]["Stage.visits"], 1);
  // A reference to a component is written as the path of its object, a # and the type. A reference
  // to an object, as in panel below, is the path alone.
  EXPECT_EQ(doc["statics"]["Stage.instance"], "Director#Stage");
  ASSERT_EQ(doc["objects"].size(), 6u);
  const auto& director = doc["objects"][0];
  EXPECT_EQ(director["path"], "Director");
  EXPECT_EQ(director["components"][0]["type"], "Stage");
  EXPECT_EQ(director["components"][0]["fields"]["count"], 5);
  EXPECT_EQ(director["components"][0]["fields"]["panel"], "Canvas/Panel");
  EXPECT_EQ(director["components"][0]["fields"]["lights"], nlohmann::json::array({"L0", "L1"}));
  // The panel is switched off and is still in the dump, marked as inactive. Objects are not left
  // out for being hidden.
  const auto& panel = doc["objects"][1]["children"][0];
  EXPECT_EQ(panel["name"], "Panel");
  EXPECT_EQ(panel["active"], false);
  EXPECT_EQ(doc["objects"][3]["children"][1]["children"][0]["path"], "L1/Glass/Dust");
}

TEST(SceneDump, HoldsEngineStateAndSurvivesOddText) {
  ScriptFixture f;
  auto& t = f.add<UIText>("Label");
  // The byte 0xFF cannot occur in UTF-8, and JSON text has to be valid UTF-8. The space after it
  // also matters to C++: a hex escape takes as many hex digits as follow, so a letter b directly
  // behind it would be swallowed.
  t.text = "bad \xff byte";
  f.object("Child", &t.gameObject()).setActive(false);
  f.start();
  const auto doc = nlohmann::json::parse(sceneDumpText(f.engine));
  EXPECT_EQ(doc["scene"], "Test");
  // The bad byte comes out as the three bytes of U+FFFD, the replacement character, and the text
  // around it is unchanged.
  EXPECT_EQ(doc["objects"][0]["components"][0]["fields"]["text"], "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(doc["objects"][0]["children"][0]["shown"], false);
}

}  // namespace
}  // namespace cr::testing
