#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "frontend/loading.hpp"
#include "frontend/main_menu_game.hpp"
#include "frontend/settings.hpp"
#include "frontend/sound_manager.hpp"
#include "frontend/splash.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/threads.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "tests/ads/ads_world.hpp"
#include "tests/support/test_engine.hpp"

namespace {

// A build list of named scenes; "Loading" and "Splash" carry their components, the others are empty.
struct Flow {
  dd::test::TestEngine t;
  dd::Image* bar = nullptr;
  explicit Flow(float bar_start = 0.0f) {
    for (const char* name : {"Gate", "Splash", "MainMenu", "Loading", "runtime-scene"}) {
      std::string n = name;
      t->scenes().add({n,
                       [this, n, bar_start](dd::Scene& s) {
                         if (n == "Splash" || n == "Loading") {
                           auto* o = s.create("Bar");
                           bar = o->add_component<dd::Image>();
                           bar->set_fill_amount(bar_start);
                           if (n == "Splash") s.create("Splash")->add_component<Splash>()->fill = bar;
                           if (n == "Loading") s.create("Loading")->add_component<Loading>()->fillBar = bar;
                         }
                       },
                       nullptr});
    }
  }
  std::string scene() { return t->scenes().active_scene_name(); }
};

TEST(SceneFlow, SplashFillsForFourSecondsThenLoadsTheMainMenu) {
  Flow f;
  f.t->scenes().load("Splash");
  f.t->run_frame();
  f.t->run_for(3.9);
  EXPECT_EQ(f.scene(), "Splash");
  EXPECT_NEAR(f.bar->fill_amount(), 0.975f, 0.01f);
  f.t->run_for(0.2);
  EXPECT_EQ(f.scene(), "MainMenu");
}

TEST(SceneFlow, LoadingFinishesEvenWhenGameTimeWasStopped) {
  Flow f;
  dd::LogCapture log;
  f.t->clock().set_time_scale(0.0f);  // as the in-game exit leaves it without an interstitial
  f.t->scenes().load("Loading");
  f.t->run_frame();
  f.t->run_for(4.4);
  EXPECT_EQ(f.scene(), "Loading");
  f.t->run_for(0.3);
  EXPECT_EQ(f.scene(), "MainMenu");  // nothing wrote scenename: the menu
  EXPECT_TRUE(log.has_line("Loading"));
  EXPECT_TRUE(log.has_line("Complete Load"));
}

TEST(SceneFlow, ALoadAlreadyAtNinetyPercentLeavesTheBarToItsTween) {
  Flow f(0.3f);  // the menu has nothing to prepare: its load is held at 0.9 from the start
  f.t->scenes().load("Loading");
  f.t->run_frame();
  f.t->run_for(0.55);
  EXPECT_NEAR(f.bar->fill_amount(), 0.3f, 0.01f);
  f.t->run_for(2.0);  // half of the 4 s from 0.3 to 1
  EXPECT_NEAR(f.bar->fill_amount(), 0.65f, 0.01f);
}

TEST(SceneFlow, TheLoadingBarFollowsTheProgressUntilNinetyPercent) {
  if (!dd::kThreadsAvailable)
    GTEST_SKIP() << "no threads in this build: the preparation runs inline and cannot wait for the test";
  Flow f;
  // A game scene whose preparation reports half its work and then waits for the test.
  std::atomic<bool> halfway{false}, release{false};
  f.t->scenes().add({"Slow", [](dd::Scene&) {},
                     [&](dd::LoadProgress& p) -> std::any {
                       p.set(0.5f);
                       halfway = true;
                       while (!release) std::this_thread::yield();
                       return {};
                     }});
  auto* sm_obj = f.t->persistent_scene().create("Sound");
  sm_obj->add_component<SoundManager>()->scenename = "Slow";
  f.t->scenes().load("Loading");
  f.t->run_for(0.55);
  while (!halfway) std::this_thread::yield();
  f.t->run_frames(2);
  EXPECT_NEAR(f.bar->fill_amount(), 0.45f, 1e-4f);  // 0.9 of the load is the preparation
  release = true;
  // Frames run until the worker is seen done: the bar holds still until then, and moves the frame after.
  for (int i = 0; i < 10000000 && f.bar->fill_amount() < 0.4501f; ++i) {
    f.t->run_frame();
    std::this_thread::yield();
  }
  f.t->run_for(2.0);  // the tween's half from 0.45 to 1
  EXPECT_NEAR(f.bar->fill_amount(), 0.725f, 0.02f);
  f.t->run_for(2.1);
  EXPECT_EQ(f.scene(), "Slow");
}

TEST(SceneFlow, LoadingLoadsTheSceneTheSoundManagerCarries) {
  Flow f;
  auto* sm_obj = f.t->persistent_scene().create("Sound");
  sm_obj->add_component<SoundManager>();
  ASSERT_TRUE(SoundManager::Instance);
  SoundManager::Instance->scenename = "runtime-scene";
  f.t->scenes().load("Loading");
  f.t->run_for(5.0);
  EXPECT_EQ(f.scene(), "runtime-scene");
}

TEST(MainMenu, PanelsSwitchAndBackOnPanelZeroDoesNothing) {
  dd::test::TestEngine t;
  MainMenuGame* m = nullptr;
  std::vector<dd::SceneObject*> panels;
  t.load("MainMenu", [&](dd::Scene& s) {
    for (int i = 0; i < 3; ++i) {
      panels.push_back(s.create("Panel" + std::to_string(i)));
      panels.back()->set_active(i == 0);
    }
    m = s.create("Menu")->add_component<MainMenuGame>();
    for (auto* p : panels) m->Panels.emplace_back(p);
  });
  m->BackBtn();
  EXPECT_EQ(m->currentPanel, 0);
  EXPECT_TRUE(panels[0]->active_self());
  m->Openpanel(2);
  m->Openpanel(1);
  EXPECT_EQ(m->adcheck, 2);
  m->BackBtn();  // no interstitial can be shown: switches at once and counts as an opening
  EXPECT_EQ(m->currentPanel, 0);
  EXPECT_EQ(m->adcheck, 0);
  EXPECT_TRUE(panels[0]->active_self());
  EXPECT_FALSE(panels[1]->active_self());
  EXPECT_FALSE(panels[2]->active_self());
}

TEST(SettingsPanels, PauseInGameAndNeverInTheMainMenu) {
  for (const char* scene : {"runtime-scene", "MainMenu"}) {
    dd::test::TestEngine t;
    Settings* st = nullptr;
    std::vector<dd::SceneObject*> panels;
    t.load(scene, [&](dd::Scene& s) {
      st = s.create("Settings")->add_component<Settings>();
      for (int i = 0; i < 2; ++i) {
        panels.push_back(s.create("P" + std::to_string(i)));
        panels.back()->set_active(false);
        st->Panel.emplace_back(panels.back());
      }
    });
    auto& in = dd::Input::of(*t);
    in.cursor_visible = false;
    in.cursor_lock = dd::CursorLock::Locked;
    bool game = std::string(scene) == "runtime-scene";
    st->OpenPanel(0);
    st->OpenPanel(1);  // closes panel 0 first and stays paused
    EXPECT_FALSE(panels[0]->active_self());
    EXPECT_TRUE(panels[1]->active_self());
    EXPECT_EQ(t->clock().time_scale(), game ? 0.0f : 1.0f) << scene;
    EXPECT_EQ(in.cursor_visible, game) << scene;
    st->ClosePanel(false);
    EXPECT_FALSE(panels[1]->active_self());
    EXPECT_EQ(t->clock().time_scale(), 1.0f);
    EXPECT_FALSE(in.cursor_visible);
    EXPECT_EQ(in.cursor_lock, dd::CursorLock::Locked);
    // Nothing open: there is nothing to deactivate, and the rest (resume, cursor) still happens.
    t->clock().set_time_scale(0.0f);
    in.cursor_visible = true;
    in.cursor_lock = dd::CursorLock::None;
    st->ClosePanel(false);
    EXPECT_EQ(st->open_panel(), nullptr);
    EXPECT_EQ(t->clock().time_scale(), game ? 1.0f : 0.0f) << scene;
    EXPECT_EQ(in.cursor_visible, !game) << scene;
    EXPECT_EQ(in.cursor_lock, game ? dd::CursorLock::Locked : dd::CursorLock::None) << scene;
  }
}

TEST(SettingsPanels, SlidersApplyAndStoreStoredVolumes) {
  dd::test::TestEngine t;
  dd::PreferenceStore::of(*t).set_float("Sound", 0.25f);
  dd::Slider *music = nullptr, *sound = nullptr;
  t.load("MainMenu", [&](dd::Scene& s) {
    s.create("Sound")->add_component<SoundManager>();
    music = s.create("Music")->add_component<dd::Slider>();
    sound = s.create("Effects")->add_component<dd::Slider>();
    auto* st = s.create("Settings")->add_component<Settings>();
    st->musicSlider = music;
    st->volumeSlider = sound;
  });
  t->run_frame();
  EXPECT_FLOAT_EQ(sound->value(), 0.25f);
  EXPECT_FLOAT_EQ(music->value(), 1.0f);
  music->set_value(0.5f);
  EXPECT_FLOAT_EQ(dd::PreferenceStore::of(*t).get_float("Music", 1), 0.5f);
  sound->set_value(0.75f);
  EXPECT_FLOAT_EQ(dd::PreferenceStore::of(*t).get_float("Sound", 1), 0.75f);
}

// The game's panels with the ad service started and an interstitial loaded, in a scene of `name`.
struct AdPanels {
  dd::test::AdsWorld w;
  Settings* st = nullptr;
  std::vector<dd::SceneObject*> panels;
  explicit AdPanels(const std::string& name) : w("app_open.fill=0") {
    w.start();
    w.t.load(name, [&](dd::Scene& s) {
      auto* o = s.create("Sound");
      auto* sm = o->add_component<SoundManager>();
      sm->btnClickSource = o->create_child("Click")->add_component<dd::AudioSource>();
      sm->musicSource = o->create_child("Music")->add_component<dd::AudioSource>();
      sm->btnclick = dd::AudioClip("click", dd::Mixer::kSampleRate, std::vector<float>(2000, 0.1f));
      sm->Menu = dd::AudioClip("menu", dd::Mixer::kSampleRate, std::vector<float>(48000, 0.1f));
      sm->GamePlay = dd::AudioClip("game", dd::Mixer::kSampleRate, std::vector<float>(48000, 0.1f));
      st = s.create("Settings")->add_component<Settings>();
      for (int i = 0; i < 2; ++i) {
        panels.push_back(s.create("P" + std::to_string(i)));
        panels.back()->set_active(false);
        st->Panel.emplace_back(panels.back());
      }
    });
  }
  int clicks() {
    int n = 0;
    for (const auto& v : dd::Mixer::of(*w.t).voices()) n += v.clip == "click";
    return n;
  }
  bool medium_shown() { return w.ads->MediumBannerMediumEcpm && w.ads->MediumBannerMediumEcpm->visible(); }
};

TEST(SettingsPanels, PanelZeroAsksForAnInterstitialOnlyInASceneNamedGamePlay) {
  for (const char* name : {"GamePlay", "runtime-scene"}) {
    SCOPED_TRACE(name);
    AdPanels p(name);
    ASSERT_EQ(p.w.ads->iAdStatus, AdsStatus::Loaded);
    p.st->OpenPanel(0);
    // The ad service's fake loading screen went with the first scene: a request shows the ad at once.
    EXPECT_EQ(p.w.overlay(), std::string(name) == "GamePlay" ? "interstitial" : "none");
  }
}

TEST(SettingsPanels, TheBannerGoesWithPanelZeroAndEveryCloseOffersAnInterstitial) {
  AdPanels p("runtime-scene");
  p.st->OpenPanel(0);
  EXPECT_TRUE(p.medium_shown());
  EXPECT_EQ(p.clicks(), 1);
  EXPECT_EQ(p.w.overlay(), "none");
  p.st->OpenPanel(1);  // closes panel 0 on the way: a click of its own and its interstitial
  EXPECT_EQ(p.clicks(), 3);
  EXPECT_FALSE(p.medium_shown());
  EXPECT_EQ(p.w.overlay(), "interstitial");
  EXPECT_EQ(p.w.t->clock().time_scale(), 0.0f);
  EXPECT_TRUE(p.panels[1]->active_self());
}

TEST(SettingsPanels, MainMenuExitLeavesThroughTheLoadingScreenWithTheMenuMusic) {
  AdPanels p("runtime-scene");
  p.w.t->scenes().add(
      {"Loading", [](dd::Scene& s) { s.create("Loading")->add_component<Loading>(); }, nullptr});
  p.w.t->scenes().add({"MainMenu", [](dd::Scene&) {}, nullptr});
  p.w.t->run_for(3.5);  // the next interstitial is loaded
  p.w.net.close_overlay();
  SoundManager::Instance->PlayMusic(true);
  p.st->OpenPanel(0);
  p.st->MainMenuExit();  // no fake loading screen in reach: the ad shows and the exit carries on
  EXPECT_EQ(SoundManager::Instance->musicSource->clip().name(), "menu");
  EXPECT_EQ(SoundManager::Instance->scenename, "MainMenu");
  EXPECT_FALSE(p.medium_shown());
  p.w.t->run_frame();
  EXPECT_EQ(p.w.t->scenes().active_scene_name(), "Loading");
  p.w.t->run_frame();
  EXPECT_EQ(p.w.t->clock().time_scale(), 1.0f);  // the loading screen restarted game time
}

}  // namespace
