// The scene loader and the scene check: round trips, every error kind, fuzz-shaped input.

#include "engine/scene_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "app/lib/cli.h"
#include "app/lib/game_scripts.h"
#include "engine/scene_check.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/support/fixture.h"

namespace cr {
namespace {

/// A script with a field of every kind the loader fills.
class Wired final : public Component {
  CR_COMPONENT(Wired)
 public:
  // UsePanel() writes through this reference, and describe() declares that the script plays the
  // states "Open" and "Close" on it. The scene check therefore wants an Animator on the object,
  // with both states.
  Ref<GameObject> panel;
  Ref<AudioSource> music;
  // Declared with a length of 10, and the check compares the entry count with that number. A null
  // entry is accepted here: ["Door", null, "Door"] is reported for holding 3 entries, not for the
  // gap.
  RefArray<GameObject> perLevel;
  // A plain array field may have any length, but a null entry is a finding of the check: ["Door",
  // null] gives "Wired.avatars[1] is not filled".
  RefArray<GameObject> avatars;
  Ref<GameObject> spare;  // optional
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  Vec3 offset{0, 0, 0};
  Color tint;
  std::vector<std::string> names;
  std::vector<float> rates;
  // Declared through staticField(), so a scene file that sets it is refused. The value belongs to
  // the class and outlives each test's engine, so a value written by one test is still there for
  // the next.
  static inline int shared = 0;

  // The operations below append here in the order they run, so a test can compare one vector and
  // prove which bindings ran, in what order and with what argument.
  std::vector<std::string> calls;
  void Pick(int n) { calls.push_back("Pick " + std::to_string(n)); }
  // std::to_string prints a float with six decimals, so 0.5 is recorded as "Volume 0.500000".
  void Volume(float v) { calls.push_back("Volume " + std::to_string(v)); }
  void Named(std::string s) { calls.push_back("Named " + s); }
  void Toggle(bool b) { calls.push_back(b ? "Toggle on" : "Toggle off"); }
  void Plain() { calls.push_back("Plain"); }
  // There is no null check on purpose: a test destroys the panel first and expects the failed
  // access to be logged under the name "Wired.panel".
  void UsePanel() { panel->setActive(false); }

  // The strings given here are the names scene files and messages use: "panel" is the JSON key,
  // "Wired.Pick" the name a binding calls. Renaming one means changing the scene texts and
  // expected messages below as well.
  static void describe(Declaration<Wired>& d) {
    // The order of these declarations shows in the tests: the expected findings of the scene check
    // run music, perLevel, avatars, and then the missing state that plays() asks for.
    d.field("panel", &Wired::panel)
        .field("music", &Wired::music)
        .perLevel("perLevel", &Wired::perLevel, 10)
        .field("avatars", &Wired::avatars)
        .optional("spare", &Wired::spare)
        .field("count", &Wired::count)
        .field("speed", &Wired::speed)
        .field("flag", &Wired::flag)
        .field("label", &Wired::label)
        .field("offset", &Wired::offset)
        .field("tint", &Wired::tint)
        .field("names", &Wired::names)
        .field("rates", &Wired::rates)
        .staticField("shared", &Wired::shared)
        .op("Pick", &Wired::Pick)
        .op("Volume", &Wired::Volume)
        .op("Named", &Wired::Named)
        .op("Toggle", &Wired::Toggle)
        .op("Plain", &Wired::Plain)
        .op("UsePanel", &Wired::UsePanel)
        .plays("panel", {"Open", "Close"});
  }
};

/// A game of three levels: the scene check counts its per-level array by its declaration.
class ThreeLevels final : public Component {
  CR_COMPONENT(ThreeLevels)
 public:
  // The length of 3 differs from the 10 of Wired.perLevel, so a check that used one fixed level
  // count for both classes would fail a test.
  RefArray<GameObject> spots;
  static void describe(Declaration<ThreeLevels>& d) { d.perLevel("spots", &ThreeLevels::spots, 3); }
};

// The registry is built once, on the first call, and then shared by const reference. It holds the
// engine's components and the two scripts above but no game scripts, which is why the test of the
// shipped scenes passes allComponents() instead.
const ComponentRegistry& registry() {
  static const ComponentRegistry r = [] {
    ComponentRegistry x;
    registerEngineComponents(x);
    x.add<Wired>();
    x.add<ThreeLevels>();
    return x;
  }();
  return r;
}

// Builds the text of a JSON array of ten strings: the prefix "L" gives ["L0", "L1", ... "L9"]. The
// comma goes before every entry but the first, so none trails at the end.
std::string tenPaths(const std::string& prefix) {
  std::string s = "[";
  for (int i = 0; i < 10; ++i) s += (i ? ", \"" : "\"") + prefix + std::to_string(i) + "\"";
  return s + "]";
}

// Makes the objects L0 to L9 that tenPaths("L") points to. Every entry starts with a comma, so the
// result must follow an object already in the list; right after a '[' it would not be valid JSON.
std::string levelObjects() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += ", {\"name\": \"L" + std::to_string(i) + "\"}";
  return s;
}

// A complete scene using every feature; references point forward and backward.
const std::string kFull = R"({
  "materials": {"red": {"mainColor": [1, 0, 0, 1], "colors": {"_EmissionColor": [0.5, 0, 0, 1]}}},
  "objects": [
    {"name": "Director", "tag": "director", "components": [
      {"type": "Wired", "panel": "Canvas/Panel", "music": "Canvas/Music", "perLevel": )" +
                          tenPaths("L") + R"(,
       "avatars": ["Canvas/Panel", "Canvas/Music"], "spare": null,
       "count": 7, "speed": 2, "flag": true, "label": "caf\u00e9 \"q\"", "offset": [1, 2, 3],
       "tint": [0.1, 0.2, 0.3, 0.4], "names": ["a", "b"], "rates": [0.5, 2]}]},
    {"name": "Canvas", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2], "children": [
      {"name": "Panel", "active": false, "components": [
        {"type": "Animator", "layers": [{"name": "Base", "states": ["Idle", "Open", "Close"]},
                                        {"name": "Doors", "states": ["Shut"]}]},
        {"type": "UIElement", "rect": [10, 20, 300, 40]}]},
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "theme", "volume": 0.25, "loop": true}]},
      {"name": "Level3", "components": [
        {"type": "Button", "label": "3", "onClick": [{"object": "Director", "op": "Wired.Pick", "arg": 3},
                                                     {"object": "Director", "op": "Wired.Plain"}]}]},
      {"name": "Slider", "components": [
        {"type": "Slider", "minValue": 0, "maxValue": 2, "value": 1,
         "onValueChanged": [{"object": "Director", "op": "Wired.Volume"},
                            {"object": "Director", "op": "Wired.Toggle", "arg": true}]}]},
      {"name": "Name", "components": [
        {"type": "InputField", "text": "Bo", "onEndEdit": [{"object": "Director", "op": "Wired.Named"}]}]},
      {"name": "Hide", "components": [
        {"type": "Button", "onClick": [{"object": "Director", "op": "Wired.UsePanel"}]}]}
    ]},
    {"name": "Box", "components": [
      {"type": "RigidBody", "drag": 0.75, "isKinematic": true},
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 4]},
      {"type": "Renderer", "shape": "cylinder", "material": "red"}]},
    {"name": "Box2", "components": [{"type": "Renderer", "material": "red", "enabled": false}]})" +
                          levelObjects() + "]}";

