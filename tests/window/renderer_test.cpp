// The 3-D view: what is drawn, from which camera, in which colours.

#include "app/window/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <regex>
#include <string>

#include "app/window/camera_picker.h"
#include "app/window/gfx/daylight.h"
#include "app/window/gfx/gl.h"
#include "app/window/gfx/quality.h"
#include "app/window/gfx/shaders.h"
#include "app/window/gfx/surfaces.h"
#include "platform/log.h"
#include "platform/packages.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/window/gathered.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

class RendererTest : public WindowFixture {
 public:
  // Set in the constructor because gtest runs it before SetUp, where the fixture opens the window.
  RendererTest() { drawWorld = true; }

 protected:
  // A plain object is enough for a camera: the picker goes by the end of its name. Unrotated, it
  // looks along +z, so a negative z puts it in front of shapes at the origin.
  GameObject& camera(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
    GameObject& cam = f.object(name, parent);
    cam.transform().setLocalPosition(position);
    return cam;
  }
  // The scale of 2 makes a shape reach 1 m to each side of `position`. Tests that need another
  // size set the scale again afterwards.
  Renderer& shape(const std::string& name, const std::string& kind, Vec3 position, Color main,
                  GameObject* parent = nullptr) {
    Renderer& r = f.add<Renderer>(name, parent);
    r.shape = kind;
    r.material->setMainColor(main);
    r.transform().setLocalPosition(position);
    r.transform().setLocalScale({2, 2, 2});
    return r;
  }
  // The ranges cannot overlap, as red wants blue under 80 and sky wants it over 180. They are wide
  // enough to allow for shading on a face and the gradient of the sky.
  static bool red(Rgb c) { return c.r > 120 && c.g < 80 && c.b < 80; }
  static bool sky(Rgb c) { return c.b > 180 && c.r < 170 && c.r > 110; }
};

TEST_F(RendererTest, DrawsASceneBuiltInCodeFromTheActiveCamera) {
  camera("MainCamera", {0, 0, -6});
  shape("Box", "box", {0, 0, 0}, {1, 0, 0, 1});
  f.start();
  session->frame(kFrame);

  EXPECT_TRUE(red(at(640, 360)));
  EXPECT_TRUE(sky(at(5, 5)));
  // Not blank: the frame holds both the box and the sky.
  const std::vector<uint8_t> px = session->pixels();
  // The frame has 1280 * 720 = 921600 pixels. The box's near face, 2 m wide and 5 m away, covers
  // roughly 258 by 258 of them, about 66000, so both limits leave ample room.
  size_t redPixels = 0, skyPixels = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    const Rgb c{px[i], px[i + 1], px[i + 2]};
    redPixels += red(c);
    skyPixels += sky(c);
  }
  EXPECT_GT(redPixels, 10000u);
  EXPECT_GT(skyPixels, 100000u);
  EXPECT_EQ(session->renderer().stats().camera, "MainCamera");
  EXPECT_EQ(session->renderer().stats().objectsDrawn, 1u);
}

TEST_F(RendererTest, RightIsRightAndBehindTheCameraIsNotSeen) {
  camera("cam", {0, 0, -10});
  shape("Right", "box", {3, 0, 0}, {1, 0, 0, 1});
  shape("Behind", "box", {0, 0, -20}, {0, 1, 0, 1});
  f.start();
  session->frame(kFrame);
  const std::vector<uint8_t> px = session->pixels();
  long sumX = 0, count = 0, green = 0;
  for (int y = 0; y < session->height(); ++y)
    for (int x = 0; x < session->width(); ++x) {
      // Rows are 1280 pixels long. Whether they run up or down does not matter here, since only
      // columns are summed and green is counted over the whole frame.
      const size_t i = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
      const Rgb c{px[i], px[i + 1], px[i + 2]};
      if (red(c)) {
        sumX += x;
        ++count;
      }
      green += c.g > 200 && c.r < 80 && c.b < 80;
    }
  // Also guards the division below against a frame without red.
  ASSERT_GT(count, 0);
  // The mean column of the red pixels has to lie at least 100 pixels right of the middle, 640.
  EXPECT_GT(sumX / count, 740);  // a box to the camera's right shows right of the middle
  EXPECT_EQ(green, 0);
  EXPECT_EQ(session->renderer().stats().objectsCulled, 1u);  // skipped before drawing
}

