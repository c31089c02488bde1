#include "client/window_main.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "client/audio_device.hpp"
#include "client/frame_stats.hpp"
#include "client/gl/scene_renderer.hpp"
#include "client/input_map.hpp"
#include "client/screenshot.hpp"
#include "client/ui/ui_layer.hpp"
#include "client/view_options.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/device/device.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/input/input.hpp"
#include "platform/input/key_bindings.hpp"
#include "platform/options/options.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/view_3d.hpp"

namespace dd::client {

bool have_display() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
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

bool open_window(GlWindow& w, const WindowOptions& o, std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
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
  if (epoxy_gl_version() < 33) {
    *error = "OpenGL " + std::to_string(epoxy_gl_version()) + " is older than 3.3";
    return false;
  }
  return true;
}

// What the window feeds the engine's Input from its devices, between two frames.
class InputFeed {
 public:
  InputFeed(Engine& engine) : input_(Input::of(engine)) {}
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
      case SDL_MOUSEMOTION:
        if (relative_ || (dragging_look_ && !ui_took))
          input_.add_look(
              look_.apply(look_from_mouse(e.motion.xrel, e.motion.yrel, look_.degrees_per_pixel)));
        break;
      case SDL_MOUSEBUTTONDOWN:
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
    bool relative = wants_relative_mouse(input_.cursor_lock, overlay_up);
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

 private:
  Input& input_;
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

}  // namespace

int run_window(Engine& engine, const WindowOptions& o, std::function<bool()> frame) {
  if (!have_display() && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto w = std::make_unique<GlWindow>();
  std::string error;
  WindowOptions sized = o;
  if (o.remember_size) {
    sized.width = options::get(PreferenceStore::of(engine), options::WindowWidth);
    sized.height = options::get(PreferenceStore::of(engine), options::WindowHeight);
  }
  if (!open_window(*w, sized, &error)) {
    Log::line("client: " + error);
    return -1;
  }
  const bool offscreen = std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
  // Real displays pace frames by vertical sync; a capture or offscreen run goes as fast as it can.
  const bool vsync = !(offscreen || !o.screenshot.empty() || o.frames) && SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync) SDL_GL_SetSwapInterval(0);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::line(std::string("client: no gamepad support: ") + SDL_GetError());
  SDL_DisableScreenSaver();
  Device::of(engine).set_sleep_timeout(SleepTimeout::NeverSleep);
  Log::line(std::string("client: window ") + SDL_GetCurrentVideoDriver() + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));

  int rc = 0;
  FrameStats stats;
  std::string stats_scene;
  int64_t scene_frames = 0;
  {
    SceneRenderer renderer;
    if (!renderer.ok()) {
      Log::line("client: " + renderer.error());
      return -1;
    }
    AudioDevice audio(engine);
    InputFeed feed(engine);
    PreferenceStore& prefs = PreferenceStore::of(engine);
    DisplayMode display(w->window, prefs, !offscreen);
    Screen& screen = Screen::of(engine);
    auto drawable = [&] {
      int dw = 0, dh = 0;
      SDL_GL_GetDrawableSize(w->window, &dw, &dh);
      screen.width = std::max(1, dw);
      screen.height = std::max(1, dh);
    };
    drawable();
    UiLayer ui(w->window, w->context);
    PreviewFn preview = [&](const View3D& v, int pw, int ph) { return renderer.preview_texture(v, pw, ph); };
    uint64_t draw_hook = engine.add_phase_hook(FramePhase::Draw, [&] {
      renderer.draw(engine, screen.width, screen.height);
      ui.draw(engine, preview);
    });

    const double start_game = engine.clock().now(), start_real = engine.clock().real_now();
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    double dt = 1.0 / 60.0;
    bool running = true;
    int64_t frames = 0;
    while (running) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        bool took = false, keyboard = false;
        took = ui.process_event(e);
        keyboard = ui.wants_keyboard();
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_WINDOWEVENT) {
          if (auto fg = foreground_change(e.window.event)) engine.set_foreground(*fg);
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            drawable();
            if (o.remember_size) display.remember_size();
          }
        }
        feed.event(e, took, keyboard);
      }
      if (!running) break;
      bool ui_keyboard = false;
      ui_keyboard = ui.wants_keyboard();
      feed.refresh(prefs);
      feed.per_frame(static_cast<float>(dt), ui_keyboard);
      display.apply();
      apply_view_options(engine);
      if (!frame()) break;
      engine.run_frame(o.fixed_step ? -1.0 : std::min(dt, 0.1));
      feed.apply_cursor(LocalAdNetwork::of(engine).overlay().has_value());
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
      Uint64 now = SDL_GetPerformanceCounter();
      if (!vsync && !o.fixed_step) {
        // Without vertical sync a light frame would spin the CPU thousands of times a second; game time
        // follows the clock either way, so holding to kMaxFps changes nothing but the load.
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
      if (++scene_frames > kWarmUpFrames) stats.add(dt * 1000.0, renderer.draws(), renderer.triangles());
      if (o.frames && frames >= *o.frames) running = false;
      if (engine.quit_requested()) running = false;
    }
    engine.remove_phase_hook(draw_hook);
  }
  Log::line(stats.summary(stats_scene));
  return rc;
}

}  // namespace dd::client