// GoogleTest makes a new fixture object for each test, so every test has its own engine and error
// text. Several loads within one test share that engine, and load() begins a new scene for each.
class SceneFileTest : public ::testing::Test {
 protected:
  testing::ScriptFixture f;
  // load() does not reset this itself. The loops over bad cases and random changes clear it before
  // each load, so a message left by the previous round cannot satisfy their checks.
  std::string error;

  // The label "scenes/Test.json" is what messages start with, and the expected texts rely on it.
  // The folder is where includes are looked up, so tests that write include files pass their
  // temporary folder.
  bool load(const std::string& text, const std::filesystem::path& folder = "scenes") {
    Scene& s = f.engine.beginScene("Test");
    return loadSceneText(s, text, "scenes/Test.json", folder, registry(), error);
  }
  // Throws on an unknown path, so a mistyped one fails the test with the path in the message
  // instead of dereferencing null. Since it returns a reference, it cannot be used to prove that
  // an object is absent; such tests call find().
  GameObject& at(const char* path) {
    GameObject* o = f.scene().find(path);
    if (!o) throw std::runtime_error(std::string("no object ") + path);
    return *o;
  }
};

TEST_F(SceneFileTest, FullSceneLoadsEveryKindOfValueAndReference) {
  // ASSERT rather than EXPECT: after a failed load the lines below would look up objects and
  // dereference components that may not be there.
  ASSERT_TRUE(load(kFull)) << error;
  auto& w = *at("Director").getComponent<Wired>();
  EXPECT_EQ(at("Director").tag(), "director");
  EXPECT_EQ(w.panel.get(), &at("Canvas/Panel"));
  // The file names an object for this field, not a component. The loader has to find the
  // AudioSource on "Canvas/Music" and store that.
  EXPECT_EQ(w.music.get(), at("Canvas/Music").getComponent<AudioSource>());
  ASSERT_EQ(w.perLevel.size(), 10u);
  // Director is the first object in the file and L9 the last, so this passes only if references
  // are resolved after the objects they name have been created.
  EXPECT_EQ(w.perLevel[9].get(), &at("L9"));
  EXPECT_FALSE(w.spare.wasAssigned());
  EXPECT_EQ(w.count, 7);
  EXPECT_FLOAT_EQ(w.speed, 2);  // an integer fills a float
  EXPECT_TRUE(w.flag);
  EXPECT_EQ(w.label, "caf\xc3\xa9 \"q\"");
  EXPECT_EQ(w.offset, Vec3(1, 2, 3));
  EXPECT_EQ(w.tint, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(w.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(w.rates, (std::vector<float>{0.5f, 2}));

  Transform& canvas = at("Canvas").transform();
  EXPECT_EQ(canvas.localPosition(), Vec3(1, 2, 3));
  // The turn of 90 degrees about y must carry forward onto right. The length of the difference is
  // compared with a tolerance because the rotation goes through floating-point trigonometry.
  EXPECT_NEAR(glm::length(canvas.rotation() * kForward - kRight), 0, 1e-5);  // 90 degrees of yaw
  EXPECT_EQ(canvas.localScale(), Vec3(2, 2, 2));
  // Children keep the order of the file: Panel is child 0 and Music child 1.
  EXPECT_EQ(&canvas.child(1).gameObject(), &at("Canvas/Music"));
  EXPECT_FALSE(at("Canvas/Panel").activeSelf());

  auto& anim = *at("Canvas/Panel").getComponent<Animator>();
  ASSERT_EQ(anim.layers().size(), 2u);
  // Every layer begins in the first state it lists: "Idle" of Idle, Open, Close in the first
  // layer, and "Shut" in the second.
  EXPECT_EQ(anim.current(0), "Idle");
  EXPECT_EQ(anim.current(1), "Shut");
  EXPECT_EQ(at("Canvas/Panel").getComponent<UIElement>()->rect.w, 300);
  auto& music = *at("Canvas/Music").getComponent<AudioSource>();
  EXPECT_FLOAT_EQ(music.volume(), 0.25f);
  EXPECT_TRUE(music.loop);
  EXPECT_FLOAT_EQ(at("Box").getComponent<RigidBody>()->drag, 0.75f);
  EXPECT_TRUE(at("Box").getComponent<RigidBody>()->isKinematic);
  auto& box = *at("Box").getComponent<BoxCollider>();
  EXPECT_TRUE(box.isTrigger);
  EXPECT_EQ(box.size, Vec3(2, 1, 4));
  auto& r1 = *at("Box").getComponent<Renderer>();
  auto& r2 = *at("Box2").getComponent<Renderer>();
  EXPECT_EQ(r1.shape, "cylinder");
  // Both renderers name "red", and the pointers are compared, not the colors: two equal copies
  // would fail here.
  EXPECT_EQ(r1.material, r2.material);  // one shared material
  EXPECT_EQ(r1.material->color("_EmissionColor"), (Color{0.5f, 0, 0, 1}));
  EXPECT_FALSE(r2.enabled());
}

// Covers the sources an argument can come from: the binding's own "arg", the control's current
// value, or none at all for an operation without a parameter.
TEST_F(SceneFileTest, ControlsRunTheirBoundOperationsWithTheirArguments) {
  ASSERT_TRUE(load(kFull)) << error;
  f.start();
  auto& w = *at("Director").getComponent<Wired>();
  // This button has two bindings, which run in file order: Pick with the 3 from the file, then
  // Plain.
  at("Canvas/Level3").getComponent<Button>()->click();
  // The Volume binding has no "arg", so it receives the slider's new value, 0.5. The Toggle
  // binding has "arg": true, which is passed in place of the value.
  at("Canvas/Slider").getComponent<Slider>()->setValue(0.5f);
  // Named has no "arg" either, so it receives the field's text, "Bo", which came from the scene
  // file.
  at("Canvas/Name").getComponent<InputField>()->endEdit();
  EXPECT_EQ(w.calls,
            (std::vector<std::string>{"Pick 3", "Plain", "Volume 0.500000", "Toggle on", "Named Bo"}));
}

// "GameObject.SetActive" addresses the object itself, so Panel needs no component for it, unlike
// "Wired.Pick", which needs a Wired on its target.
TEST_F(SceneFileTest, AButtonCanSwitchAnObjectOnOrOffByItself) {
  ASSERT_TRUE(load(R"({"objects": [{"name": "Panel", "active": false},
      {"name": "Open", "components": [{"type": "Button", "onClick": [{"object": "Panel", "op": "GameObject.SetActive", "arg": true}]}]},
      {"name": "Close", "components": [{"type": "Button", "onClick": [{"object": "Panel", "op": "GameObject.SetActive", "arg": false}]}]}]})"))
      << error;
  f.start();
  at("Open").getComponent<Button>()->click();
  EXPECT_TRUE(at("Panel").activeSelf());
  at("Close").getComponent<Button>()->click();
  EXPECT_FALSE(at("Panel").activeSelf());
  // Three ways to get it wrong: the argument is left out, the operation is one GameObject does not
  // offer to bindings, or the argument is the number 1, which is not taken for true.
  for (const char* bad : {R"("op": "GameObject.SetActive")", R"("op": "GameObject.Destroy", "arg": true)",
                          R"("op": "GameObject.SetActive", "arg": 1)"}) {
    EXPECT_FALSE(load(
        std::string(
            R"({"objects": [{"name": "P"}, {"name": "B", "components": [{"type": "Button", "onClick": [{"object": "P", )") +
        bad + "}]}]}]}"))
        << bad;
    // The message leads with B, the object that holds the button, and not with P, the target,
    // because B is where the scene file has to be corrected.
    EXPECT_NE(error.find("B: Button.onClick: "), std::string::npos) << error;
  }
}

TEST_F(SceneFileTest, AnAbsentReferenceInAButtonHandlerLogsOneLineAndTheGameGoesOn) {
  ASSERT_TRUE(load(kFull)) << error;
  f.start();
  f.scene().destroy(at("Canvas/Panel"));
  // The click comes a frame after the destroy, so the handler meets a panel that has already left
  // the scene.
  f.frames(1);
  at("Canvas/Hide").getComponent<Button>()->click();
  ASSERT_EQ(f.errors().size(), 1u);
  EXPECT_NE(f.errors()[0].find("Wired.panel"), std::string::npos) << f.errors()[0];
  // One more frame shows that the engine still runs after the handler failed.
  f.frames(1);
}

TEST_F(SceneFileTest, StaticsStayOutOfSceneFilesAndKeepTheirValue) {
  // The 4 differs from both the default 0 and the 1 in the file, so the last check would notice a
  // loader that wrote the value, or reset it, before refusing.
  Wired::shared = 4;
  EXPECT_FALSE(load(R"({"objects": [{"name": "A", "components": [{"type": "Wired", "shared": 1}]}]})"));
  EXPECT_NE(error.find("Wired.shared: a static"), std::string::npos) << error;
  EXPECT_EQ(Wired::shared, 4);
}

// One scene text the loader must refuse. The name is only a label, shown through SCOPED_TRACE when
// a case fails.
struct BadCase {
  const char* name;
  std::string text;
  std::vector<std::string> expected;  // parts the one message must hold
};

// Puts the given fields on a Wired at Root/Obj, nested so that messages must show the full path.
// Other is a bare object, a valid target that has no AudioSource. The fields must not be empty,
// since a comma already stands before them.
std::string wiredOn(const std::string& fields) {
  return R"({"objects": [{"name": "Root", "children": [{"name": "Obj", "components": [{"type": "Wired", )" +
         fields + "}]}]}, {\"name\": \"Other\"}]}";
}

TEST_F(SceneFileTest, EveryErrorKindFailsWithOneMessageNamingFileObjectAndField) {
  // The number cases sit on either side of a limit. 3000000000 is an integer but above 2147483647,
  // the largest 32-bit int, so it is "out of range". The 30-digit number fits no integer type and
  // is parsed as floating point, so it is "expected an integer", like 7.5. 1e300 is a valid double
  // but far above the largest float, about 3.4e38.
  const std::vector<BadCase> cases = {
      {"not JSON", "{\"objects\": [", {"scenes/Test.json: not valid JSON", "line 1"}},
      {"not an object", "[1, 2]", {"scenes/Test.json: expected an object"}},
      {"unknown top key", R"({"object": []})", {"unknown key \"object\""}},
      {"object without name", R"({"objects": [{"tag": "x"}]})", {"without a \"name\""}},
      {"name with slash", R"({"objects": [{"name": "a/b"}]})", {"holds a '/'"}},
      {"unknown object key",
       R"({"objects": [{"name": "A", "colour": 1}]})",
       {"scenes/Test.json: A: unknown key"}},
      {"bad position", R"({"objects": [{"name": "A", "position": [1, 2]}]})", {"A: expected [x, y, z]"}},
      {"unknown component",
       R"({"objects": [{"name": "A", "components": [{"type": "Gizmo"}]}]})",
       {"A: unknown component type \"Gizmo\""}},
      {"unknown field", wiredOn(R"("colour": 1)"), {"Root/Obj: Wired.colour: unknown field"}},
      {"int given a string", wiredOn(R"("count": "7")"), {"Root/Obj: Wired.count: expected an integer"}},
      {"int given a fraction", wiredOn(R"("count": 7.5)"), {"Wired.count: expected an integer"}},
      {"int out of range", wiredOn(R"("count": 3000000000)"), {"Wired.count: integer out of range"}},
      {"huge integer",
       wiredOn(R"("count": 123456789012345678901234567890)"),
       {"Wired.count: expected an integer"}},
      {"float out of range", wiredOn(R"("speed": 1e300)"), {"Wired.speed: number out of range"}},
      {"bool given a number", wiredOn(R"("flag": 1)"), {"Wired.flag: expected true or false"}},
      {"string array holding a number", wiredOn(R"("names": ["a", 2])"), {"Wired.names: expected a string"}},
      {"reference not a path", wiredOn(R"("panel": 5)"), {"Wired.panel: expected a string"}},
      {"reference to a missing object",
       wiredOn(R"("panel": "Root/Nope")"),
       {"scenes/Test.json: Root/Obj: Wired.panel: no object \"Root/Nope\""}},
      {"reference to an object without the component",
       wiredOn(R"("music": "Other")"),
       {"Root/Obj: Wired.music: object \"Other\" has no AudioSource"}},
      {"array element to a missing object",
       wiredOn(R"("avatars": ["Other", "Gone"])"),
       {"Wired.avatars: no object \"Gone\""}},
      {"unknown material",
       R"({"objects": [{"name": "A", "components": [{"type": "Renderer", "material": "x"}]}]})",
       {"A: Renderer.material: unknown material \"x\""}},
      {"binding to an unknown operation",
       R"({"objects": [{"name": "D", "components": [{"type": "Wired"}]}, {"name": "B", "components": [
           {"type": "Button", "onClick": [{"object": "D", "op": "Wired.Jump"}]}]}]})",
       {"B: Button.onClick: no operation \"Wired.Jump\""}},
      {"binding to a component the object lacks",
       R"({"objects": [{"name": "D"}, {"name": "B", "components": [
           {"type": "Button", "onClick": [{"object": "D", "op": "Wired.Pick", "arg": 1}]}]}]})",
       {"B: Button.onClick: object \"D\" has no Wired"}},
      {"button binding missing its argument",
       R"({"objects": [{"name": "D", "components": [{"type": "Wired"}]}, {"name": "B", "components": [
           {"type": "Button", "onClick": [{"object": "D", "op": "Wired.Pick"}]}]}]})",
       {"Wired.Pick needs an \"arg\""}},
      {"binding argument of the wrong type",
       R"({"objects": [{"name": "D", "components": [{"type": "Wired"}]}, {"name": "B", "components": [
           {"type": "Button", "onClick": [{"object": "D", "op": "Wired.Pick", "arg": "3"}]}]}]})",
       {"B: Button.onClick: expected an integer"}},
      {"argument to an operation that takes none",
       R"({"objects": [{"name": "D", "components": [{"type": "Wired"}]}, {"name": "B", "components": [
           {"type": "Button", "onClick": [{"object": "D", "op": "Wired.Plain", "arg": 1}]}]}]})",
       {"Wired.Plain takes no argument"}},
      {"slider bound to a string operation",
       R"({"objects": [{"name": "D", "components": [{"type": "Wired"}]}, {"name": "S", "components": [
           {"type": "Slider", "onValueChanged": [{"object": "D", "op": "Wired.Named"}]}]}]})",
       {"a slider passes a float"}},
      {"animator layer with an unknown key",
       R"({"objects": [{"name": "A", "components": [{"type": "Animator", "layers": [{"nom": "x"}]}]}]})",
       {"A: Animator.layers: unknown layer key"}},
      {"include leaving the folder",
       R"({"objects": [{"include": "../secret.json"}]})",
       {"must be a relative .json"}},
      {"include that does not exist",
       R"({"objects": [{"include": "none.json"}]})",
       {"cannot read included file \"none.json\""}},
      {"nesting too deep", std::string(300, '[') + std::string(300, ']'), {"nesting deeper than 256"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_FALSE(load(c.text));
    // A message stays on one line even when the scene text spans several, as some of the binding
    // cases do.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

TEST_F(SceneFileTest, IncludesSpliceObjectsAndRefuseCycles) {
  testing::TempFolder dir;
  // The stream is a temporary, so it is closed and its text flushed when the statement ends,
  // before any load reads the file.
  auto write = [&](const char* name, const std::string& text) { std::ofstream(dir.path() / name) << text; };
  // The folder has to come first, because an ofstream does not create missing directories.
  std::filesystem::create_directories(dir.path() / "part");
  // Include paths are taken from the scene folder, not from the including file: part/a.json writes
  // "part/b.json" although both files lie in part/.
  write("part/a.json", R"({"objects": [{"name": "FromA", "tag": "a"}, {"include": "part/b.json"}]})");
  write("part/b.json",
        R"({"materials": {"blue": {"mainColor": [0, 0, 1, 1]}}, "objects": [{"name": "FromB"}]})");
  // The material "blue" is defined two includes deep, in part/b.json, and used by R, which lies
  // outside Root. Materials of an include thus serve the whole scene, not just the objects next to
  // them.
  ASSERT_TRUE(load(R"({"objects": [{"name": "Root", "children": [{"include": "part/a.json"}]},
      {"name": "R", "components": [{"type": "Renderer", "material": "blue"}]}]})",
                   dir.path()))
      << error;
  EXPECT_EQ(at("Root/FromA").tag(), "a");
  // Root lists a single include but gets two children: FromA from the first file, then FromB
  // through the include nested in it, each in the place where its entry stood.
  EXPECT_EQ(at("Root").transform().child(1).gameObject().name(), "FromB");

  // This is the shortest cycle, a file that includes itself. Without the refusal the loader would
  // follow it until some limit stopped it.
  write("part/loop.json", R"({"objects": [{"include": "part/loop.json"}]})");
  EXPECT_FALSE(load(R"({"objects": [{"include": "part/loop.json"}]})", dir.path()));
  EXPECT_NE(error.find("includes itself"), std::string::npos) << error;
  write("part/bad.json", R"({"objects": [{"name": "X", "oops": 1}]})");
  EXPECT_FALSE(load(R"({"objects": [{"include": "part/bad.json"}]})", dir.path()));
  // An error inside an include is reported under the included file, as folder name plus path, and
  // not under the scene that pulled it in.
  EXPECT_NE(error.find(dir.path().filename().string() + "/part/bad.json: X: unknown key"), std::string::npos)
      << error;
}