TEST_F(RendererTest, CullingKeepsWhatReachesIntoTheViewAndFarShapesStillShow) {
  camera("cam", {0, 0, -6});
  // Centred behind the camera, but long enough to reach in front of it.
  Renderer& beam = shape("Beam", "box", {0, -1.5f, -8}, {1, 0, 0, 1});
  // The beam runs from z = -18 to z = 2 and the camera stands at -6, so 8 m of it lie ahead.
  // Culling by the centre alone would drop it.
  beam.transform().setLocalScale({4, 1, 20});
  // A sphere far away, drawn with the coarse mesh: still round and in its place.
  Renderer& far = shape("Far", "sphere", {0, 0, 200}, {0, 1, 0, 1});
  far.transform().setLocalScale({30, 30, 30});
  f.start();
  session->frame(kFrame);
  EXPECT_EQ(session->renderer().stats().objectsCulled, 0u);
  // The beam's top is 1 m below the camera. 140 pixels under the middle, the line of sight meets
  // it about 4.6 m ahead, well before its far end at 8 m.
  EXPECT_TRUE(red(at(640, 500)));  // its top, a few metres ahead, below the middle of the view
  beam.gameObject().setActive(false);
  session->frame(kFrame);
  const Rgb c = at(640, 360);
  EXPECT_GT(c.g, 100);
  EXPECT_LT(c.r, 100);
  // Row 250 is 110 pixels above the middle, while the sphere reaches up only about 47, so a sphere
  // drawn too large would fail here.
  EXPECT_TRUE(sky(at(640, 250)));  // 30 m across at 206 m: about 94 pixels tall
}

// Three separate switches hide the box in turn: its own, its parent's and the component's. Each is
// restored before the next is tried, so a failure points at one of them. A new frame follows each
// change because at() reads the picture last drawn.
TEST_F(RendererTest, OnlyObjectsActiveInTheHierarchyWithEnabledRenderersAreDrawn) {
  camera("cam", {0, 0, -6});
  GameObject& group = f.object("Group");
  Renderer& box = shape("Box", "box", {0, 0, 0}, {1, 0, 0, 1}, &group);
  f.start();
  session->frame(kFrame);
  ASSERT_TRUE(red(at(640, 360)));

  box.gameObject().setActive(false);
  session->frame(kFrame);
  EXPECT_TRUE(sky(at(640, 360)));
  // The box is skipped, not merely painted over.
  EXPECT_EQ(session->renderer().stats().objectsDrawn, 0u);

  box.gameObject().setActive(true);
  group.setActive(false);  // the parent switched off hides the child
  session->frame(kFrame);
  EXPECT_TRUE(sky(at(640, 360)));

  group.setActive(true);
  box.setEnabled(false);
  session->frame(kFrame);
  EXPECT_TRUE(sky(at(640, 360)));

  box.setEnabled(true);
  session->frame(kFrame);
  EXPECT_TRUE(red(at(640, 360)));
}

// Both boxes are black in their main colour, so the green and blue seen here can come only from
// emission.
TEST_F(RendererTest, EmissionColourAndMaterialCopiesAreShown) {
  camera("cam", {0, 0, -6});
  Renderer& a = shape("A", "box", {-2, 0, 0}, {0, 0, 0, 1});
  Renderer& b = shape("B", "box", {2, 0, 0}, {0, 0, 0, 1});
  b.material = a.material;  // shared, as scene files share named materials
  // Set through `a` after the sharing, so `b` turns green only if both really hold one material.
  a.material->setColor("_EmissionColor", {0, 1, 0, 1});
  f.start();
  session->frame(kFrame);
  // The boxes' near faces span 1 to 3 m from the middle at a distance of 5 m, roughly 129 to 387
  // pixels, so 170 falls well inside both.
  const Rgb left = at(640 - 170, 360), right = at(640 + 170, 360);
  EXPECT_GT(left.g, 200);
  EXPECT_GT(right.g, 200);

  // A copy changes one object only.
  b.instanceMaterial().setColor("_EmissionColor", {0, 0, 1, 1});
  session->frame(kFrame);
  EXPECT_GT(at(640 - 170, 360).g, 200);
  const Rgb copy = at(640 + 170, 360);
  EXPECT_GT(copy.b, 200);
  EXPECT_LT(copy.g, 60);
}

TEST_F(RendererTest, EveryShapeDrawsAtItsPlace) {
  struct Case {
    const char* shape;
    Vec3 rotation;  // Euler degrees about x
    Vec3 scale;
  };
  const Vec3 two{2, 2, 2}, mirrored{-2, 2, 2};  // a mirroring scale turns the faces' winding round
  // A plane faces up, so -90 degrees about x turns its top to -z, where the camera is. The
  // mirrored rows would vanish or show their insides if the winding were not allowed for.
  const Case cases[] = {{"box", {}, two},
                        {"sphere", {}, two},
                        {"cylinder", {}, two},
                        {"capsule", {}, two},
                        {"plane", {-90, 0, 0}, two},
                        {"box", {}, mirrored},
                        {"capsule", {}, mirrored},
                        {"plane", {-90, 0, 0}, mirrored}};
  camera("cam", {0, 0, -6});
  f.start();
  // Shapes are added after the start and switched off at the end of each round, so just one is in
  // view at a time. The box, capsule and plane names come up twice, which is why the trace and not
  // the name tells the cases apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + (c.scale.x < 0 ? " mirrored" : ""));
    GameObject& o = f.object(std::string("shape_") + c.shape);
    Renderer& r = o.addComponent<Renderer>();
    r.shape = c.shape;
    r.material->setMainColor({1, 0, 0, 1});
    o.transform().setLocalScale(c.scale);
    o.transform().setLocalRotation(angleAxis(c.rotation.x, kRight));
    session->frame(kFrame);
    EXPECT_TRUE(red(at(640, 360)));
    // 320 pixels above the middle there must still be sky, so a shape blown up over the whole view
    // does not pass.
    EXPECT_TRUE(sky(at(640, 40)));
    o.setActive(false);
  }
}

