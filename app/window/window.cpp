// SDL window, OpenGL context, offscreen image and the frame of the window front end.

#include "app/window/window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>

#include "app/lib/replay.h"
#include "app/window/adverts.h"
#include "app/window/audio.h"
#include "app/window/camera_picker.h"
#include "app/window/gfx/gl.h"
#include "app/window/hud.h"
#include "app/window/input.h"
#include "app/window/renderer.h"
#include "app/window/ui.h"
#include "engine/engine.h"
#include "platform/log.h"
#ifdef __EMSCRIPTEN__
#include "app/web/page.h"
#include "app/window/gfx/render_scale.h"
#endif

namespace cr {
namespace {

constexpr const char* kSessionKey = "cr.window.session";
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// Where the window opens: centred on the first display's usable area with its top-left corner on it,
/// and for the player's window shrunk to fit (one log line when it had to be).
DisplayRect placeOnDisplay(Log& log, const WindowOptions& o) {
  const WindowSize wanted{std::max(1, o.width), std::max(1, o.height)};
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), wanted.width,
            wanted.height};
  const DisplayRect area{usable.x, usable.y, usable.w, usable.h};
  if (!o.fitToDisplay) {
    DisplayRect r{area.x + std::max(0, (area.width - wanted.width) / 2),
                  area.y + std::max(0, (area.height - wanted.height) / 2), wanted.width, wanted.height};
    return r;
  }
  const DisplayRect r = placeWindow(wanted, area, WindowOptions::kDisplayMargin);
  if (r.width != wanted.width || r.height != wanted.height)
    log.info("window: " + std::to_string(wanted.width) + "x" + std::to_string(wanted.height) +
             " does not fit the display's " + std::to_string(area.width) + "x" + std::to_string(area.height) +
             "; opened at " + std::to_string(r.width) + "x" + std::to_string(r.height));
  return r;
}

}  // namespace

struct WindowSession::Platform {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool ownsVideo = false;
  ImGuiContext* imgui = nullptr;
  bool imguiSdl = false, imguiGl = false;
  theme::Fonts fonts;  // the interface's typeface at the theme's ladder of sizes
  GLuint framebuffer = 0, color = 0, depth = 0;
  int targetWidth = 0, targetHeight = 0;
  VoiceCollector voices;
  std::unique_ptr<AudioOutput> audio;
  std::map<SDL_FingerID, Finger> fingers;  // on a touch screen now, in drawable pixels

  ~Platform() {
    audio.reset();
    if (context) SDL_GL_MakeCurrent(window, context);
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (imgui) ImGui::DestroyContext(imgui);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
};

WindowSession::WindowSession(Engine& engine, const WindowOptions& options)
    : engine_(engine),
      options_(options),
      platform_(std::make_unique<Platform>()),
      cameras_(std::make_unique<CameraPicker>()) {
  Platform& p = *platform_;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error_ = std::string("no video: ") + SDL_GetError();
    return;
  }
  p.ownsVideo = true;
#ifdef __EMSCRIPTEN__
  // WebGL 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#ifdef __EMSCRIPTEN__
  // The drawing buffer is not the CSS size times the device's pixel ratio but times a render scale
  // (handleEvents): SDL keeps the canvas at its CSS size and the window at CSS pixels.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
#else
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const DisplayRect place = placeOnDisplay(engine.log(), options);
  p.window = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
  if (!p.window) {
    error_ = std::string("no window: ") + SDL_GetError();
    return;
  }
  p.context = SDL_GL_CreateContext(p.window);
  if (!p.context) {
    error_ = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return;
  }
  SDL_GL_MakeCurrent(p.window, p.context);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  SDL_SetWindowData(p.window, kSessionKey, this);