TEST_F(SceneFileTest, TruncatedAndMutatedFilesNeverCrashTheLoader) {
  // Every prefix of a valid file fails cleanly (the whole file loads).
  for (size_t n = 0; n < kFull.size(); n += 7) {
    // The steps of 7 start at 0, so the empty text is tried too. Even the longest prefix lacks the
    // closing brace, so none of them can be valid.
    EXPECT_FALSE(load(kFull.substr(0, n))) << n;
    EXPECT_FALSE(error.empty());
  }
  // After all those failures the same engine must still load the whole text. This also proves that
  // the changes below start from a valid file.
  ASSERT_TRUE(load(kFull)) << error;
  // Random byte changes: any outcome but a crash; a failure always says why.
  std::mt19937 rng(7);
  // The characters are JSON punctuation, digits and the letters of true, false and null, so many
  // changed texts stay close to valid and get past the parser into the loader's own checks. The
  // generator's seed is fixed, so a failure can be repeated.
  const std::string alphabet = "{}[]\",:0123456789.-eE truefalsn\\/";
  for (int i = 0; i < 1500; ++i) {
    std::string t = kFull;
    // Three bytes are overwritten and the length stays the same. The places may coincide, or a
    // byte may be replaced by itself, so a text can come out with fewer changes or none.
    for (int k = 0; k < 3; ++k) t[rng() % t.size()] = alphabet[rng() % alphabet.size()];
    error.clear();
    // Success is allowed, since a change inside a label, for example, leaves a valid scene.
    if (!load(t)) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST_F(SceneFileTest, WrongTypesInEveryPlaceAreRefused) {
  const nlohmann::json full = nlohmann::json::parse(kFull);
  // One value of every JSON kind, with a whole and a fractional number, and an array of mixed
  // types so that it fits neither a list of strings nor a vector.
  const std::vector<nlohmann::json> wrong = {
      nullptr, true, 12, -1.5, "x", nlohmann::json::array({1, "a"}), nlohmann::json::object({{"k", 1}})};
  // Replace each value of the document, one at a time, with each wrong value.
  const nlohmann::json flat = full.flatten();
  int refused = 0, total = 0;
  // flatten() maps a JSON pointer such as "/objects/0/name" to each leaf, so the values replaced
  // are the leaves, not the objects and arrays that hold them.
  for (const auto& [pointer, unused] : flat.items()) {
    for (const nlohmann::json& w : wrong) {
      // Starts from a fresh copy every time, so a document differs from the valid one in a single
      // place.
      nlohmann::json changed = full;
      changed[nlohmann::json::json_pointer(pointer)] = w;
      ++total;
      if (!load(changed.dump())) {
        ++refused;
        EXPECT_FALSE(error.empty());
      }
    }
  }
  // The bound is a share and not the total because some replacements are legal: 12 fits the float
  // "speed", and "x" is a valid "label".
  EXPECT_GT(refused, total / 2);  // most replacements break a contract and are reported
}

// Goes through the engine's build list and scene source instead of the fixture's load(), because
// keeping the old scene is the engine's part of the work.
TEST_F(SceneFileTest, AFailedLoadLeavesTheCurrentSceneInPlay) {
  testing::TempFolder dir;
  std::ofstream(dir.path() / "build.json") << R"({"scenes": ["Good", "Bad"]})";
  std::ofstream(dir.path() / "Good.json") << R"({"objects": [{"name": "Keep"}]})";
  // The fault is in the second object, after the valid "Half", so the loader has already accepted
  // part of the file when it fails.
  std::ofstream(dir.path() / "Bad.json") << R"({"objects": [{"name": "Half"}, {"name": "B", "nope": 1}]})";
  std::vector<std::string> names;
  ASSERT_TRUE(readBuildList(dir.path(), names, error)) << error;
  f.engine.setBuildList(names);
  f.engine.setSceneSource(sceneFolderSource(dir.path(), registry()));
  // Good has to be in play first; it is the scene the failed loads below must leave alone.
  ASSERT_TRUE(f.engine.loadNow("Good"));
  // load() is followed by a frame before anything is checked, whereas loadNow() above gives its
  // result at once.
  f.engine.load("Bad");
  f.frames(1);
  EXPECT_EQ(f.scene().name(), "Good");
  EXPECT_NE(f.scene().find("Keep"), nullptr);
  ASSERT_EQ(f.errors().size(), 1u);
  EXPECT_NE(f.errors()[0].find("cannot load scene \"Bad\": "), std::string::npos) << f.errors()[0];
  EXPECT_NE(f.errors()[0].find("B: unknown key \"nope\""), std::string::npos) << f.errors()[0];
  f.engine.load("Elsewhere");  // not in the build
  f.frames(1);
  EXPECT_EQ(f.scene().name(), "Good");
}

TEST(BuildList, ReadsNamesByPositionAndRefusesPathsAndEmptyLists) {
  testing::TempFolder dir;
  std::string error;
  std::vector<std::string> names;
  // Rewrites build.json for each case; opening the stream truncates the old text. Clearing the
  // error ties the message checked afterwards to this read.
  auto with = [&](const std::string& text) {
    std::ofstream(dir.path() / "build.json") << text;
    error.clear();
    return readBuildList(dir.path(), names, error);
  };
  ASSERT_TRUE(with(R"({"scenes": ["Startup", "Splash", "MainMenu", "Gamplay"]})")) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"Startup", "Splash", "MainMenu", "Gamplay"}));
  // Refused in turn: an empty list, a path in place of a name, an entry that is not a string, a
  // file without the "scenes" key, and text that is not JSON.
  for (const char* bad : {R"({"scenes": []})", R"({"scenes": ["../etc/passwd"]})", R"({"scenes": [1]})",
                          R"({"list": ["A"]})", "not json"}) {
    EXPECT_FALSE(with(bad)) << bad;
    EXPECT_NE(error.find("build.json"), std::string::npos) << error;
  }
  // With the file gone, the reader must report that it cannot read it, a different message from
  // those for bad content.
  std::filesystem::remove(dir.path() / "build.json");
  EXPECT_FALSE(readBuildList(dir.path(), names, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// ---- budgets, names and file kinds ----

TEST(SceneBudgets, ALoadStopsAtTheFirstBudgetItPassesWithOneMessageNamingTheFile) {
  // A SceneBudget is written here as objects, includes, bytes. The limits are inclusive: three
  // objects pass a budget of 3, while a budget of 2 is refused at C, the third object.
  testing::TempFolder dir;
  const std::string label = dir.path().filename().string();
  std::filesystem::create_directories(dir.path() / "part");
  const std::string one = R"({"objects": [{"name": "P"}]})";
  // Written without a trailing newline, so that one.size() is exactly the file's size, which the
  // byte cases depend on.
  std::ofstream(dir.path() / "part/one.json") << one;
  const std::string twoObjects = R"({"objects": [{"name": "A"}, {"name": "B"}]})";
  const std::string threeObjects = R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})";
  // Including one file twice is no cycle, and every inclusion counts. With a budget of 1 object,
  // the P of the second include is refused, and the message names part/one.json, where that object
  // stands.
  const std::string twoIncludes =
      R"({"objects": [{"include": "part/one.json"}, {"include": "part/one.json"}]})";
  const std::string threeIncludes =
      R"({"objects": [{"include": "part/one.json"}, {"include": "part/one.json"}, {"include": "part/one.json"}]})";
  // The bytes of the scene text and of its includes add up. A budget of oneInclude.size() +
  // one.size() is just enough; with one byte less the text still fits and the include is refused.
  const std::string oneInclude = R"({"objects": [{"include": "part/one.json"}]})";
  const SceneBudget loose{100, 100, 1 << 20};
  const struct {
    const char* name;
    std::string text;
    SceneBudget budget;
    std::vector<std::string> expected;  // empty: the load succeeds
  } cases[] = {
      {"objects up to the budget", threeObjects, {3, 100, 1 << 20}, {}},
      {"one object past it", threeObjects, {2, 100, 1 << 20}, {"scenes/Test.json: C: more than 2 objects"}},
      {"included objects count",
       twoIncludes,
       {1, 100, 1 << 20},
       {label + "/part/one.json: P: more than 1 objects"}},
      {"includes up to the budget", twoIncludes, {100, 2, 1 << 20}, {}},
      {"one include past it", threeIncludes, {100, 2, 1 << 20}, {"scenes/Test.json: more than 2 includes"}},
      {"bytes up to the budget", oneInclude, {100, 100, oneInclude.size() + one.size()}, {}},
      {"an include past the bytes",
       oneInclude,
       {100, 100, oneInclude.size() + one.size() - 1},
       {"scenes/Test.json: included file \"part/one.json\": the load would read more than"}},
      {"the text itself past the bytes",
       twoObjects,
       {100, 100, twoObjects.size() - 1},
       {"scenes/Test.json: the load would read more than " + std::to_string(twoObjects.size() - 1) +
        " bytes"}},
      {"a loose budget", threeIncludes, loose, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptFixture f;
    std::string error;
    // Calls the loader directly, because the fixture's load() has no budget parameter and uses the
    // default.
    const bool ok = loadSceneText(f.engine.beginScene("Test"), c.text, "scenes/Test.json", dir.path(),
                                  registry(), error, c.budget);
    EXPECT_EQ(ok, c.expected.empty()) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

TEST(SceneBudgets, AnIncludeFanOutStopsAtTheIncludeBudget) {
  // Each file includes the next ten times: followed in full, five levels would make 10^5 includes and
  // twice as many objects.
  testing::TempFolder dir;
  // The files are f0.json to f4.json, and Fan.json starts the chain by including f0.
  constexpr int kLevels = 5;
  for (int level = 0; level < kLevels; ++level) {
    std::string text = R"({"objects": [{"name": "A"}, {"name": "B")";
    text += level + 1 < kLevels ? "}, " : "}";
    // The test on the level leaves the last file without includes, so the chain ends and the
    // budget, not the refusal of cycles, has to stop the load.
    for (int k = 0; level + 1 < kLevels && k < 10; ++k)
      text += std::string(k ? ", " : "") + "{\"include\": \"f" + std::to_string(level + 1) + ".json\"}";
    std::ofstream(dir.path() / ("f" + std::to_string(level) + ".json")) << text + "]}";
  }
  std::ofstream(dir.path() / "Fan.json") << R"({"objects": [{"include": "f0.json"}]})";
  testing::ScriptFixture f;
  std::string error;
  EXPECT_FALSE(loadSceneFile(f.engine.beginScene("Fan"), dir.path(), "Fan", registry(), error));
  // The limit is read from a default SceneBudget, so the test follows a change of the default as
  // long as these files still exceed it. The message is matched from ".json" on, leaving open
  // which file was being read when the limit was hit.
  EXPECT_NE(error.find(".json: more than " + std::to_string(SceneBudget{}.includes) + " includes"),
            std::string::npos)
      << error;
}

TEST(SceneBudgets, TheShippedScenesLoadWithinAQuarterOfEachBudget) {
  const std::filesystem::path folder = cli::defaultSceneFolder();
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(readBuildList(folder, names, error)) << error;
  const SceneBudget full;
  // Integer division rounds down, so the quarter is never too generous. A shipped scene that grows
  // past it fails here while the full budget still has room for it.
  const SceneBudget quarter{full.objects / 4, full.includes / 4, full.bytes / 4};
  for (const std::string& name : names) {
    testing::ScriptFixture f;
    EXPECT_TRUE(loadSceneFile(f.engine.beginScene(name), folder, name, allComponents(), error, quarter))
        << error;
  }
}

TEST(SceneNames, OnlyAPlainNameResolvesAndOnlyInsideTheSceneFolder) {
  testing::TempFolder dir;
  // The scene folder lies one level inside the temporary one, so "../outside" points to a file
  // that really exists.
  const std::filesystem::path scenes = dir.path() / "scenes";
  std::filesystem::create_directories(scenes / "sub");
  const std::string valid = R"({"objects": [{"name": "X"}]})";
  // All four files hold a valid scene. A name such as "../outside" or ".hidden" would load if it
  // were resolved, so a refusal must come from the name and not from a missing or broken file.
  for (const char* file :
       {"outside.json", "scenes/Inside.json", "scenes/sub/Inside.json", "scenes/.hidden.json"})
    std::ofstream(dir.path() / file) << valid;
  for (const std::string name : {"../outside", "sub/Inside", ".hidden", "", "a\\b", "./Inside", "/etc/x"}) {
    SCOPED_TRACE(name);
    testing::ScriptFixture f;
    std::string error;
    EXPECT_FALSE(loadSceneFile(f.engine.beginScene("N"), scenes, name, registry(), error));
    // The whole message is compared. It quotes the name as given and ends with the scene folder's
    // own name, not its full path.
    EXPECT_EQ(error, "\"" + name + "\" is not a scene name: a plain file name inside scenes/");
    // X is the object in every one of those files; finding it would mean that a file had been read
    // in spite of the refusal.
    EXPECT_EQ(f.scene().find("X"), nullptr);
  }
  testing::ScriptFixture f;
  std::string error;
  // The counterpart to the refusals: the same folder and content load under a plain name.
  EXPECT_TRUE(loadSceneFile(f.engine.beginScene("Inside"), scenes, "Inside", registry(), error)) << error;
}

TEST(SceneFiles, OnlyRegularFilesAreReadAndAByteOrderMarkIsSkipped) {
  testing::TempFolder dir;
  const std::string label = dir.path().filename().string();
  // A directory whose name ends in .json passes the name rule, so it is the kind of file that must
  // be tested.
  std::filesystem::create_directories(dir.path() / "Folder.json");
  // A link to a device can be opened, and reading this one gives an empty text. The expected
  // message is about the file kind, so the check has to come before the parsing.
  std::filesystem::create_symlink("/dev/null", dir.path() / "Device.json");
  // The mark is the three bytes EF BB BF ahead of the JSON. Both the scene and the file it
  // includes carry it, because each is read separately.
  std::ofstream(dir.path() / "Bom.json") << "\xEF\xBB\xBF"
                                            R"({"objects": [{"include": "bom_part.json"}]})";
  std::ofstream(dir.path() / "bom_part.json") << "\xEF\xBB\xBF"
                                                 R"({"objects": [{"name": "Marked"}]})";
  std::ofstream(dir.path() / "IncludesDevice.json") << R"({"objects": [{"include": "Device.json"}]})";
  std::ofstream(dir.path() / "IncludesFolder.json") << R"({"objects": [{"include": "Folder.json"}]})";
  // Messages are compared in full. A bad scene file is named by its own path, while a bad include
  // is reported under the including file with the include's name in quotes.
  const struct {
    const char* scene;
    std::string error;  // empty: loads
  } cases[] = {
      {"Folder", label + "/Folder.json: not a regular file"},
      {"Device", label + "/Device.json: not a regular file"},
      {"IncludesDevice", label + "/IncludesDevice.json: included file \"Device.json\" is not a regular file"},
      {"IncludesFolder", label + "/IncludesFolder.json: included file \"Folder.json\" is not a regular file"},
      {"Bom", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    testing::ScriptFixture f;
    std::string error;
    const bool ok = loadSceneFile(f.engine.beginScene(c.scene), dir.path(), c.scene, registry(), error);
    EXPECT_EQ(ok, c.error.empty());
    EXPECT_EQ(error, c.error);
    if (ok) {
      EXPECT_NE(f.scene().find("Marked"), nullptr);
    }
  }
}

// ---- the scene check ----

TEST_F(SceneFileTest, CheckPassesACompleteSceneWithoutStartingIt) {
  ASSERT_TRUE(load(kFull)) << error;
  // The optional "spare" is null in this scene and yields no finding, and neither does Panel for
  // starting switched off.
  EXPECT_EQ(checkScene(f.scene()), std::vector<std::string>{});
  EXPECT_FALSE(f.scene().started());
}

TEST_F(SceneFileTest, CheckListsEmptyReferencesShortPerLevelArraysAndMissingStates) {
  // The load succeeds although a field is absent and some entries are null: the loader lets gaps
  // through, and reporting them is left to checkScene().
  ASSERT_TRUE(load(R"({"objects": [
      {"name": "Door", "components": [{"type": "Animator", "layers": [{"name": "Base", "states": ["Open"]}]}]},
      {"name": "A", "children": [{"name": "D", "components": [
        {"type": "Wired", "panel": "Door", "perLevel": ["Door", null, "Door"], "avatars": ["Door", null]}]}]}]})"))
      << error;
  // Door has the state "Open", so only "Close" is reported.
  EXPECT_EQ(checkScene(f.scene()), (std::vector<std::string>{
                                       "A/D: Wired.music is not filled",
                                       "A/D: Wired.perLevel holds 3 entries, not 10",
                                       "A/D: Wired.avatars[1] is not filled",
                                       "A/D: Wired.panel: the animator on \"Door\" has no state \"Close\"",
                                   }));
}

TEST_F(SceneFileTest, CheckCountsPerLevelArraysByTheirDeclaration) {
  // L fills its three places with one null and gives no finding; T has ten valid entries and is
  // reported. The count comes from the class's own declaration.
  ASSERT_TRUE(
      load(R"({"objects": [{"name": "L", "components": [{"type": "ThreeLevels", "spots": ["L", null, "L"]}]},
      {"name": "T", "components": [{"type": "ThreeLevels", "spots": )" +
           tenPaths("L") + "}]}" + levelObjects() + "]}"))
      << error;
  EXPECT_EQ(checkScene(f.scene()),
            (std::vector<std::string>{"T: ThreeLevels.spots holds 10 entries, not 3"}));
}

TEST_F(SceneFileTest, CheckReportsAPlayedObjectWithoutAnimator) {
  // Everything else Wired requires is filled, so the missing Animator is the one finding. It is
  // reported once, although two states are declared for the panel.
  ASSERT_TRUE(load(R"({"objects": [{"name": "Door"}, {"name": "M", "components": [{"type": "AudioSource"}]},
      {"name": "D", "components": [{"type": "Wired", "panel": "Door", "music": "M", "perLevel": )" +
                   tenPaths("L") + R"(, "avatars": ["Door"]}]})" + levelObjects() + "]}"))
      << error;
  EXPECT_EQ(checkScene(f.scene()), (std::vector<std::string>{"D: Wired.panel: \"Door\" has no Animator"}));
}

}  // namespace
}  // namespace cr
