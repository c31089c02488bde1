#pragma once
// The game's build list: index 0 the consent gate, 1 the splash screen, then "MainMenu", "Loading"
// and the digging game "runtime-scene". Every scene is built in code with all its settings.
#include <string>

namespace dd {
class Engine;
class Scene;
class SceneObject;
}  // namespace dd

namespace scenes {

inline constexpr const char* kConsentGate = "ConsentGate";
inline constexpr const char* kSplash = "Splash";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kLoading = "Loading";
inline constexpr const char* kGame = "runtime-scene";

// Adds the five scenes to the engine's build list (in build order).
void add_game_scenes(dd::Engine& engine);

void build_consent_gate(dd::Scene& scene);
void build_splash(dd::Scene& scene);
void build_main_menu(dd::Scene& scene);
void build_loading(dd::Scene& scene);
// The digging game (scenes/game_scene.cpp): its build entry with the terrain prepared off the main thread.
void add_game_scene(dd::Engine& engine);

// The objects that live across loads (sound manager, coin manager, found-items store, ad service);
// each is created once, by the first scene that needs it.
void ensure_persistent_services(dd::Scene& scene);

}  // namespace scenes
