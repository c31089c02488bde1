#include "client/window_main.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "client/audio_device.hpp"
#include "client/frame_stats.hpp"
#include "client/gl/scene_renderer.hpp"
#include "client/input_map.hpp"
#include "client/screenshot.hpp"
#include "client/touch_controls.hpp"
#include "client/ui/ui_layer.hpp"
#include "client/view_options.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/frame_pacer.hpp"
#include "platform/core/main_loop.hpp"
#include "platform/device/device.hpp"
#include "platform/files/persistent_storage.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/input/input.hpp"
#include "platform/input/key_bindings.hpp"
#include "platform/options/options.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/view_3d.hpp"

namespace dd::client {

bool have_display() {
  return display_available();
}

namespace {

constexpr Uint64 kMaxFps = 250;
constexpr int64_t kWarmUpFrames = 10;

// The SDL window and its GL context, released in the right order whatever way the run ends.
struct GlWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~GlWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

#ifdef __EMSCRIPTEN__
constexpr bool kGlEs = true;
#else
constexpr bool kGlEs = false;
#endif

bool open_window(GlWindow& w, const WindowOptions& o, std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  // OpenGL 3.3 core on a desktop; WebGL 2 (OpenGL ES 3.0) in a browser. The shaders serve both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlEs ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      kGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // the outline passes mark objects in the stencil
  w.window = SDL_CreateWindow("DigDeep", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(64, o.width), std::max(64, o.height),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w.window) {
    *error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  w.context = SDL_GL_CreateContext(w.window);
  if (!w.context) {
    *error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  if (!kGlEs && epoxy_gl_version() < 33) {
    *error = "OpenGL " + std::to_string(epoxy_gl_version()) + " is older than 3.3";
    return false;
  }
  return true;
}

// What the window feeds the engine's Input from its devices, between two frames.
class InputFeed {
 public:
  InputFeed(Engine& engine, bool touch) : engine_(engine), input_(Input::of(engine)), touch_(touch) {}
  ~InputFeed() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  }

  // `ui_took`: the UI layer used this event (pointer over a widget, typing).
  void event(const SDL_Event& e, bool ui_took, bool ui_keyboard) {
    switch (e.type) {
      case SDL_KEYDOWN:
        if (e.key.repeat || (ui_took && ui_keyboard)) break;
        if (Key k = bindings_.translate(key_from_sdl(e.key.keysym.sym)); k != Key::Unknown)
          input_.set_key_held(k, true);
        break;
      case SDL_KEYUP:
        // Always released, so a key pressed before a text field took the focus cannot stick.
        if (Key k = bindings_.translate(key_from_sdl(e.key.keysym.sym)); k != Key::Unknown)
          input_.set_key_held(k, false);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        if (touch_) finger(e, ui_took);
        break;
      case SDL_MOUSEMOTION:
        // With touch controls a finger's mouse events are only for the UI (its clicks).
        if (touch_ && e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (relative_ || (dragging_look_ && !ui_took))
          input_.add_look(
              look_.apply(look_from_mouse(e.motion.xrel, e.motion.yrel, look_.degrees_per_pixel)));
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (touch_ && e.button.which == SDL_TOUCH_MOUSEID) break;
        if (auto a = mouse_button_action(e.button.button, relative_, ui_took)) input_.press_button(*a);
        // With a free cursor, dragging with the right button still turns the view.
        if (e.button.button == SDL_BUTTON_RIGHT && !relative_ && !ui_took) dragging_look_ = true;
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_RIGHT) dragging_look_ = false;
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          pads_[id] = pad;
          Log::line(std::string("client: gamepad \"") +
                    (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?") + "\" connected");
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
          SDL_GameControllerClose(it->second);
          pads_.erase(it);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        PadAction a = pad_action(static_cast<SDL_GameControllerButton>(e.cbutton.button), bindings_);
        if (a.key != Key::Unknown) input_.set_key_held(a.key, down);
        if (!a.button.empty()) input_.set_button_held(a.button, down);
        break;
      }
      default:
        break;
    }
  }

  // Continuous inputs, once per frame: movement from the keys and sticks, look from the right stick.
  void per_frame(float seconds, bool ui_keyboard) {
    glm::vec2 keys(0.0f);
    if (!ui_keyboard) keys = move_from_keys(move_keys_from_state(SDL_GetKeyboardState(nullptr), &bindings_));
    glm::vec2 left(0.0f), right(0.0f);
    for (auto& [id, pad] : pads_) {
      left += stick_axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                         SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
      right += stick_axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX),
                          SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    }
    if (touch_) {
      left += touch_controls_.move();
      const glm::vec2 drag = touch_controls_.take_look();
      if (drag != glm::vec2(0.0f))
        input_.add_look(look_.apply(
            look_from_mouse(static_cast<int>(drag.x), static_cast<int>(drag.y), look_.degrees_per_pixel)));
    }
    glm::vec2 move = combine_move(keys, left);
    // Fed only when it changes, so a scenario's walk is not overwritten by idle keys.
    if (move != fed_move_) {
      input_.set_move_axis(move);
      fed_move_ = move;
    }
    if (right != glm::vec2(0.0f))
      input_.add_look(look_.apply(look_from_stick(right, seconds, look_.stick_degrees_per_second)));
  }

  // The player's bindings and look settings, read afresh once a frame so the panels apply at once.
  void refresh(const PreferenceStore& prefs) {
    bindings_ = KeyBindings::load(prefs);
    look_ = look_settings(prefs);
  }

  // Follows the cursor flags the game set this frame; `overlay_up`: an ad or the consent form is on
  // screen and needs the pointer.
  void apply_cursor(bool overlay_up) {
    // Touch controls never lock a cursor: fingers walk and look on their own.
    bool relative = !touch_ && wants_relative_mouse(input_.cursor_lock, overlay_up);
    if (touch_ && (overlay_up || input_.cursor_lock != CursorLock::Locked)) touch_controls_.reset();
    if (relative != relative_) {
      relative_ = relative;
      dragging_look_ = false;
      SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    }
    bool shown = cursor_shown(input_.cursor_visible, input_.cursor_lock, overlay_up);
    if (shown != shown_) {
      shown_ = shown;
      SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
  }

  // The stick, for drawing: where the finger landed and the knob, in drawable pixels.
  std::optional<TouchControls::Stick> stick() const {
    return touch_ ? touch_controls_.stick() : std::nullopt;
  }
  float stick_radius() const { return touch_controls_.radius(); }

 private:
  // A finger: on a button, a banner or an ad it is the UI's (`ui_took`; the UI routes every finger
  // itself), elsewhere the stick's or the look's while the game has the view.
  void finger(const SDL_Event& e, bool ui_took) {
    const Screen& screen = Screen::of(engine_);
    const glm::vec2 at(e.tfinger.x * static_cast<float>(screen.width),
                       e.tfinger.y * static_cast<float>(screen.height));
    touch_controls_.set_radius(0.09f * static_cast<float>(std::min(screen.width, screen.height)));
    if (e.type == SDL_FINGERDOWN) {
      touch_controls_.down(static_cast<int64_t>(e.tfinger.fingerId), at, static_cast<float>(screen.width),
                           ui_took || input_.cursor_lock != CursorLock::Locked);
    } else if (e.type == SDL_FINGERMOTION) {
      touch_controls_.motion(static_cast<int64_t>(e.tfinger.fingerId), at);
    } else {
      touch_controls_.up(static_cast<int64_t>(e.tfinger.fingerId));
    }
  }

  Engine& engine_;
  Input& input_;
  bool touch_ = false;
  TouchControls touch_controls_;
  KeyBindings bindings_;
  LookSettings look_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  glm::vec2 fed_move_{0.0f};
  bool relative_ = false, shown_ = true, dragging_look_ = false;
};

// Fullscreen and the window's size as the player's options hold them: desktop fullscreen (the
// window covers the screen at the desktop's mode, so a change of focus never minimises it), and the
// last size of the window remembered for the next start.
class DisplayMode {
 public:
  DisplayMode(SDL_Window* w, PreferenceStore& prefs, bool real_display)
      : window_(w), prefs_(prefs), real_(real_display) {}

  void apply() {
    const bool want = options::get(prefs_, options::Fullscreen) != 0;
    if (!real_ || want == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
      fullscreen_ = want;
    else
      Log::line(std::string("client: cannot change fullscreen: ") + SDL_GetError());
  }

  void remember_size() {
    if (!real_ || fullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    options::set(prefs_, options::WindowWidth, ww);
    options::set(prefs_, options::WindowHeight, wh);
  }

 private:
  SDL_Window* window_;
  PreferenceStore& prefs_;
  bool real_;
  bool fullscreen_ = false;
};

// The touch stick over the game's UI: a ring where the finger landed and the knob within it.
void draw_stick(const std::optional<TouchControls::Stick>& stick, float radius) {
  if (!stick) return;
  ImDrawList* d = ImGui::GetBackgroundDrawList();
  const ImVec2 base(stick->base.x, stick->base.y), knob(stick->knob.x, stick->knob.y);
  d->AddCircleFilled(base, radius, IM_COL32(0, 0, 0, 60), 48);
  d->AddCircle(base, radius, IM_COL32(255, 255, 255, 150), 48, 3.0f);
  d->AddCircleFilled(knob, radius * 0.45f, IM_COL32(255, 255, 255, 140), 32);
}

// One window run: the window, what draws into it and what feeds it, and the frame loop's state. Held
// on the heap, since in a browser page its frames run after run_window has returned.
struct WindowRun {
  WindowRun(Engine& e, const WindowOptions& opts, std::function<bool()> f, std::function<void(int)> d)
      : engine(e),
        o(opts),
        frame(std::move(f)),
        done(std::move(d)),
        screen(Screen::of(e)),
        prefs(PreferenceStore::of(e)),
        pacer(PaceConfig{.fixed = opts.fixed_step}, e.config().fixed_step) {}

  void drawable() {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w->window, &dw, &dh);
    screen.width = std::max(1, dw);
    screen.height = std::max(1, dh);
    // Points are window units: CSS pixels in a browser, whose drawable follows the device-pixel ratio.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->window, &ww, &wh);
    screen.pixels_per_point = ww > 0 ? static_cast<float>(screen.width) / static_cast<float>(ww) : 1.0f;
    screen.touch = o.touch;
  }

  // One frame; false when the run is over.
  bool tick() {
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      bool took = false, keyboard = false;
      took = ui->process_event(e);
      keyboard = ui->wants_keyboard();
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_WINDOWEVENT) {
        if (auto fg = foreground_change(e.window.event)) engine.set_foreground(*fg);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          drawable();
          if (o.remember_size) display->remember_size();
        }
      }
      feed->event(e, took, keyboard);
    }
    if (!running) return false;
    bool ui_keyboard = false;
    ui_keyboard = ui->wants_keyboard();
    feed->refresh(prefs);
    feed->per_frame(static_cast<float>(dt), ui_keyboard);
    display->apply();
    apply_view_options(engine);
    // A frame that took long plays several game steps before its one draw. A step someone wants a
    // picture of (a scenario's screenshot, the --screenshot moment) or that asked to quit is drawn at
    // once, so the picture shows the same moment however fast the machine draws.
    auto draw_now = [this] {
      return !screen.capture_requests.empty() || engine.quit_requested() ||
             (!o.screenshot.empty() && engine.clock().now() - start_game >= o.screenshot_after - 1e-9);
    };
    if (!pacer.run(engine, dt, frame, draw_now)) return false;
    feed->apply_cursor(LocalAdNetwork::of(engine).overlay().has_value());
    ++frames;

    const double game = engine.clock().now() - start_game;
    auto capture = [&](const std::string& file) {
      std::string why;
      if (write_screenshot(file, screen.width, screen.height, &why)) {
        Log::line("client: screenshot " + file + " at " + std::to_string(game) + " s");
      } else {
        Log::warning("client: cannot write the screenshot " + file + ": " + why);
        rc = 1;
      }
    };
    // Pictures the game asked for during this frame (a scenario's screenshot command).
    for (const std::string& file : std::exchange(screen.capture_requests, {})) capture(file);
    if (!o.screenshot.empty()) {
      // Game time can stand still (a paused panel); the picture is taken at the latest after four
      // times as long in real time.
      if (game >= o.screenshot_after - 1e-9 ||
          engine.clock().real_now() - start_real >= 4 * o.screenshot_after + 1.0) {
        capture(o.screenshot);
        running = false;
      }
    }
    SDL_GL_SwapWindow(w->window);
    hold_to_one_frame_ahead();
    Uint64 now = SDL_GetPerformanceCounter();
    if (!vsync && !o.fixed_step && !main_loop_returns_early()) {
      // Without vertical sync a light frame would spin the CPU thousands of times a second; game time
      // follows the clock either way, so holding to kMaxFps changes nothing but the load. (A page's
      // frames are paced by the browser.)
      const Uint64 min_ticks = freq / kMaxFps;
      if (now - last < min_ticks) {
        SDL_Delay(static_cast<Uint32>((min_ticks - (now - last)) * 1000 / freq));
        now = SDL_GetPerformanceCounter();
      }
    }
    dt = static_cast<double>(now - last) / static_cast<double>(freq);
    last = now;
    // The first frames of a scene upload its meshes and textures; they are left out of its figures.
    if (engine.scenes().active_scene_name() != stats_scene) {
      stats_scene = engine.scenes().active_scene_name();
      stats = FrameStats();
      scene_frames = 0;
    }
    if (++scene_frames > kWarmUpFrames)
      stats.add(dt * 1000.0, renderer->draws(), renderer->triangles(), process_cpu_ms());
    if (o.frames && frames >= *o.frames) running = false;
    if (engine.quit_requested()) running = false;
    return running;
  }