TEST_F(RendererTest, APlaneIsSeenFromAboveOnly) {
  camera("cam", {0, 0, -6});
  GameObject& o = f.object("Ground");
  Renderer& r = o.addComponent<Renderer>();
  r.shape = "plane";
  r.material->setMainColor({1, 0, 0, 1});
  o.transform().setLocalScale({2, 2, 2});
  o.transform().setLocalRotation(angleAxis(90, kRight));  // its top turned away from the camera
  f.start();
  session->frame(kFrame);
  EXPECT_TRUE(sky(at(640, 360)));
  // The same object turned over now shows, which proves that the empty view before came from the
  // side it turned to the camera and not from a missing plane.
  o.transform().setLocalRotation(angleAxis(-90, kRight));
  session->frame(kFrame);
  EXPECT_TRUE(red(at(640, 360)));
}

TEST(CameraPicker, CameraNamesEndInCamOrCamera) {
  // Case is ignored and only the end of the name counts: "CAM" passes, while "camel" has the word
  // at its start and "Camera2" has a digit after it.
  const std::pair<const char*, bool> cases[] = {{"drivocam", true},
                                                {"thirdpersoncamera", true},
                                                {"GangsterCamera", true},
                                                {"CAM", true},
                                                {"camel", false},
                                                {"Camera2", false},
                                                {"", false},
                                                {"stagecamera", true}};
  for (auto [name, expected] : cases) EXPECT_EQ(CameraPicker::isCameraName(name), expected) << name;
}

// One picker serves the whole test because its choice depends on earlier picks. The scene is
// gathered anew for each pick, so each call sees the switches as they stand then.
TEST(CameraPicker, TheCameraSwitchedOnMostRecentlyWins) {
  ScriptFixture f;
  GameObject& first = f.object("firstcam");
  GameObject& second = f.object("secondcam");
  GameObject& cutscene = f.object("Cutscene");
  GameObject& cutCam = f.object("ShotCamera", &cutscene);
  cutscene.setActive(false);
  f.start();
  CameraPicker picker;
  Gathered gathered(f.engine);
  EXPECT_EQ(picker.pick(gathered(f.scene())).cameraName, "firstcam");  // same frame: hierarchy order

  cutscene.setActive(true);
  // The shot's camera was never switched itself: coming on through its parent counts as being
  // switched on.
  EXPECT_EQ(picker.pick(gathered(f.scene())).cameraName, "ShotCamera");
  // Asked again with nothing changed, the picker must hold its choice and not drop back to
  // hierarchy order.
  EXPECT_EQ(picker.pick(gathered(f.scene())).cameraName, "ShotCamera");

  cutscene.setActive(false);
  // With the latest camera gone, the choice falls to one that is still on.
  EXPECT_EQ(picker.pick(gathered(f.scene())).cameraName, "firstcam");

  second.setActive(false);
  // The result is not needed; the call lets the picker see a frame with this camera off, so that
  // the next pick finds it newly on.
  picker.pick(gathered(f.scene()));
  second.setActive(true);
  EXPECT_EQ(picker.pick(gathered(f.scene())).cameraName, "secondcam");

  first.setActive(false);
  second.setActive(false);
  EXPECT_EQ(picker.pick(gathered(f.scene())).cameraName, "");  // none: a fallback view
  (void)cutCam;
}

// With no camera name in the scene, the picker builds a view from the vehicle. The car stands away
// from the origin so that a view fixed to the origin would fail.
TEST(CameraPicker, WithoutACameraTheViewFollowsTheCarFromBehind) {
  ScriptFixture f;
  VehicleController& car = f.add<VehicleController>("Car");
  car.transform().setPosition({10, 0, 5});
  f.start();
  CameraPicker picker;
  Gathered gathered(f.engine);
  const CameraView view = picker.pick(gathered(f.scene()));
  EXPECT_EQ(view.cameraName, "");
  EXPECT_LT(view.position.z, 5);  // behind a car facing +z
  EXPECT_GT(view.position.y, 0);
  EXPECT_NEAR(view.position.x, 10, 1e-3);
  const Vec3 look = view.rotation * kForward;
  // Above 0.5, the line of sight is within 60 degrees of +z, which leaves the downward tilt free.
  EXPECT_GT(look.z, 0.5f);  // looking at the car
}

// ---- light, shadows, surfaces ----

