/*
 * Connects SDL events, the ImGui context and the per-frame drawing. Events go to ImGui and then to
 * the router, whose answer is returned. Each draw hands the router the engine, reads the ad
 * overlay, updates the reward message, works out what the pointer is over and paints from the
 * bottom up. The hover found there is kept for wants_mouse, which thus answers from the last frame
 * drawn.
 */
#include "client/ui/ui_layer.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <optional>

#include "client/ui/pointer_router.hpp"
#include "client/ui/reward_toast.hpp"
#include "client/ui/ui_drawing.hpp"
#include "client/ui/ui_geometry.hpp"
#include "client/ui/ui_painter.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"

namespace dd::client {

// The three parts: where the pointer goes, how each frame is drawn (UiDrawing, made per frame) and
// the reward message; the ImGui context they all draw into.
struct UiLayer::State {
  explicit State(SDL_Window* w) : window(w), router(w) {}
  SDL_Window* window;
  ImGuiContext* context = nullptr;
  UiPainter painter;
  PointerRouter router;
  RewardToast toast;
  bool over_ui = false;
};

UiLayer::UiLayer(SDL_Window* window, void* gl_context) : s_(std::make_unique<State>(window)) {
  IMGUI_CHECKVERSION();
  s_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(s_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the player's files
  io.LogFilename = nullptr;
  // The game owns the cursor (hidden and locked while looking around).
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  // Needs the context made above. The OpenGL backend builds its font texture at its first new
  // frame, so fonts must be added before then.
  s_->painter.load_fonts();
  ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
#ifdef __EMSCRIPTEN__
  ImGui_ImplOpenGL3_Init("#version 300 es");  // WebGL 2
#else
  ImGui_ImplOpenGL3_Init("#version 330");
#endif
}

// Both backends need a live ImGui context to shut down, so it is destroyed last; the OpenGL
// context must still exist too.
UiLayer::~UiLayer() {
  ImGui::SetCurrentContext(s_->context);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(s_->context);
}

bool UiLayer::process_event(const SDL_Event& e) {
  ImGui::SetCurrentContext(s_->context);
  ImGui_ImplSDL2_ProcessEvent(&e);
  return s_->router.route(e);
}

void UiLayer::draw(Engine& engine, const PreviewFn& preview, const std::function<void()>& over_canvases) {
  ImGui::SetCurrentContext(s_->context);
  State& s = *s_;
  PointerRouter& router = s.router;
  router.set_engine(&engine);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();

  glm::vec2 scr = router.screen();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(s.window, &ww, &wh);
  // Window units per screen pixel: a 1280 wide window over 2560 pixels gives 0.5. It falls back to
  // 1 while either width is zero.
  s.painter.set_pixel_scale(scr.x > 0 && ww > 0 ? static_cast<float>(ww) / scr.x : 1.0f);

  LocalAdNetwork* net = router.network();
  std::optional<AdOverlay> overlay = net ? net->overlay() : std::nullopt;
  double now = ImGui::GetTime();
  // Must come before track, which decides on the reward in the first frame without the ad and then
  // clears the closed mark.
  if (router.take_ad_closed()) s.toast.player_closed();
  s.toast.track(overlay, now);
  router.set_modal(overlay.has_value());

  PointerHit hover;
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  // Otherwise `hover` stays None, so nothing lights up while the mouse is elsewhere or locked.
  if (SDL_GetMouseFocus() == s.window && router.pointer_routed())
    hover = router.hit_at(router.to_pixels(static_cast<float>(mx), static_cast<float>(my)));
  s.over_ui = hover.kind != PointerTarget::None;

  UiDrawing drawing(s.painter, scr);
  // ImGui puts this list beneath its windows and the foreground list above them, so windows opened
  // by `over_canvases` lie over the canvases but under banners and ads.
  s.painter.set_list(ImGui::GetBackgroundDrawList());
  drawing.indicators(engine);
  for (const UiNode& n : collect_ui(engine)) drawing.node(n, hover, router.pressed(), preview);
  if (over_canvases) over_canvases();

  s.painter.set_list(ImGui::GetForegroundDrawList());
  if (net) {
    drawing.banners(*net);
    if (overlay) drawing.overlay(*overlay, *net, hover);
  }
  if (s.toast.showing(now)) drawing.reward_toast();

  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// A press or drag that began on the UI keeps the mouse even after it slides off the widget.
bool UiLayer::wants_mouse() const {
  return s_->router.modal() || s_->over_ui || s_->router.busy();
}

bool UiLayer::wants_keyboard() const {
  ImGui::SetCurrentContext(s_->context);
  return ImGui::GetIO().WantCaptureKeyboard;
}

}  // namespace dd::client
