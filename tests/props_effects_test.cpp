// Typewriter texts (AutoTypeText) and per-object material colours (TGUtilsMaterialInstance).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/preferences.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "props/AutoTypeText.h"
#include "props/TGUtilsMaterialInstance.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

constexpr int kFramesPerLetter = 12;  // the default 0.2 s pause in frames of 1/60 s

// A caption: a UI text, optionally an audio source, and the typewriter.
class Typewriter : public ::testing::Test {
 protected:
  void build(const std::string& content, bool withSource = true) {
    caption = &f.object("Caption");
    text = &caption->addComponent<UIText>();
    text->text = content;
    if (withSource) source = &caption->addComponent<AudioSource>();
    typer = &caption->addComponent<AutoTypeText>();
    typer->sound = "click";
  }
  int clicks() const { return source ? source->oneShotCount() : 0; }

  ScriptFixture f;
  GameObject* caption = nullptr;
  UIText* text = nullptr;
  AudioSource* source = nullptr;
  AutoTypeText* typer = nullptr;
};

struct TypeCase {
  const char* name;
  std::string content;
  bool music = true;                 // the script's flag
  std::optional<int> storedMusic{};  // the stored "Music" value; none for an absent key
  bool withSource = true;
  std::string sound = "click";
  std::vector<std::string> shown{};  // the text right after switch-on, then after each pause
  int clicks = 0;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class Typing : public Typewriter, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(Typing, TypesOneWholeCharacterPerPause) {
  const TypeCase& c = GetParam();
  build(c.content, c.withSource);
  typer->music = c.music;
  typer->sound = c.sound;
  if (c.storedMusic) f.engine.prefs().setInt("Music", *c.storedMusic);
  f.start();
  std::vector<std::string> shown{text->text};
  for (size_t i = 1; i < c.shown.size(); ++i) {
    f.frames(kFramesPerLetter);
    shown.push_back(text->text);
  }
  EXPECT_EQ(shown, c.shown);
  f.frames(kFramesPerLetter);  // the pause after the last character ends the typing
  EXPECT_EQ(text->text, c.shown.back());
  EXPECT_EQ(typer->word, c.content);
  EXPECT_EQ(clicks(), c.clicks);
  EXPECT_EQ(typer->runningSequences(), 0u);
  EXPECT_EQ(f.errors(), std::vector<std::string>{});
}

const TypeCase kTyping[] = {
    {.name = "Plain", .content = "Hey", .shown = {"H", "He", "Hey", "Hey"}, .clicks = 3},
    {.name = "Empty", .content = "", .shown = {""}, .clicks = 0},
    {.name = "MusicFlagOff", .content = "Hey", .music = false, .shown = {"", "", ""}, .clicks = 0},
    {.name = "StoredMusicZero", .content = "Hi", .storedMusic = 0, .shown = {"H", "Hi"}, .clicks = 2},
    {.name = "StoredMusicOne", .content = "Hi", .storedMusic = 1, .shown = {"H", "Hi"}, .clicks = 0},
    {.name = "StoredMusicNegative", .content = "Hi", .storedMusic = -1, .shown = {"H", "Hi"}, .clicks = 0},
    {.name = "NoAudioSource", .content = "Hi", .withSource = false, .shown = {"H", "Hi"}, .clicks = 0},
    {.name = "NoClip", .content = "Hi", .sound = "", .shown = {"H", "Hi"}, .clicks = 0},
    // Two-, three- and four-byte characters are each typed in one piece.
    {.name = "NonAscii",
     .content = "Ça ✓ 😀",
     .shown = {"Ç", "Ça", "Ça ", "Ça ✓", "Ça ✓ ", "Ça ✓ 😀"},
     .clicks = 6},
    // Bytes that start no whole character are typed one by one, so nothing is lost (octal escapes:
    // 0377 is never part of UTF-8, 0342 0234 is a three-byte character cut short).
    {.name = "Malformed",
     .content = "a\377b\342\234",
     .shown = {"a", "a\377", "a\377b", "a\377b\342", "a\377b\342\234"},
     .clicks = 5},
};
INSTANTIATE_TEST_SUITE_P(Texts, Typing, ::testing::ValuesIn(kTyping),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TypewriterCharacters, WholeCharacterLengths) {
  struct Case {
    std::string text;
    size_t at;
    size_t length;
  };
  const Case cases[] = {
      {"a", 0, 1},
      {"\xC3\xA9", 0, 2},           // é
      {"x\xE2\x82\xAC", 1, 3},      // €
      {"\xF0\x9F\x98\x80!", 0, 4},  // an emoji, outside the 16-bit range
      {"\xF0\x9F\x98\x80!", 4, 1},
      {"\x80", 0, 1},  // a lone continuation byte
      {"\xC3", 0, 1},  // cut off at the end
      {"\xE2\x82", 0, 1},
      {"\xC3"
       "a",
       0, 1},              // not followed by a continuation byte
      {"\xC0\x80", 0, 1},  // never a lead byte
      {"\xF5\x80\x80\x80", 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutoTypeText::characterLength(c.text, c.at), c.length) << "at " << c.at << " of " << c.text;
}

TEST_F(Typewriter, TenCharactersTakeTwoSecondsAtTheDefaultPause) {
  build("abcdefghij");
  f.start();
  EXPECT_EQ(text->text, "a");
  f.frames(kFramesPerLetter - 1);
  EXPECT_EQ(text->text, "a");
  f.frames(1);
  EXPECT_EQ(text->text, "ab");
  f.frames(8 * kFramesPerLetter - 1);
  EXPECT_EQ(text->text, "abcdefghi");
  f.frames(1);
  EXPECT_EQ(text->text, "abcdefghij");
  EXPECT_EQ(clicks(), 10);
  f.frames(kFramesPerLetter - 1);  // 1.983 s: still waiting after the last character
  EXPECT_EQ(typer->runningSequences(), 1u);
  f.frames(1);  // 2 s
  EXPECT_EQ(typer->runningSequences(), 0u);
  EXPECT_EQ(text->text, "abcdefghij");
}

TEST_F(Typewriter, TimeScaleHoldsOrSpeedsTheTyping) {
  build("abc");
  f.engine.time().setTimeScale(0);
  f.start();
  f.advance(5);
  EXPECT_EQ(text->text, "a");
  f.engine.time().setTimeScale(3);  // 0.2 s of scaled time pass in 4 frames
  f.frames(3);
  EXPECT_EQ(text->text, "a");
  f.frames(1);
  EXPECT_EQ(text->text, "ab");
  f.frames(4);
  EXPECT_EQ(text->text, "abc");
}

TEST_F(Typewriter, SwitchedOffMidwayItStopsAndClearsAndTypesNothingWhenSwitchedBackOn) {
  build("Hello");
  f.start();
  f.frames(2 * kFramesPerLetter);
  ASSERT_EQ(text->text, "Hel");
  caption->setActive(false);
  EXPECT_EQ(text->text, "");
  EXPECT_EQ(typer->runningSequences(), 0u);
  f.advance(2);
  EXPECT_EQ(text->text, "");

  caption->setActive(true);  // takes the cleared text as its word
  f.advance(2);
  EXPECT_EQ(typer->word, "");
  EXPECT_EQ(text->text, "");
  EXPECT_EQ(clicks(), 3);

  caption->setActive(false);
  text->text = "Bye";  // new content set while off is typed at the next switch-on
  caption->setActive(true);
  EXPECT_EQ(text->text, "B");
  f.frames(2 * kFramesPerLetter);
  EXPECT_EQ(text->text, "Bye");
}

TEST_F(Typewriter, ClicksFollowTheStoredMusicValueCharacterByCharacter) {
  build("abcd");
  f.start();
  f.frames(kFramesPerLetter);
  f.engine.prefs().setInt("Music", 1);
  f.frames(kFramesPerLetter);
  f.engine.prefs().deleteKey("Music");
  f.frames(kFramesPerLetter);
  EXPECT_EQ(text->text, "abcd");
  EXPECT_EQ(clicks(), 3);  // "a", "b", then "d" after the key is gone again, but not "c"
}

TEST(TypewriterWithoutText, LogsAnErrorAtEachSwitchOnAndTypesNothing) {
  ScriptFixture f;
  GameObject& o = f.object("Caption");
  auto& source = o.addComponent<AudioSource>();
  auto& typer = o.addComponent<AutoTypeText>();
  typer.sound = "click";
  f.start();
  f.advance(1);
  o.setActive(false);
  o.setActive(true);
  EXPECT_EQ(f.logCount(LogLevel::Error, "Text component not found!"), 2u);
  EXPECT_EQ(f.errors().size(), 2u);
  EXPECT_EQ(typer.runningSequences(), 0u);
  EXPECT_EQ(source.oneShotCount(), 0);
}

// ---- TGUtilsMaterialInstance ----

class Tint : public ::testing::Test {
 protected:
  Tint()
      : shared(std::make_shared<Material>()),
        lamp(f.object("Lamp")),
        renderer(lamp.addComponent<Renderer>()),
        tint(lamp.addComponent<TGUtilsMaterialInstance>()),
        neighbour(f.add<Renderer>("Neighbour")) {
    shared->name = "street";
    renderer.material = shared;
    neighbour.material = shared;
  }
  Material& own() { return *renderer.material; }

  ScriptFixture f;
  std::shared_ptr<Material> shared;
  GameObject& lamp;
  Renderer& renderer;
  TGUtilsMaterialInstance& tint;
  Renderer& neighbour;
};

TEST_F(Tint, TakesItsOwnCopyAtStartAndAppliesNothingUntilAColourChanges) {
  tint.MainColor = {1, 0, 0, 1};  // set before the start: taken as the colour already applied
  f.start();
  EXPECT_TRUE(renderer.hasOwnMaterial());
  EXPECT_NE(renderer.material, shared);
  EXPECT_EQ(tint.mat, renderer.material);
  EXPECT_EQ(own().name, "street");
  f.advance(1);
  EXPECT_EQ(own().changes, 0);
  EXPECT_EQ(own().mainColor, (Color{1, 1, 1, 1}));
  EXPECT_TRUE(own().colors.empty());
  EXPECT_EQ(tint.oldMain, (Color{1, 0, 0, 1}));
  EXPECT_EQ(tint.oldEmission, (Color{0, 0, 0, 1}));
}

struct TintCase {
  const char* name;
  std::optional<Color> main;
  std::optional<Color> emission;
  int changes;  // colours applied in the frame after the change
};

void PrintTo(const TintCase& c, std::ostream* os) { *os << c.name; }

class TintChanges : public Tint, public ::testing::WithParamInterface<TintCase> {};

TEST_P(TintChanges, AppliesWhatChangedInTheNextFrameToThisObjectOnly) {
  const TintCase& c = GetParam();
  f.start();
  f.frames(1);
  if (c.main) tint.MainColor = *c.main;
  if (c.emission) tint.EmissionColor = *c.emission;
  f.frames(1);
  EXPECT_EQ(own().changes, c.changes);
  EXPECT_EQ(own().mainColor, (c.main && c.changes ? *c.main : Color{1, 1, 1, 1}));
  if (c.emission && !(*c.emission == Color{0, 0, 0, 1})) {
    EXPECT_EQ(own().color(TGUtilsMaterialInstance::kEmissionProperty), *c.emission);
  } else {
    EXPECT_FALSE(own().colors.count("_EmissionColor"));
  }
  f.frames(5);  // nothing more without a further change
  EXPECT_EQ(own().changes, c.changes);
  EXPECT_EQ(shared->changes, 0);
  EXPECT_EQ(shared->mainColor, (Color{1, 1, 1, 1}));
  EXPECT_TRUE(shared->colors.empty());
  EXPECT_EQ(neighbour.material, shared);
}

const TintCase kTints[] = {
    {"Main", Color{0.2f, 0.4f, 0.6f, 1}, std::nullopt, 1},
    {"Emission", std::nullopt, Color{1, 0.5f, 0, 1}, 1},
    {"Both", Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, 2},
    {"AlphaOnly", Color{1, 1, 1, 0.5f}, std::nullopt, 1},
    {"SameValues", Color{1, 1, 1, 1}, Color{0, 0, 0, 1}, 0},
};
INSTANTIATE_TEST_SUITE_P(Colours, TintChanges, ::testing::ValuesIn(kTints),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Tint, EachChangeIsAppliedOnceAndChangingBackAppliesAgain) {
  f.start();
  tint.MainColor = {0, 0, 0, 1};
  f.frames(3);
  tint.MainColor = {1, 1, 1, 1};
  f.frames(3);
  EXPECT_EQ(own().changes, 2);
  EXPECT_EQ(own().mainColor, (Color{1, 1, 1, 1}));
}

TEST(TintWithoutRenderer, ReportsTheMissingMaterialInsteadOfFailing) {
  ScriptFixture f;
  auto& tint = f.add<TGUtilsMaterialInstance>("Bare");
  f.start();
  ASSERT_EQ(f.errors().size(), 1u);
  tint.MainColor = {1, 0, 0, 1};
  f.frames(3);
  EXPECT_EQ(f.errors().size(), 2u);
  EXPECT_EQ(f.logCount(LogLevel::Error, "TGUtilsMaterialInstance.mat"), 1u);
}

}  // namespace
}  // namespace cr::testing