/// Where a world point lands in the 1280 x 720 frame drawn from `view` (rows from the top).
glm::vec2 pixelOf(const CameraView& view, Vec3 point) {
  // Rebuilds the camera's matrices by hand, so its angle, shape and axes must match what the
  // renderer uses. The field of view is the vertical one.
  const Vec3 forward = view.rotation * kForward, up = view.rotation * kUp;
  const glm::mat4 m = glm::perspectiveLH_NO(glm::radians(view.fovDegrees), 1280.0f / 720.0f, 0.1f, 2000.0f) *
                      glm::lookAtLH(view.position, view.position + forward, up);
  const glm::vec4 clip = m * glm::vec4(point, 1);
  // Maps -1..1 to pixels and turns y over: the middle of the view gives (640, 360), and 0.5 on
  // both axes gives (960, 180). The point must be in front of the camera, as dividing by a w of
  // zero or less gives no usable place.
  return {(clip.x / clip.w * 0.5f + 0.5f) * 1280, (0.5f - clip.y / clip.w * 0.5f) * 720};
}
// From 0 for black to 765 for white.
int brightness(Rgb c) { return c.r + c.g + c.b; }

class LightTest : public RendererTest {
 protected:
  /// A camera high above the origin looking straight down.
  void cameraAbove(float height) {
    GameObject& cam = camera("cam", {0, height, 0});
    // Looking straight down, the usual up vector would be parallel to the view, so +z is given as
    // up. In the picture +z is then at the top and +x to the right.
    cam.transform().setLocalRotation(glm::quatLookAtLH(Vec3{0, -1, 0}, Vec3{0, 0, 1}));
  }
  Renderer& ground() {
    // Lies at y = 0, the height that shadowOf() projects to.
    Renderer& g = shape("Ground", "plane", {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1});
    g.transform().setLocalScale({80, 1, 80});
    return g;
  }
  // Reads the last drawn frame through the view it was drawn from, so a frame must have run first
  // and `p` must fall inside the window.
  Rgb atWorld(Vec3 p) {
    const glm::vec2 px = pixelOf(session->view(), p);
    return at(static_cast<int>(px.x), static_cast<int>(px.y));
  }
  /// Where the sun's shadow of `p` falls on the ground.
  static Vec3 shadowOf(Vec3 p, gfx::TimeOfDay t) {
    // Goes from `p` away from the sun until y is 0, which needs a sun above the horizon. With
    // toSun at (0.6, 0.8, 0), the point (-6, 6, 0) moves 6 / 0.8 = 7.5 along the ray and lands at
    // (-10.5, 0, 0).
    const Vec3 toSun = gfx::daylightFor(t).toSun;
    return p - toSun * (p.y / toSun.y);
  }
};

TEST(TimeOfDay, EachLevelIsPlayedAtTheTimeItsOpeningLineTells) {
  // The line typed out as each level opens ("That afternoon, on the way to...") names its time.
  const std::pair<const char*, gfx::TimeOfDay> words[] = {
      {"dawn", gfx::TimeOfDay::Dawn},     {"morning", gfx::TimeOfDay::Morning},
      {"midday", gfx::TimeOfDay::Midday}, {"afternoon", gfx::TimeOfDay::Afternoon},
      {"evening", gfx::TimeOfDay::Dusk},  {"idnight", gfx::TimeOfDay::Night},
      {"night", gfx::TimeOfDay::Night}};
  // Captures what stands between a quote and three dots before the closing quote; the first such
  // text in the file is taken.
  const std::regex line("\"([^\"]*)\\.\\.\\.\"");
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::ifstream in(std::string(CITYRUN_SCENE_DIR) + "/gamplay/story/level" + std::to_string(level) +
                     ".json");
    ASSERT_TRUE(in.good());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, line));
    std::optional<gfx::TimeOfDay> told;
    for (auto [word, time] : words)
      if (!told && m[1].str().find(word) != std::string::npos) told = time;
    ASSERT_TRUE(told) << m[1].str();
    // The files count from 1 and the function from 0, so level10.json is checked against index 9,
    // and index 10 is already out of range.
    EXPECT_EQ(gfx::timeOfDayForLevel(level - 1), *told) << m[1].str();
  }
  // Menus and anything out of range: day.
  for (int n : {-1, 10, 1000}) EXPECT_EQ(gfx::timeOfDayForLevel(n), gfx::TimeOfDay::Midday) << n;
  // The command line's names round trip; other words are no time.
  for (auto t : {gfx::TimeOfDay::Dawn, gfx::TimeOfDay::Morning, gfx::TimeOfDay::Midday,
                 gfx::TimeOfDay::Afternoon, gfx::TimeOfDay::Dusk, gfx::TimeOfDay::Night})
    EXPECT_EQ(gfx::timeOfDayNamed(gfx::timeOfDayName(t)), t);
  // Names must match exactly: a capital letter or a trailing space is refused.
  for (const char* bad : {"", "Night", "noon", "dusk "}) EXPECT_FALSE(gfx::timeOfDayNamed(bad)) << bad;
  // Night lights the lamps; the sun is above the horizon at every time.
  EXPECT_EQ(gfx::daylightFor(gfx::TimeOfDay::Night).night, 1.0f);
  EXPECT_EQ(gfx::daylightFor(gfx::TimeOfDay::Midday).night, 0.0f);
}

