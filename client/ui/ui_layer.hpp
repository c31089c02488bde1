#pragma once
// UiLayer: draws the game's UI in the window through Dear ImGui and routes the pointer to it. Every
// frame it draws the off-screen indicators, every canvas (in sort order) from the widget state in
// platform/ui, the ad network's banners, and on top the full-screen ad or consent form; clicks, drags
// and the wheel go to the widget under the pointer. Widgets are laid out by their UiRects, not by
// ImGui. While an ad or the consent form is up it takes the whole pointer (wants_mouse), so the window
// should free a locked cursor then. Owned by the window; main thread only.
#include <SDL.h>

#include <functional>
#include <memory>

namespace dd {
class Engine;
class View3D;
}  // namespace dd

namespace dd::client {

// The OpenGL texture holding a View3D's 3D preview at `w` x `h` pixels (0: nothing to show). The
// texture is read with OpenGL's bottom-left origin, as a render target comes out.
using PreviewFn = std::function<unsigned(const dd::View3D&, int w, int h)>;

class UiLayer {
 public:
  UiLayer(SDL_Window* window, void* gl_context);
  ~UiLayer();
  UiLayer(const UiLayer&) = delete;
  UiLayer& operator=(const UiLayer&) = delete;

  // True when the UI took this event (pointer over an interactive widget, a click on one), so the
  // window must not also turn it into look or dig input.
  bool process_event(const SDL_Event& e);
  // One ImGui frame: NewFrame ... Render + RenderDrawData. `over_canvases` draws with ImGui over the
  // game's canvases and under the banners and full-screen ads (the touch stick).
  void draw(dd::Engine& engine, const PreviewFn& preview, const std::function<void()>& over_canvases = {});
  bool wants_mouse() const;
  bool wants_keyboard() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace dd::client
