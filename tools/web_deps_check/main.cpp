// Links one call of each third-party library of the web build, to show the prefix is complete.
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <btBulletDynamicsCommon.h>
#include <imgui.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>

// The sysroot's include/SDL holds SDL 1 headers, which win over SDL2 when its folder is not first.
static_assert(SDL_MAJOR_VERSION == 2, "SDL.h came from the Emscripten sysroot, not from SDL2");

int main() {
  // SDL_Init(VIDEO) needs a browser page; under node only the timer is there.
  const bool sdl = SDL_Init(SDL_INIT_TIMER) == 0;

  // A ball dropped for one second falls about g/2 = 4.9 m.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  btSphereShape sphere(0.5f);
  btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 10, 0)));
  btRigidBody ball(btRigidBody::btRigidBodyConstructionInfo(1.0f, &motion, &sphere, btVector3(1, 1, 1)));
  world.addRigidBody(&ball);
  for (int i = 0; i < 60; ++i) world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
  const float fallen = 10.0f - ball.getWorldTransform().getOrigin().getY();
  world.removeRigidBody(&ball);

  const nlohmann::json doc = nlohmann::json::parse(R"({"fallen": 0})");
  const float length = glm::length(glm::vec3(3.0f, 4.0f, 0.0f));

  ImGui::CreateContext();
  const char* imgui = ImGui::GetVersion();
  ImGui::DestroyContext();

  // Both backends need a window and a GL context; taking their address links them in.
  const bool backends = &ImGui_ImplSDL2_InitForOpenGL != nullptr && &ImGui_ImplOpenGL3_Init != nullptr;

  unsigned char pixel[3] = {255, 128, 0};
  int png_size = 0;
  unsigned char* png = stbi_write_png_to_mem(pixel, 3, 1, 1, 3, &png_size);
  STBIW_FREE(png);

  std::printf("SDL %s, Bullet %d: fell %.2f m, JSON %s, glm %.1f, ImGui %s%s, PNG %d bytes\n",
              sdl ? "initialised" : SDL_GetError(), btGetVersion(), fallen, doc.dump().c_str(), length, imgui,
              backends ? " with SDL2 and OpenGL3 backends" : "", png_size);
  SDL_Quit();
  return 0;
}