TEST_F(LightTest, ABoxShadowsTheGroundAndAFlatStripDoesNot) {
  cameraAbove(30);
  ground();
  // Box and strip hang at the same height on opposite sides, so their shadows would fall on
  // separate ground and can be told apart.
  const Vec3 boxAt{-6, 6, 0}, stripAt{6, 6, 0};
  shape("Box", "box", boxAt, {0.8f, 0.8f, 0.8f, 1});
  Renderer& strip = shape("Strip", "box", stripAt, {0.8f, 0.8f, 0.8f, 1});
  strip.transform().setLocalScale({2, 0.2f, 2});  // a kerb's height: receives shadows, casts none
  f.start();
  session->renderer().setTimeOfDay(gfx::TimeOfDay::Midday);
  session->frame(kFrame);
  const Vec3 shade = shadowOf(boxAt, gfx::TimeOfDay::Midday);
  const Vec3 beside = shade + Vec3{0, 0, -4};  // the same ground, in the sun
  const Rgb dark = atWorld(shade), lit = atWorld(beside);
  // Whole-number form of "darker than 70 percent": if the lit ground adds up to 600, the shadow
  // must stay under 420.
  EXPECT_LT(brightness(dark) * 10, brightness(lit) * 7) << "shadowed " << dark.r << " lit " << lit.r;
  const Rgb underStrip = atWorld(shadowOf(stripAt, gfx::TimeOfDay::Midday));
  // Within 12 of 765, the ground where the strip's shadow would fall counts as fully lit.
  EXPECT_NEAR(brightness(underStrip), brightness(lit), 12);
  EXPECT_GE(session->renderer().stats().shadowCasters, 1u);
  EXPECT_GT(session->renderer().stats().shadowSize, 0);
}

TEST_F(LightTest, AtNightWindowsGlowAndByDayTheyDoNot) {
  camera("cam", {0, 6, -22});
  Renderer& facade = shape("Facade", "box", {0, 6, 0}, {0.5f, 0.5f, 0.5f, 1});
  facade.transform().setLocalScale({12, 12, 12});
  facade.surface = "plaster";
  f.start();
  const auto warmPixels = [&] {
    const std::vector<uint8_t> px = session->pixels();
    size_t n = 0;
    // A warm pixel is fairly bright in red and has over 60 more red than blue. The facade's own
    // colour is a neutral grey, so daylight on it should give none.
    for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 120 && px[i] - px[i + 2] > 60;
    return n;
  };
  session->renderer().setTimeOfDay(gfx::TimeOfDay::Night);
  session->frame(kFrame);
  // Eight lit windows of 80 x 60 would be 38400 pixels, so the limit leaves wide room for the
  // pattern of lit rooms to change.
  EXPECT_GT(warmPixels(), 3000u);  // about half of sixteen windows of some 80 x 60 pixels
  EXPECT_EQ(session->renderer().stats().timeOfDay, gfx::TimeOfDay::Night);
  session->renderer().setTimeOfDay(gfx::TimeOfDay::Midday);
  session->frame(kFrame);
  EXPECT_EQ(warmPixels(), 0u);
  // The facade's pattern shows: along a floor, wall and windows take turns.
  int lo = 255, hi = 0;
  const std::vector<uint8_t> px = session->pixels();
  // Samples the green channel at 40 places along row 300. The facade is roughly 484 pixels wide
  // around the middle, so columns 500 to 773 stay on it.
  for (int x = 500; x < 780; x += 7) {
    const int b = px[(300u * 1280u + static_cast<size_t>(x)) * 4 + 1];
    lo = std::min(lo, b);
    hi = std::max(hi, b);
  }
  EXPECT_GT(hi - lo, 25);
}

TEST_F(RendererTest, AModelBehindTheCameraIsCulledPartByPart) {
  camera("cam", {0, 1, -10});
  Renderer& hero = shape("Hero", "capsule", {0, 0, -20}, {1, 1, 1, 1});
  hero.model = "person:hero";
  hero.transform().setLocalScale({1, 1, 1});
  f.start();
  session->frame(kFrame);
  // A copy, because the next frame counts afresh and these numbers are compared with it.
  const SceneRenderer::Stats behind = session->renderer().stats();
  EXPECT_EQ(behind.objectsDrawn, 0u);
  EXPECT_GE(behind.objectsCulled, 1u);
  hero.transform().setLocalPosition({0, 0, 0});  // in front: every part drawn
  session->frame(kFrame);
  // The number of parts is not written down here: as many must be drawn in front as were culled
  // behind, so the model can gain or lose parts without touching this test.
  EXPECT_EQ(session->renderer().stats().objectsDrawn, behind.objectsCulled);
  EXPECT_EQ(session->renderer().stats().objectsCulled, 0u);
}

