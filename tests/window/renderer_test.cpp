// The 3-D view: what is drawn, from which camera, in which colours.

#include "app/window/renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/packages.h"
#include "platform/render.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

class RendererTest : public WindowFixture {
 protected:
  GameObject& camera(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
    GameObject& cam = f.object(name, parent);
    cam.transform().setLocalPosition(position);
    return cam;
  }
  Renderer& shape(const std::string& name, const std::string& kind, Vec3 position, Color main,
                  GameObject* parent = nullptr) {
    Renderer& r = f.add<Renderer>(name, parent);
    r.shape = kind;
    r.material->setMainColor(main);
    r.transform().setLocalPosition(position);
    r.transform().setLocalScale({2, 2, 2});
    return r;
  }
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
      const size_t i = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
      const Rgb c{px[i], px[i + 1], px[i + 2]};
      if (red(c)) {
        sumX += x;
        ++count;
      }
      green += c.g > 200 && c.r < 80 && c.b < 80;
    }
  ASSERT_GT(count, 0);
  EXPECT_GT(sumX / count, 740);  // a box to the camera's right shows right of the middle
  EXPECT_EQ(green, 0);
  EXPECT_EQ(session->renderer().stats().objectsCulled, 1u);  // skipped before drawing
}

TEST_F(RendererTest, CullingKeepsWhatReachesIntoTheViewAndFarShapesStillShow) {
  camera("cam", {0, 0, -6});
  // Centred behind the camera, but long enough to reach in front of it.
  Renderer& beam = shape("Beam", "box", {0, -1.5f, -8}, {1, 0, 0, 1});
  beam.transform().setLocalScale({4, 1, 20});
  // A sphere far away, drawn with the coarse mesh: still round and in its place.
  Renderer& far = shape("Far", "sphere", {0, 0, 200}, {0, 1, 0, 1});
  far.transform().setLocalScale({30, 30, 30});
  f.start();
  session->frame(kFrame);
  EXPECT_EQ(session->renderer().stats().objectsCulled, 0u);
  EXPECT_TRUE(red(at(640, 500)));  // its top, a few metres ahead, below the middle of the view
  beam.gameObject().setActive(false);
  session->frame(kFrame);
  const Rgb c = at(640, 360);
  EXPECT_GT(c.g, 100);
  EXPECT_LT(c.r, 100);
  EXPECT_TRUE(sky(at(640, 250)));  // 30 m across at 206 m: about 94 pixels tall
}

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

TEST_F(RendererTest, EmissionColourAndMaterialCopiesAreShown) {
  camera("cam", {0, 0, -6});
  Renderer& a = shape("A", "box", {-2, 0, 0}, {0, 0, 0, 1});
  Renderer& b = shape("B", "box", {2, 0, 0}, {0, 0, 0, 1});
  b.material = a.material;  // shared, as scene files share named materials
  a.material->setColor("_EmissionColor", {0, 1, 0, 1});
  f.start();
  session->frame(kFrame);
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
  o.transform().setLocalRotation(angleAxis(-90, kRight));
  session->frame(kFrame);
  EXPECT_TRUE(red(at(640, 360)));
}

TEST(CameraPicker, CameraNamesEndInCamOrCamera) {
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

TEST(CameraPicker, TheCameraSwitchedOnMostRecentlyWins) {
  ScriptFixture f;
  GameObject& first = f.object("firstcam");
  GameObject& second = f.object("secondcam");
  GameObject& cutscene = f.object("Cutscene");
  GameObject& cutCam = f.object("ShotCamera", &cutscene);
  cutscene.setActive(false);
  f.start();
  CameraPicker picker;
  EXPECT_EQ(picker.pick(f.scene()).cameraName, "firstcam");  // same frame: hierarchy order

  cutscene.setActive(true);
  EXPECT_EQ(picker.pick(f.scene()).cameraName, "ShotCamera");
  EXPECT_EQ(picker.pick(f.scene()).cameraName, "ShotCamera");

  cutscene.setActive(false);
  EXPECT_EQ(picker.pick(f.scene()).cameraName, "firstcam");

  second.setActive(false);
  picker.pick(f.scene());
  second.setActive(true);
  EXPECT_EQ(picker.pick(f.scene()).cameraName, "secondcam");

  first.setActive(false);
  second.setActive(false);
  EXPECT_EQ(picker.pick(f.scene()).cameraName, "");  // none: a fallback view
  (void)cutCam;
}

TEST(CameraPicker, WithoutACameraTheViewFollowsTheCarFromBehind) {
  ScriptFixture f;
  VehicleController& car = f.add<VehicleController>("Car");
  car.transform().setPosition({10, 0, 5});
  f.start();
  CameraPicker picker;
  const CameraView view = picker.pick(f.scene());
  EXPECT_EQ(view.cameraName, "");
  EXPECT_LT(view.position.z, 5);  // behind a car facing +z
  EXPECT_GT(view.position.y, 0);
  EXPECT_NEAR(view.position.x, 10, 1e-3);
  const Vec3 look = view.rotation * kForward;
  EXPECT_GT(look.z, 0.5f);  // looking at the car
}

}  // namespace
}  // namespace cr::testing