  p.imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the interface is stored between runs
  io.LogFilename = nullptr;
  p.fonts.build(*io.Fonts, kFontPath);
  io.FontDefault = p.fonts.forPixels(48);  // ImGui's own widgets and the advert overlay scale this one
  p.imguiSdl = ImGui_ImplSDL2_InitForOpenGL(p.window, p.context);
  p.imguiGl = ImGui_ImplOpenGL3_Init(gfx::kInterfaceGlslVersion);
  if (!p.imguiSdl || !p.imguiGl) {
    error_ = "the interface could not start";
    return;
  }
  ImGui::StyleColorsDark();
  ImGui::GetStyle().FrameRounding = 6;

  // A renderer whose shaders did not build has logged why; the interface is still drawn over its clear.
  renderer_ = std::make_unique<SceneRenderer>(&engine.log());
  if (!options.timeOfDay.empty()) renderer_->setTimeOfDay(gfx::timeOfDayNamed(options.timeOfDay));
  if (options.quality) renderer_->quality().lock(*options.quality);
  ui_ = std::make_unique<UiLayer>(engine.log(), &p.fonts);
  hud_ = std::make_unique<Hud>(&p.fonts);
  const bool autoClose = engine.adSimulator().autoClose();
  adverts_ = std::make_unique<AdvertOverlay>(engine.adSimulator());
  if (options.showOnly) engine.adSimulator().setAutoClose(autoClose);  // as the replay set it up
  input_ = std::make_unique<InputRouter>();
  mixer_ = std::make_unique<Mixer>();
  gather_ = std::make_unique<FrameGather>(engine);
  if (options.sound) {
    p.audio = std::make_unique<AudioOutput>(*mixer_);
    if (!p.audio->open()) engine.log().info("no sound: " + p.audio->error());
  }
  if (options.recorder) {
    options.recorder->watch(engine);
    input_->setRecorder(options.recorder);
    ui_->recordAction = [recorder = options.recorder](replay::Event e) { recorder->add(std::move(e)); };
  }
  if (!options.showOnly)
    engine.setBeforePhysics([this] {
      if (!engine_.current()) return;
      refreshControl();
      // An advert on screen holds the controls, and so does level 10's instruction panel: the car
      // moves once its button has set the police car off.
      input_->apply(view_, engine_, view(), adverts_->showing() || view_.panel == Panel::Instructions);
    });
  else
    injected_ = Pointer{-1, -1, false};  // the interface sees no pointer
  if (options.advertPacing) engine.adSimulator().setPacing(options.advertPacing);
  SDL_GL_GetDrawableSize(p.window, &width_, &height_);
  // The windowed size is the one asked for, also when the window opens full screen.
  windowed_ = opened_ = WindowSize{place.width, place.height};
  ok_ = true;
#ifdef __EMSCRIPTEN__
  // What the preferences' start-up changed (a damaged file moved aside) reaches the browser's storage.
  web::persist();
#endif
}

