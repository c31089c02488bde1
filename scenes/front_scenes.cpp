// The scenes before the game: consent gate, splash, main menu and loading screen.
#include "ads/ads_manager.hpp"
#include "ads/analytics_events.hpp"
#include "ads/consent_management_system.hpp"
#include "ads/inter_ad_calling.hpp"
#include "coins/coin_manager.hpp"
#include "frontend/loading.hpp"
#include "frontend/main_menu_game.hpp"
#include "frontend/menu_music.hpp"
#include "frontend/settings.hpp"
#include "frontend/sound_manager.hpp"
#include "frontend/splash.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/template.hpp"
#include "scenes/build_list.hpp"
#include "scenes/game_content.hpp"
#include "scenes/hud.hpp"
#include "scenes/menu_backdrop.hpp"
#include "scenes/options_ui.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"
#include "state/json_files_data.hpp"
#include "state/pref_rules.hpp"

namespace scenes {
namespace {
// The menu's own panels are opaque: the menu's title and buttons must not show through them.
const glm::vec4 kMenuPanelColour{0.12f, 0.09f, 0.05f, 1.0f};
}  // namespace

void add_game_scenes(dd::Engine& engine) {
  Pref::install_key_rules(dd::PreferenceStore::of(engine));
  auto& sm = engine.scenes();
  sm.add({kConsentGate, build_consent_gate, nullptr});
  sm.add({kSplash, build_splash, nullptr});
  sm.add({kMainMenu, build_main_menu, nullptr});
  sm.add({kLoading, build_loading, nullptr});
  add_game_scene(engine);
}

void build_consent_gate(dd::Scene& scene) {
  dd::SceneObject* ui = canvas(scene);
  panel(ui, "Background", glm::vec4(0.1f, 0.08f, 0.05f, 1.0f));
  label(ui, "Title", "DigDeep", {{0.5f, 0.4f}, {0, 0}, {800, 90}}, 72.0f)->bold = true;
  label(ui, "Status", "Checking privacy settings...", {{0.5f, 0.6f}, {0, 0}, {800, 40}}, 26.0f);
  scene.create("Consent")->add_component<ConsentManagementSystem>();
}

void ensure_persistent_services(dd::Scene& scene) {
  dd::Engine& e = scene.engine();
  if (!SoundManager::Instance) {
    dd::SceneObject* o = scene.create("SoundManager");
    auto& clips = dd::ClipLibrary::of(e);
    auto* music = o->create_child("Music")->add_component<dd::AudioSource>();
    auto* fx = o->create_child("Effects")->add_component<dd::AudioSource>();
    auto* sm = o->add_component<SoundManager>();
    sm->musicSource = music;
    sm->btnClickSource = fx;
    sm->btnclick = clips.get("click");
    sm->GamePlay = clips.get("music_gameplay");
    sm->Menu = clips.get("music_menu");
  }
  if (!JsonFiles_Data::instance) scene.create("JsonFiles_Data")->add_component<JsonFiles_Data>();
  if (!CoinManager::instance) {
    // The coin manager draws its flying coins on a canvas of its own, above every scene's UI.
    dd::SceneObject* o = canvas(scene, "CoinManager", 50);
    dd::SceneObject* home = o->create_child("Coins");
    home->layer = dd::layer::UI;
    auto* cm = o->add_component<CoinManager>();
    cm->CoinsTemplate = dd::Template("Coin", [](dd::SceneObject& c) {
      c.layer = dd::layer::UI;
      auto* img = c.add_component<dd::Image>();
      // The counter's own coin, so a flight reads as coins going into it.
      img->color = glm::vec4(1.0f, 0.82f, 0.2f, 1.0f);
      img->sprite = "Coin";
      img->raycast_target = false;
      c.add_component<dd::UiRect>()->place({0.5f, 0.5f}, {0, 0}, {28, 28});
    });
    cm->CoinParticle = dd::Template("CoinShower", [](dd::SceneObject& c) {
      c.layer = dd::layer::UI;
      c.add_component<dd::UiRect>()->place({0.5f, 0.5f}, {0, 0}, {0, 0});
      // A fountain of coins the size of the flying ones: thrown up from the screen's centre for most
      // of a second, falling under gravity, fading only towards the end of their flight.
      auto* p = c.add_component<dd::ParticleEffect>();
      p->sprite = "Coin";
      p->burst = 40;
      p->rate = 40.0f;
      p->duration = 0.8f;
      p->lifetime = {1.0f, 1.6f};
      p->speed = {3.0f, 6.0f};
      p->cone_angle = 40.0f;
      p->shape_radius = 0.2f;
      p->start_size = 0.26f;
      p->start_color = glm::vec4(1.0f, 0.82f, 0.2f, 1.0f);
      p->end_color = glm::vec4(1.0f, 0.82f, 0.2f, 0.35f);
    });
    cm->CoinSize = 1.0f;
    cm->Spread = 0.5f;
  }
  if (!AdsManager::Instance) {
    // The ad service carries its fake loading screen along (it must reach it for as long as it
    // lives): a canvas of their own above the scenes' UI with the loading overlay and the fake one.
    dd::SceneObject* o = canvas(scene, "AdsManager", 40);
    auto* ads = o->add_component<AdsManager>();
    ads->Ad_Ids = house_ad_units();
    ads->Test_Ads = false;
    auto* fake = o->add_component<InterAd_Calling>();
    dd::SceneObject* loading = panel(o, "Loading", glm::vec4(0.05f, 0.04f, 0.03f, 0.92f));
    label(loading, "Text", "Loading...", {{0.5f, 0.5f}, {0, 0}, {600, 60}}, 44.0f);
    loading->set_active(false);
    dd::SceneObject* fake_loading = panel(o, "FakeLoading", glm::vec4(0.05f, 0.04f, 0.03f, 0.92f));
    label(fake_loading, "Text", "Loading...", {{0.5f, 0.4f}, {0, 0}, {600, 60}}, 44.0f);
    dd::Ref<dd::SceneObject> fl(fake_loading);
    button(fake_loading, "Continue", "CONTINUE", {{0.5f, 0.6f}, {0, 0}, {260, 60}}, [fl] {
      if (!fl) return;
      fl->set_active(false);
      if (AdsManager::Instance) {
        AdsManager::Instance->Hide_BannerAd_Medium();
        AdsManager::Instance->Show_BannerAd1();
      }
    });
    fake_loading->set_active(false);
    fake->Loading = loading;
    fake->FakeLoading = fake_loading;
    ads->Fake_load = fake;
  }
}

void build_splash(dd::Scene& scene) {
  // The gate has finished (no ad is requested before consent): the services that live across loads
  // come to life here and are moved to the persistent scene by their own start-up.
  ensure_persistent_services(scene);
  dd::SceneObject* ui = canvas(scene);
  panel(ui, "Background", glm::vec4(0.12f, 0.09f, 0.05f, 1.0f));
  label(ui, "Title", "DigDeep", {{0.5f, 0.38f}, {0, 0}, {900, 110}}, 96.0f)->bold = true;
  label(ui, "Tagline", "Dig. Find. Sell. Dig deeper.", {{0.5f, 0.52f}, {0, 0}, {900, 40}}, 30.0f);
  dd::Image* fill =
      bar(ui, "Bar", {{0.5f, 0.8f}, {0, 0}, {700, 28}}, glm::vec4(0.95f, 0.7f, 0.2f, 1.0f), 0.0f);
  scene.create("Splash")->add_component<Splash>()->fill = fill;
  // The analytics start-up: its dependency check runs when the splash starts.
  scene.create("AnalyticsEvents")->add_component<AnalyticsEvents>();
}

void build_main_menu(dd::Scene& scene) {
  using namespace ui_path;
  ensure_persistent_services(scene);  // a scenario may start here directly
  // The game's place turns slowly behind the buttons; a light veil keeps the text readable on it.
  build_menu_backdrop(scene);
  dd::SceneObject* ui = canvas(scene);
  panel(ui, "Background", glm::vec4(0.10f, 0.07f, 0.04f, 0.30f));
  label(ui, "Title", "DigDeep", {{0.5f, 0.14f}, {0, 0}, {900, 100}}, 84.0f)->bold = true;

  dd::SceneObject* menu_obj = scene.create("MainMenuGame");
  auto* menu = menu_obj->add_component<MainMenuGame>();
  dd::Ref<MainMenuGame> m(menu);
  auto* settings = menu_obj->add_component<Settings>();
  menu_obj->add_component<MenuMusic>();

  // Panel 0: the main panel.
  dd::SceneObject* main = panel(ui, ui_name(kMainPanel), glm::vec4(0, 0, 0, 0), 0);
  button(
      main, ui_name(kPlay), "PLAY", {{0.5f, 0.42f}, {0, 0}, {320, 70}},
      [m] {
        if (m) m->LoadScene();
      },
      dd::Key::Enter);
  button(main, "Settings", "SETTINGS", {{0.5f, 0.55f}, {0, 0}, {320, 56}}, [m] {
    if (m) m->Openpanel(1);
  });
  button(main, ui_name(kHowToPlay), "HOW TO PLAY", {{0.5f, 0.65f}, {0, 0}, {320, 56}}, [m] {
    if (m) m->Openpanel(2);
  });
  button(main, "Rate", "RATE US", {{0.5f, 0.75f}, {-85, 0}, {150, 50}}, [m] {
    if (m) m->RateUs();
  });
  button(main, "More", "MORE GAMES", {{0.5f, 0.75f}, {85, 0}, {150, 50}}, [m] {
    if (m) m->Url("https://digdeep.example/games");
  });
  button(main, "Privacy", "PRIVACY", {{0.5f, 0.85f}, {0, 0}, {200, 40}}, [m] {
    if (m) m->Url("https://digdeep.example/privacy");
  });

  // Panel 1: settings: the volumes on the left, the player's options on the right. It covers the
  // whole screen, title included, so nothing of the main panel shows through it.
  dd::SceneObject* set = panel(ui, ui_name(kSettingsPanel), kMenuPanelColour);
  dd::Label* heading = label(set, "Heading", "SETTINGS", {{0.5f, 0.0f}, {0, 80}, {600, 70}}, 52.0f);
  heading->bold = true;
  volume_sliders(set, settings);
  dd::Button* back = button(
      set, ui_name(kSettingsBack), "BACK", {{0.5f, 1.0f}, {0, -100}, {220, 56}},
      [m] {
        if (m) m->BackBtn();
      },
      dd::Key::Escape);
  place_settings_frame(&heading->object(), &back->object());
  add_player_options(set);  // after the back button, so the controls page covers it
  set->set_active(false);

  // Panel 2: how to play.
  dd::SceneObject* how = panel(ui, ui_name(kHowToPlayPanel), kMenuPanelColour);
  label(how, "Heading", "HOW TO PLAY", {{0.5f, 0.0f}, {0, 80}, {600, 70}}, 52.0f)->bold = true;
  dd::Label* how_text = label(how, "Text",
                              "Walk with W A S D, look with the mouse and jump with Space.\n"
                              "Press F for dig mode: the shovel digs wherever it points at the ground.\n"
                              "Dig down until treasure shows; clear the earth around it and it comes loose.\n"
                              "Press E to grab it. Tab opens the sell panel and the shop.\n"
                              "Sell your finds for coins and buy bigger shovels and bags.\n"
                              "Out of energy? R refills it for 10 coins, or watch an ad.\n"
                              "H shows where treasure lies for a rewarded ad. Escape pauses.\n"
                              "Every key can be changed under Settings, Controls.",
                              {{0.5f, 0.0f}, {0, 330}, {1000, 330}}, 26.0f);
  // A phone held upright wraps the lines in a narrower, taller block; a short screen moves it up.
  place_for(how_text, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 150}, {460, 560}});
  place_for(how_text, dd::UiForm::Compact, {{0.5f, 0.5f}, {0, -10}, {1000, 300}});
  // The menu's back operation opens the panel one index lower, which from here would be the settings
  // panel; this panel is reached from the main panel, so its back button returns there.
  button(
      how, ui_name(kHowToPlayBack), "BACK", {{0.5f, 1.0f}, {0, -100}, {220, 56}},
      [m] {
        if (m) m->Openpanel(0);
      },
      dd::Key::Escape);
  how->set_active(false);

  menu->Panels = {dd::Ref<dd::SceneObject>(main), dd::Ref<dd::SceneObject>(set),
                  dd::Ref<dd::SceneObject>(how)};
  settings->Panel = {};  // the menu's panels are switched by MainMenuGame; Settings binds the sliders
}

void build_loading(dd::Scene& scene) {
  ensure_persistent_services(scene);
  dd::SceneObject* ui = canvas(scene);
  panel(ui, "Background", glm::vec4(0.1f, 0.08f, 0.05f, 1.0f));
  label(ui, "Title", "Loading...", {{0.5f, 0.45f}, {0, 0}, {800, 70}}, 54.0f);
  dd::Image* fill =
      bar(ui, "Bar", {{0.5f, 0.62f}, {0, 0}, {700, 28}}, glm::vec4(0.95f, 0.7f, 0.2f, 1.0f), 0.0f);
  label(ui, "Tip", "Tip: items come loose once the earth all around them is gone.",
        {{0.5f, 0.75f}, {0, 0}, {1000, 40}}, 24.0f);
  scene.create("Loading")->add_component<Loading>()->fillBar = fill;
}

}  // namespace scenes