TEST_F(RendererTest, SmallThingsFarAwayAreLeftOutBeforeBigOnes) {
  camera("cam", {0, 1, 0});
  // Distances come from the step's own settings, so the test follows them when they are tuned. It
  // relies on smallDistance + 20 staying inside drawDistance.
  const gfx::QualityStep& q = gfx::AdaptiveQuality::step(0);
  Renderer& small = shape("Bench", "box", {0, 0, q.smallDistance + 20}, {1, 0, 0, 1});
  small.transform().setLocalScale({1, 1, 1});
  Renderer& big = shape("Tower", "box", {0, 0, q.smallDistance + 20}, {1, 0, 0, 1});
  big.transform().setLocalScale({20, 20, 20});
  // As large as the tower, but past the drawing distance, where size no longer helps. With the
  // bench that makes two left out.
  shape("Beyond", "box", {0, 0, q.drawDistance + 50}, {1, 0, 0, 1}).transform().setLocalScale({20, 20, 20});
  f.start();
  // Locked because a software rasteriser starts at the cheapest step, whose distances may differ
  // from the ones used above.
  session->renderer().quality().lock(0);
  session->frame(kFrame);
  EXPECT_EQ(session->renderer().stats().objectsDrawn, 1u);
  EXPECT_EQ(session->renderer().stats().objectsTooFar, 2u);
}

TEST_F(RendererTest, AtTheCheapestStepTheViewIsDrawnSmallerAndStretchedOverTheWindow) {
  camera("cam", {0, 0, -6});
  shape("Box", "box", {2, 0, 0}, {1, 0, 0, 1});
  f.start();
  session->renderer().quality().lock(gfx::AdaptiveQuality::kSteps - 1);
  session->frame(kFrame);
  const float share = gfx::AdaptiveQuality::step(gfx::AdaptiveQuality::kSteps - 1).resolution;
  // If the cheapest step drew at full size, the checks below would prove nothing about stretching.
  ASSERT_LT(share, 1);
  // The width is rounded down; a share of 0.5 would give 640. The places read below stay in window
  // pixels whatever the share.
  EXPECT_EQ(session->renderer().stats().viewWidth, static_cast<int>(1280 * share));
  // The same picture as at full size, in the same place: the box right of the middle, sky above.
  EXPECT_TRUE(red(at(640 + 170, 360)));
  EXPECT_FALSE(red(at(640 - 170, 360)));
  EXPECT_TRUE(sky(at(5, 5)));
  EXPECT_TRUE(sky(at(1274, 5)));
  session->renderer().quality().lock(0);
  session->frame(kFrame);
  EXPECT_EQ(session->renderer().stats().viewWidth, 1280);
}

TEST(AdaptiveQuality, StepsDownWhenSlowAndBackUpOnlyWhenWellInsideTheBudget) {
  gfx::AdaptiveQuality q;
  const double budget = 1.0 / 60;
  // Returns how many of the frames made the quality change step, which lets a test tell one change
  // from several.
  const auto feed = [&q](double seconds, int frames) {
    int changes = 0;
    for (int i = 0; i < frames; ++i) changes += q.addFrame(seconds);
    return changes;
  };
  EXPECT_EQ(q.index(), 0);
  EXPECT_EQ(feed(budget * 1.5, 29), 0);  // not yet a full window
  // The thirtieth slow frame completes the window and moves the quality by exactly one step.
  EXPECT_EQ(feed(budget * 1.5, 1), 1);
  EXPECT_EQ(q.index(), 1);
  // Inside the band between the thresholds nothing moves, however long it lasts.
  EXPECT_EQ(feed(budget * 0.8, 2000), 0);
  EXPECT_EQ(q.index(), 1);
  // Fast frames step it up, but only after a long window of them.
  EXPECT_EQ(feed(budget * 0.5, 119), 0);
  // Together with the 119 frames before, 240 fast frames must bring one step up and no more.
  EXPECT_EQ(feed(budget * 0.5, 121), 1);
  EXPECT_EQ(q.index(), 0);
  EXPECT_EQ(feed(budget * 0.5, 1000), 0);  // already the best
  // One stall (a scene load) among fast frames is not a slow stretch.
  EXPECT_EQ(feed(budget * 0.5, 29), 0);
  // The plain mean of these thirty frames is (29 * 8.3 ms + 3 s) / 30, about 108 ms, far over the
  // budget of 16.7 ms. A rule that only averaged would step down here.
  EXPECT_EQ(feed(3.0, 1), 0);
  // Very slow frames stop at the cheapest step; each step is cheaper than the one before.
  feed(1.0, 10000);
  EXPECT_EQ(q.index(), gfx::AdaptiveQuality::kSteps - 1);
  // No setting may grow from one step to the next, and at least one must shrink, or stepping down
  // would cost a change and save nothing.
  for (int k = 1; k < gfx::AdaptiveQuality::kSteps; ++k) {
    const gfx::QualityStep &a = gfx::AdaptiveQuality::step(k - 1), &b = gfx::AdaptiveQuality::step(k);
    EXPECT_LE(b.shadowSize, a.shadowSize);
    EXPECT_LE(b.drawDistance, a.drawDistance);
    EXPECT_LE(b.resolution, a.resolution);
    EXPECT_TRUE(b.shadowSize < a.shadowSize || b.drawDistance < a.drawDistance || b.resolution < a.resolution)
        << k;
  }
  // Locked, it holds whatever the frames take.
  q.lock(2);
  // Counts cannot be negative, so a sum of 0 means that neither the fast nor the slow run changed
  // anything.
  EXPECT_EQ(feed(budget * 0.1, 1000) + feed(1.0, 1000), 0);
  EXPECT_EQ(q.index(), 2);
  // A lock of -1 releases it; thirty slow frames then make a single step, as they do from a fresh
  // start.
  q.lock(-1);
  EXPECT_EQ(feed(1.0, 30), 1);
}