bool WindowSession::fullscreen() const {
  return platform_ && platform_->window &&
         (SDL_GetWindowFlags(platform_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

WindowSession::~WindowSession() {
  if (!options_.showOnly) engine_.setBeforePhysics({});
  if (platform_ && platform_->context) SDL_GL_MakeCurrent(platform_->window, platform_->context);
  renderer_.reset();  // its GL objects go before the context
  if (platform_ && platform_->window) SDL_SetWindowData(platform_->window, kSessionKey, nullptr);
  if (platform_) platform_->audio.reset();
  platform_.reset();
}

const CameraView& WindowSession::view() const { return view_.render.view; }

bool WindowSession::soundOn() const { return platform_ && platform_->audio && platform_->audio->open(); }

bool WindowSession::resizeTarget() {
  Platform& p = *platform_;
  if (width_ <= 0 || height_ <= 0) return true;
  if (p.framebuffer && p.targetWidth == width_ && p.targetHeight == height_) return true;
  if (!p.framebuffer) {
    glGenFramebuffers(1, &p.framebuffer);
    glGenRenderbuffers(1, &p.color);
    glGenRenderbuffers(1, &p.depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, p.color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, p.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, p.depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error_ = "the offscreen image could not be made";
    return false;
  }
  p.targetWidth = width_;
  p.targetHeight = height_;
  return true;
}

void WindowSession::pushEvent(SDL_Event event) {
  if (!ok_) return;
  const Uint32 id = SDL_GetWindowID(platform_->window);
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      event.key.windowID = id;
      break;
    case SDL_MOUSEMOTION:
      event.motion.windowID = id;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      event.button.windowID = id;
      break;
    default:
      break;
  }
  SDL_PushEvent(&event);
}

void WindowSession::trackPointer(const SDL_Event& event) {
  // Mouse events are in window coordinates; the interface is laid out in drawable pixels.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(platform_->window, &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      pointerX_ = static_cast<float>(event.motion.x) * sx;
      pointerY_ = static_cast<float>(event.motion.y) * sy;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointerX_ = static_cast<float>(event.button.x) * sx;
      pointerY_ = static_cast<float>(event.button.y) * sy;
      if (event.button.button == SDL_BUTTON_LEFT) {
        pointerHeld_ = event.type == SDL_MOUSEBUTTONDOWN;
        if (pointerHeld_) pointerPressed_ = true;
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION: {
      // Finger positions are fractions of the window.
      const float x = event.tfinger.x * static_cast<float>(width_),
                  y = event.tfinger.y * static_cast<float>(height_);
      auto [it, added] = platform_->fingers.try_emplace(event.tfinger.fingerId, Finger{x, y, x, y});
      if (!added) {
        it->second.x = x;
        it->second.y = y;
      }
      break;
    }
    case SDL_FINGERUP:
      platform_->fingers.erase(event.tfinger.fingerId);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointerX_ = pointerY_ = -1;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        pointerHeld_ = false;
        platform_->fingers.clear();
      }
      break;
    default:
      break;
  }
}

void WindowSession::trackTurns(const SDL_Event& event) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(platform_->window, &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
  // A press on a control of the last drawn interface is that control's, not a turn of the view.
  const UiLayout& layout = ui_->lastLayout();
  auto onControl = [&](float x, float y) {
    const ScreenRect at{x * sx, y * sy, 0, 0};
    return std::any_of(layout.controls.begin(), layout.controls.end(), [&](const UiLayout::Control& c) {
      return at.x >= c.rect.x && at.x <= c.rect.right() && at.y >= c.rect.y && at.y <= c.rect.bottom();
    });
  };
  input_->turns().track(event, onControl, ww, wh);
}

void WindowSession::handleEvents() {
  Platform& p = *platform_;
  SDL_Event event;
  const bool typing = ImGui::GetIO().WantTextInput;  // an input field has the keyboard
  while (SDL_PollEvent(&event)) {
    if (options_.showOnly) {
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        quit_ = true;
      continue;
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
    input_->trackKeys(event);
    trackPointer(event);
    trackTurns(event);
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
        if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
            event.window.event == SDL_WINDOWEVENT_MAXIMIZED)
          minimised_ = false;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
          const bool full = SDL_GetWindowFlags(p.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(p.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          break;
        }
        if (!typing && !adverts_->showing() && engine_.current()) {
          refreshControl();
          input_->handleEvent(event, view_, engine_);
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        input_->handleEvent(event, view_, engine_);
        break;
      default:
        break;
    }
  }
  const Uint32 flags = SDL_GetWindowFlags(p.window);
  if (flags & SDL_WINDOW_MINIMIZED) minimised_ = true;
  SDL_GL_GetDrawableSize(p.window, &width_, &height_);
#ifdef __EMSCRIPTEN__
  {
    // The canvas's CSS size times the render scale of the quality step (gfx/render_scale.h); the
    // buffer changes only when the tab's size, its pixel ratio or the step does.
    WindowSize css;
    SDL_GetWindowSize(p.window, &css.width, &css.height);
    const WindowSize buffer =
        gfx::drawingBufferSize(css, web::devicePixelRatio(), renderer_->quality().index());
    if (buffer.width > 0 && buffer.height > 0) {
      web::fitCanvas(buffer.width, buffer.height, static_cast<double>(buffer.width) / css.width);
      width_ = buffer.width;
      height_ = buffer.height;
    }
  }
#endif
  if (!minimised_ && !(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP))) {
    WindowSize now;
    SDL_GetWindowSize(p.window, &now.width, &now.height);
    if (now.width > 0 && now.height > 0) windowed_ = now;
  }
}

void WindowSession::collectInterface() {
  ui_->collect(view_);
  // A see-through shade over the whole interface is laid over the 3-D view by the renderer, in the
  // same pass that draws it, instead of being blended over every pixel once more; a renderer whose
  // shaders did not build leaves it to the interface.
  const std::optional<Color>& shade = ui_->shade();
  const bool inView = shade && renderer_->ok() && options_.drawWorld;
  view_.render.shade = inView ? ScreenShade{shade->r, shade->g, shade->b, shade->a} : ScreenShade{};
  ui_->setShadeInView(inView);
}

void WindowSession::refreshControl() {
  Scene* scene = engine_.current();
  if (!scene) return;
  if (view_.scene != scene) {  // the first frame of a window: nothing gathered yet
    view_ = FrameView{};
    view_.scene = scene;
  }
  gather_->gatherControl(*scene, view_);
}

bool WindowSession::frame(double seconds) {
  if (!ok_) return false;
  Platform& p = *platform_;
  SDL_GL_MakeCurrent(p.window, p.context);
  replay::Recorder* recorder = options_.recorder;
  if (recorder) recorder->beginFrame(seconds);
  handleEvents();
  frameSeconds_ = seconds;
  // Keys typed into an input field are not also driving keys.
  if (!options_.showOnly)
    input_->poll(width_ > 0 && pointerX_ >= 0 ? pointerX_ / static_cast<float>(width_) : 0.5f,
                 !ImGui::GetIO().WantTextInput);
  // The player's turn of the view in this frame (none while an advert covers the game).
  CameraTurn turn = input_->takeTurn(seconds);
  if (adverts_->showing()) turn = {};
  // What the player did in the interface last frame, now that this frame's keys are in.
  ui_->applyIntents(engine_.current());
  const bool rewardedUp = engine_.adSimulator().showing() == AdSimulator::Showing::Rewarded;
  if (!options_.showOnly) adverts_->tick(seconds);
  // Watched to its end during the countdown: the simulator closed it and holds the reward.
  if (recorder && rewardedUp && engine_.adSimulator().showing() == AdSimulator::Showing::None)
    recorder->add({.kind = replay::Event::Kind::Earn});
  // Every tenth frame is measured part by part: the fences cost time, and the frames between show
  // what the frame rate is without them.
  sampled_ = options_.timed && frames_++ % 10 == 0;
  renderer_->setTimed(sampled_);
  const auto gameStarted = std::chrono::steady_clock::now();
  engine_.frame(seconds);
  gather_->gather(engine_.current(), view_);
  if (sampled_)
    times_.game += std::chrono::duration<double>(std::chrono::steady_clock::now() - gameStarted).count();
  if (view_.scene) {
    // The view follows on the frame's real length; walls come from the physics world as it stands.
    const float aspect = height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
    view_.render.view =
        cameras_->pick(view_, CameraFrame{seconds, aspect, solidSweepOf(engine_.physics()), turn});
    // Read here, before the 3-D view is drawn (it lays the interface's shade over the view); the
    // reading counts as the interface's time.
    const auto collectStarted = std::chrono::steady_clock::now();
    collectInterface();
    if (sampled_)
      times_.interface +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - collectStarted).count();
  }

#ifdef __EMSCRIPTEN__
  // Every save of the preferences is copied to the browser's storage, as it reaches the disk on the
  // desktop.
  if (const uint64_t saves = engine_.prefs().saves(); saves != savesPersisted_) {
    savesPersisted_ = saves;
    web::persist();
  }
#endif
  if (view_.scene) {
    // Heard from the camera of this frame.
    const CameraView& view = this->view();
    mixer_->update(p.voices.collect(view_, engine_, Listener{view.position, view.rotation, true}, seconds));
  }
  if (engine_.deviceServices().keepScreenAwake()) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
  if (!minimised_) {
    render(true);
  } else {
    input_->setTouchHolds({});  // nothing is drawn, so no on-screen control can be held
  }
  if (recorder) recorder->endFrame();
  return !quit_ && !engine_.deviceServices().quitRequested();
}

void WindowSession::render(bool toWindow) {
  Platform& p = *platform_;
  if (width_ <= 0 || height_ <= 0) return;
  if (!toWindow && !resizeTarget()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, toWindow ? 0 : p.framebuffer);
  Scene* scene = engine_.current();
  const bool timed = sampled_ && toWindow;
  if (scene) {
    if (view_.scene != scene) {  // drawn before any frame ran: gather the scene as it stands
      gather_->gather(scene, view_);
      view_.render.view = cameras_->pick(view_);
      collectInterface();
    }
    if (options_.drawWorld) {
      renderer_->draw(view_.render, width_, height_);
      if (timed) {
        times_.shadows += renderer_->stats().shadowSeconds;
        times_.scene += renderer_->stats().sceneSeconds;
      }
    } else {
      glViewport(0, 0, width_, height_);
      glClearColor(0.32f, 0.36f, 0.40f, 1);  // a plain grey where the city would be
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  } else {
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  const auto interfaceStarted = std::chrono::steady_clock::now();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The interface's clock (its spinner) runs on the frame lengths the engine is given, not the backend's
  // wall clock, so a scripted run draws the same interface every time.
  io.DeltaTime = static_cast<float>(std::max(frameSeconds_, 1e-4));
  // The backend takes the display size from the window; the interface is laid out in drawable pixels.
  io.DisplaySize = ImVec2(static_cast<float>(width_), static_cast<float>(height_));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // The pointer as the window's events left it (or as a test injects it), not SDL's own state.
  for (bool& down : io.MouseDown) down = false;
  if (injected_) {
    io.MousePos = ImVec2(injected_->x, injected_->y);
    io.MouseDown[0] = injected_->down;
  } else {
    io.MousePos = pointerX_ >= 0 ? ImVec2(pointerX_, pointerY_) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = pointerHeld_ || pointerPressed_;
    if (toWindow) pointerPressed_ = false;
  }
  if (!injectedText_.empty()) {
    io.AddInputCharactersUTF8(injectedText_.c_str());
    injectedText_.clear();
  }
  ImGui::NewFrame();
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  if (scene) {
    UiFrame frame{adverts_->bannerStrips(w, h), engine_.vehicles().mobileInputMode, {}};
    for (const auto& [id, finger] : p.fingers) frame.fingers.push_back(finger);
    ui_->draw(w, h, frame);
    input_->setTouchHolds(ui_->holds());
    hud_->draw(view_, view(), w, h, ui_->lastLayout().placement);
  } else {
    input_->setTouchHolds({});
  }
  const bool advertUp = adverts_->showing();
  adverts_->draw(w, h);
  if (toWindow && options_.recorder && advertUp && !adverts_->showing())
    options_.recorder->add({.kind = replay::Event::Kind::Close});
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (timed) {
    glFinish();
    times_.interface +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - interfaceStarted).count();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (toWindow) {
    drawn_ = true;
    SDL_GL_SwapWindow(p.window);
#ifdef __EMSCRIPTEN__
    web::frameDrawn(scene ? scene->name() : std::string());
#endif
    // The time from one shown frame to the next steers the 3-D view's quality.
    const auto now = std::chrono::steady_clock::now();
    if (lastShown_) {
      const double interval = std::chrono::duration<double>(now - *lastShown_).count();
      renderer_->addFrameTime(interval);
      if (timed) {
        times_.total += interval;
        ++times_.frames;
      }
    }
    lastShown_ = now;
  }
}

std::vector<uint8_t> WindowSession::pixels() {
  const Platform& p = *platform_;
  std::vector<uint8_t> out;
  if (!ok_ || !drawn_) return out;
  SDL_GL_MakeCurrent(p.window, p.context);
  // The window's own image is gone after the swap: the same frame is drawn again, offscreen. Nothing
  // advances (no engine frame, no countdown), and what the interface draws as intents again replaces
  // the same intents of the frame's own draw.
  render(false);
  if (!p.framebuffer || p.targetWidth <= 0) return out;
  const int w = p.targetWidth, h = p.targetHeight;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, p.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // OpenGL's rows run bottom to top.
  out.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(h - 1 - y) * row), row,
                out.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  return out;
}

bool WindowSession::saveScreenshot(const std::string& pngPath) {
  const std::vector<uint8_t> image = pixels();
  if (image.empty()) {
    error_ = "no frame has been drawn";
    return false;
  }
  const int w = platform_->targetWidth, h = platform_->targetHeight;
  if (!stbi_write_png(pngPath.c_str(), w, h, 4, image.data(), w * 4)) {
    error_ = "cannot write " + pngPath;
    return false;
  }
  return true;
}

bool saveScreenshot(const std::string& pngPath) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window) return false;
  auto* session = static_cast<WindowSession*>(SDL_GetWindowData(window, kSessionKey));
  return session && session->saveScreenshot(pngPath);
}