  // A software driver queues frames for its rasteriser threads and keeps the memory of every frame it
  // ever had in flight: when the CPU runs ahead of them (a busy machine), dozens of frames pile up and
  // the driver's share grows by gigabytes. Waiting for the frame before the last one keeps one frame
  // in flight beside the one being built, which costs no speed since the rasteriser stays busy. (A page
  // may not wait on the GPU at all; the browser paces its frames.)
  void hold_to_one_frame_ahead() {
#ifndef __EMSCRIPTEN__
    if (in_flight) {
      glClientWaitSync(in_flight, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
      glDeleteSync(in_flight);
    }
    in_flight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
  }

  // Closes everything in order (what draws before the context, the context before SDL) and reports.
  void end() {
    if (in_flight) glDeleteSync(in_flight);
    in_flight = nullptr;
    on_page_visibility({});
    if (draw_hook) engine.remove_phase_hook(draw_hook);
    draw_hook = 0;
    ui.reset();
    display.reset();
    feed.reset();
    audio.reset();
    renderer.reset();
    Log::line(stats.summary(stats_scene) + peak_memory_note());
    w.reset();
    if (done) done(rc);
  }

  Engine& engine;
  const WindowOptions o;
  std::function<bool()> frame;
  std::function<void(int)> done;
  Screen& screen;
  PreferenceStore& prefs;
  FramePacer pacer;
  std::unique_ptr<GlWindow> w;
  std::unique_ptr<SceneRenderer> renderer;
  std::unique_ptr<AudioDevice> audio;
  std::unique_ptr<InputFeed> feed;
  std::unique_ptr<DisplayMode> display;
  std::unique_ptr<UiLayer> ui;
  uint64_t draw_hook = 0;
  GLsync in_flight = nullptr;  // the fence after the last frame handed to the driver
  bool vsync = false;
  int rc = 0;
  FrameStats stats;
  std::string stats_scene;
  int64_t scene_frames = 0, frames = 0;
  double start_game = 0, start_real = 0;
  Uint64 freq = 1, last = 0;
  double dt = 1.0 / 60.0;
};

}  // namespace

int run_window(Engine& engine, const WindowOptions& o, std::function<bool()> frame,
               std::function<void(int)> done) {
  if (!display_available() && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto run = std::make_shared<WindowRun>(engine, o, std::move(frame), std::move(done));
  WindowRun& r = *run;
  r.w = std::make_unique<GlWindow>();
  std::string error;
  WindowOptions sized = o;
  if (o.remember_size) {
    sized.width = options::get(r.prefs, options::WindowWidth);
    sized.height = options::get(r.prefs, options::WindowHeight);
  }
  if (!open_window(*r.w, sized, &error)) {
    Log::line("client: " + error);
    return -1;
  }
  const bool offscreen = std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
  // Real displays pace frames by vertical sync; a capture or offscreen run goes as fast as it can.
  r.vsync = !(offscreen || !o.screenshot.empty() || o.frames) && SDL_GL_SetSwapInterval(1) == 0;
  if (!r.vsync) SDL_GL_SetSwapInterval(0);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::line(std::string("client: no gamepad support: ") + SDL_GetError());
  SDL_DisableScreenSaver();
  Device::of(engine).set_sleep_timeout(SleepTimeout::NeverSleep);
  Log::line(std::string("client: window ") + SDL_GetCurrentVideoDriver() + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));

  r.renderer = std::make_unique<SceneRenderer>();
  if (!r.renderer->ok()) {
    Log::line("client: " + r.renderer->error());
    return -1;
  }
  r.audio = std::make_unique<AudioDevice>(engine);
  r.feed = std::make_unique<InputFeed>(engine, o.touch);
  r.display = std::make_unique<DisplayMode>(r.w->window, r.prefs, !offscreen);
  r.drawable();
  r.ui = std::make_unique<UiLayer>(r.w->window, r.w->context);
  r.draw_hook = engine.add_phase_hook(FramePhase::Draw, [&r] {
    r.renderer->draw(r.engine, r.screen.width, r.screen.height);
    PreviewFn preview = [&r](const View3D& v, int pw, int ph) {
      return r.renderer->preview_texture(v, pw, ph);
    };
    r.ui->draw(r.engine, preview, [&r] { draw_stick(r.feed->stick(), r.feed->stick_radius()); });
  });
  // In a browser page: hidden is the app sent to the background. Frames stop while hidden, so what
  // the game wrote is committed and mirrored right here.
  on_page_visibility([&engine](bool visible) {
    engine.set_foreground(visible);
    if (!visible) {
      PreferenceStore::of(engine).commit();
      sync_storage_now();
    }
  });
  r.start_game = engine.clock().now();
  r.start_real = engine.clock().real_now();
  r.freq = SDL_GetPerformanceFrequency();
  r.last = SDL_GetPerformanceCounter();
  run_main_loop([run] { return run->tick(); }, [run] { run->end(); });
  return 0;
}

}  // namespace dd::client