TEST(AdaptiveQuality, StartedAtTheCheapestStepItClimbsOneStepPerLongWindowOfFastFrames) {
  gfx::AdaptiveQuality q;
  const double budget = 1.0 / 60;
  const int cheapest = gfx::AdaptiveQuality::kSteps - 1;
  // Unlike lock(), this only sets where the quality begins: frames go on moving it afterwards.
  q.startAt(cheapest);
  EXPECT_EQ(q.index(), cheapest);
  for (int i = 0; i < 1000; ++i) q.addFrame(budget * 1.5);  // slow: it stays
  EXPECT_EQ(q.index(), cheapest);
  for (int i = 0; i < 2000; ++i) q.addFrame(budget * 0.8);  // inside the band: it stays
  EXPECT_EQ(q.index(), cheapest);
  const auto fast = [&q, budget](int frames) {
    int changes = 0;
    for (int i = 0; i < frames; ++i) changes += q.addFrame(budget * 0.5);
    return changes;
  };
  EXPECT_EQ(fast(119), 0);  // a long window's worth, not yet all of it fast
  EXPECT_EQ(fast(121), 1);
  EXPECT_EQ(q.index(), cheapest - 1);
  // Out of range starts are clamped; a locked quality ignores a start.
  q.startAt(99);
  // 99 ends at the last step instead of reading past the table.
  EXPECT_EQ(q.index(), cheapest);
  q.lock(1);
  q.startAt(cheapest);
  EXPECT_EQ(q.index(), 1);
}

TEST_F(RendererTest, OnASoftwareRasteriserTheQualityStartsAtTheCheapestStep) {
  // Used only in the skip message, and guarded there because glGetString may return null.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!gfx::isSoftwareRenderer()) GTEST_SKIP() << "not a software rasteriser: " << (name ? name : "");
  EXPECT_EQ(session->renderer().quality().index(), gfx::AdaptiveQuality::kSteps - 1);
  // Not locked, so a fast enough machine can still climb from there.
  EXPECT_FALSE(session->renderer().quality().locked());
  EXPECT_FALSE(gfx::AdaptiveQuality::step(gfx::AdaptiveQuality::kSteps - 1).softShadows);
  EXPECT_TRUE(gfx::AdaptiveQuality::step(0).softShadows);
}

TEST(Surfaces, TexturesAreTheSameEveryRunAndOnlyFacadesHaveWindows) {
  for (int k = 0; k < gfx::kSurfaceLayers; ++k) {
    const auto s = static_cast<look::Surface>(k);
    SCOPED_TRACE(k);
    // Generated twice from the same arguments; any hidden random state would make the two differ.
    const std::vector<uint8_t> a = gfx::surfaceTexels(s, 64), b = gfx::surfaceTexels(s, 64);
    ASSERT_EQ(a.size(), 64u * 64u * 4u);
    EXPECT_EQ(a, b);
    size_t window = 0, lit = 0, litOutside = 0;
    int lo = 255, hi = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
      // Red carries the tone of the pattern, green marks windows and blue marks lit rooms; above
      // 127 counts as marked.
      window += a[i + 1] > 127;
      lit += a[i + 2] > 127;
      litOutside += a[i + 2] > 127 && a[i + 1] <= 127;
      lo = std::min<int>(lo, a[i]);
      hi = std::max<int>(hi, a[i]);
    }
    EXPECT_EQ(litOutside, 0u);  // lit only where there is a window
    if (gfx::hasWindows(s)) {
      // Of 64 * 64 = 4096 texels, more than 512 and fewer than 3276 must be window.
      EXPECT_GT(window, a.size() / 4 / 8);  // an eighth to four fifths of a facade is glass
      EXPECT_LT(window, a.size() / 4 * 4 / 5);
      EXPECT_GT(lit, 0u);
      EXPECT_LT(lit, window);                          // some rooms are dark
      EXPECT_FLOAT_EQ(gfx::surfaceTileMetres(s), 12);  // four floors of 3 m
    } else {
      EXPECT_EQ(window, 0u);
    }
    // These two surfaces are allowed to be flat.
    if (s != look::Surface::Plain && s != look::Surface::Lamp) {
      EXPECT_GT(hi - lo, 10);  // a pattern, not flat
    }
  }
}