RealTimeLoop::RealTimeLoop(WindowSession& session, double maxFrameSeconds)
    : session_(session), maxFrameSeconds_(maxFrameSeconds), last_(SDL_GetPerformanceCounter()) {}

bool RealTimeLoop::step() {
  const Uint64 now = SDL_GetPerformanceCounter();
  double seconds = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
  last_ = now;
  seconds = std::clamp(seconds, 0.0, maxFrameSeconds_);
  return session_.frame(seconds);
}

int runWindow(Engine& engine, const WindowOptions& options, WindowState* leftAs) {
#ifdef __EMSCRIPTEN__
  // The browser runs a frame on each of its animation frames; this call never returns, and the session
  // lives as long as the page (nothing on the stack below it is used again).
  static_cast<void>(leftAs);
  auto* session = new WindowSession(engine, options);
  if (!session->ok()) {
    std::cerr << "cityrun: " << session->error() << "\n";
    return 1;
  }
  auto* loop = new RealTimeLoop(*session, options.maxFrameSeconds);
  emscripten_set_main_loop_arg(
      [](void* state) {
        if (static_cast<RealTimeLoop*>(state)->step()) return;
        emscripten_cancel_main_loop();
        web::showEnded();
      },
      loop, 0, 1);
  return 0;
#else
  WindowSession session(engine, options);
  if (!session.ok()) {
    std::cerr << "cityrun: " << session.error() << "\n";
    return 1;
  }
  RealTimeLoop loop(session, options.maxFrameSeconds);
  while (loop.step()) {
    // Nothing is drawn while minimised: wait instead of spinning.
    if (session.minimised()) SDL_Delay(50);
  }
  if (leftAs) *leftAs = {true, session.openedSize(), session.windowedSize(), session.fullscreen()};
  return 0;
#endif
}

int showReplay(Engine& engine, WindowOptions options, replay::Player& player, std::ostream& out) {
  options.showOnly = true;
  options.recorder = nullptr;
  options.vsync = false;  // paced below, on the recorded frame lengths
  WindowSession session(engine, options);
  if (!session.ok()) {
    out << "cityrun: " << session.error() << "\n";
    return 1;
  }
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 start = SDL_GetPerformanceCounter();
  double played = 0;  // recorded seconds shown so far
  bool open = true;
  while (open && player.step([&](double seconds) {
    open = session.frame(seconds);
    played += seconds;
  })) {
    const double ahead = played - static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    if (ahead > 0) SDL_Delay(static_cast<Uint32>(ahead * 1000));
  }
  if (player.finished()) player.checkFinal();
  if (!player.error().empty()) {
    out << "cityrun: the replay drifted: " << player.error() << "\n";
    return 1;
  }
  out << "replay: " << player.framesPlayed() << " frames, " << player.hashesChecked()
      << " recorded states reached" << (player.finished() ? "" : " (the window was closed first)") << "\n";
  return 0;
}

}  // namespace cr