TEST(ShaderLog, TheFirstErrorIsNamedWithItsShaderAndLine) {
  struct Case {
    const char* log;
    const char* expected;
  };
  // The line number is found in several layouts: "0:12(5)", "0(44)" and "ERROR: 0:9:". A warning
  // ahead of the error is passed over, a log without a number is quoted whole, and an empty one
  // still gives a message.
  const Case cases[] = {
      {"0:12(5): error: syntax error, unexpected '}'\n",
       "shader sky.frag line 12: error: syntax error, unexpected '}'"},
      {"0:3(1): warning: unused\n0:7(2): error: `x' undeclared\n",
       "shader sky.frag line 7: error: `x' undeclared"},
      {"0(44) : error C0000: syntax error", "shader sky.frag line 44: error C0000: syntax error"},
      {"ERROR: 0:9: 'foo' : undeclared identifier", "shader sky.frag line 9: 'foo' : undeclared identifier"},
      {"out of memory", "shader sky.frag: out of memory"},
      {"", "shader sky.frag: did not compile"}};
  for (const Case& c : cases) EXPECT_EQ(gfx::describeShaderLog("sky.frag", c.log), c.expected) << c.log;
  // Entries are split at commas or spaces and compared whole, so a longer name that starts the
  // same way does not match.
  const std::pair<const char*, bool> missing[] = {{"GL_ARB_depth_clamp", true},
                                                  {"GL_X,GL_ARB_depth_clamp", true},
                                                  {"GL_X GL_ARB_depth_clamp GL_Y", true},
                                                  {"GL_ARB_depth_clamp_more", false},
                                                  {"", false}};
  for (auto [list, listed] : missing)
    EXPECT_EQ(gfx::listedAsMissing(list, "GL_ARB_depth_clamp"), listed) << list;
}

/// A window opened with the environment or the shaders changed first.
class ChangedContextTest : public LightTest {
 protected:
  // Left empty so that no window opens by itself: a test makes its change first and then calls
  // open().
  void SetUp() override {}
  void open() {
    // Emptied first, so that the counts in these tests cover only what opening the window and
    // later frames write.
    f.engine.log().clear();
    WindowFixture::SetUp();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    // The environment and the replaced shader belong to the whole process, so both are put back
    // here or later tests would open their windows with them.
    unsetenv("CITYRUN_GL_MISSING");
    SceneRenderer::replaceShaderForTesting("scene.frag", std::nullopt);
  }
};

TEST_F(ChangedContextTest, WithoutDepthClampShadowsTakeTheSimplerPathWithOneLogLine) {
  // Has to come before open(), which is when the first count below already expects the message.
  setenv("CITYRUN_GL_MISSING", "GL_ARB_depth_clamp", 1);
  open();
  EXPECT_EQ(f.engine.log().count(LogLevel::Info, "GL_ARB_depth_clamp"), 1u);
  cameraAbove(30);
  ground();
  const Vec3 boxAt{0, 6, 0};
  shape("Box", "box", boxAt, {0.8f, 0.8f, 0.8f, 1});
  f.start();
  session->renderer().setTimeOfDay(gfx::TimeOfDay::Midday);
  // Three frames, so that a message written in each frame would push the second count above 1.
  for (int i = 0; i < 3; ++i) session->frame(kFrame);
  const Vec3 shade = shadowOf(boxAt, gfx::TimeOfDay::Midday);
  // The simpler path must still darken the ground to under 70 percent of the sunlit ground beside
  // it.
  EXPECT_LT(brightness(atWorld(shade)) * 10, brightness(atWorld(shade + Vec3{0, 0, -4})) * 7);
  EXPECT_EQ(f.engine.log().count(LogLevel::Info, "GL_ARB_depth_clamp"), 1u);  // once, not per frame
}

TEST_F(ChangedContextTest, ABrokenShaderIsNamedWithItsLineAndTheInterfaceStillShows) {
  // The semicolon is missing in the third line of the text, which is the line number the log entry
  // must name.
  SceneRenderer::replaceShaderForTesting(
      "scene.frag", "#version 330 core\nout vec4 outColor;\nvoid main() { outColor = vec4(1.0) }\n");
  open();
  EXPECT_FALSE(session->renderer().ok());
  EXPECT_EQ(f.engine.log().count(LogLevel::Error, "shader scene.frag line 3"), 1u)
      << session->renderer().error();
  camera("cam", {0, 0, -6});
  shape("Box", "box", {0, 0, 0}, {1, 0, 0, 1});
  GameObject& card = f.object("Card");
  // The point read below, (250, 200), is the middle of this card if the last two numbers are its
  // width and height.
  card.addComponent<UIElement>().rect = {100, 100, 300, 200};
  card.addComponent<Image>().color = {0, 1, 0, 1};
  f.start();
  // The frame must run through although the 3-D renderer reported failure; only its part of the
  // picture is left out.
  session->frame(kFrame);
  const Rgb shown = at(250, 200);
  EXPECT_GT(shown.g, 230);
  EXPECT_LT(shown.r, 30);
  EXPECT_FALSE(red(at(640, 360)));  // no 3-D view
}

}  // namespace
}  // namespace cr::testing
