#include "scenes/hud.hpp"

#include <string>

#include "coins/targets.hpp"
#include "digging/dig_feedback.hpp"
#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "frontend/settings.hpp"
#include "items/dig_item_manager.hpp"
#include "items/item_detect.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/toast.hpp"
#include "scenes/player.hpp"
#include "scenes/sell_shop_panel.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"
#include "state/pref_keys.hpp"

namespace scenes {

using namespace ui_path;
using dd::UiForm;

// On a tall screen the top banner spans about the whole width and the bottom one too, so the HUD
// stacks down the left from under the top banner and keeps its buttons above the bottom one; on a
// compact screen the buttons grow to a fingertip (60 units, 45 points or more on a phone).
constexpr float kTallTop = 92.0f;      // below the top banner's 82 units at most
constexpr float kTallBottom = -92.0f;  // above the bottom banner

EnergyHud build_energy_hud(dd::SceneObject* ui, ShowelParticle* shovel) {
  dd::Ref<ShowelParticle> s(shovel);
  EnergyHud h;
  // The headings stand over the sky as often as over the ground: outlined.
  place_for(
      label(ui, "Energy Label", "ENERGY", {{0.0f, 0.0f}, {90, 26}, {160, 30}}, 22.0f, dd::TextAlign::Left),
      UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop + 68}, {160, 30}})
      ->outline = true;
  h.energy = slider(ui, ui_name(kEnergy), {{0.0f, 0.0f}, {180, 58}, {320, 26}}, 0.0f, 100.0f, 100.0f);
  place_for(h.energy, UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop + 100}, {320, 26}});
  h.energy->interactable = false;
  h.energy->show_handle = false;
  h.energy->fill_color = {0.95f, 0.75f, 0.15f, 1.0f};
  h.text = label(ui, ui_name(kEnergyTxt), "100 / 100", {{0.0f, 0.0f}, {180, 58}, {320, 26}}, 20.0f);
  place_for(h.text, UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop + 100}, {320, 26}});
  // Light with a dark outline: readable on the yellow fill and on the empty bar alike.
  h.text->outline = true;
  h.info = label(ui, "EnergyInfo", "Out of energy! Refill at the pump or press R (10 coins).",
                 {{0.5f, 0.3f}, {0, 0}, {900, 40}}, 28.0f);
  h.info->color = {1.0f, 0.5f, 0.4f, 1.0f};
  h.info->outline = true;  // over the 3D view
  h.info->object().set_active(false);
  // On a compact screen under the energy and bag on the left, clear of the find's name in the middle;
  // on a tall one between them and the crosshair.
  place_for(h.info, UiForm::Compact, {{0.0f, 0.0f}, {24, 220}, {350, 90}});
  place_for(h.info, UiForm::Tall, {{0.5f, 0.0f}, {0, kTallTop + 262}, {440, 64}});
  dd::Button* refill = button(
      ui, "RefillBtn", "+ ENERGY 10c", {{0.0f, 0.0f}, {100, 100}, {160, 40}},
      [s] {
        if (s) s->FillEnergy();
      },
      dd::Key::R);
  place_for(refill, UiForm::Compact, {{0.0f, 0.0f}, {100, 94}, {160, 60}});
  place_for(refill, UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop + 134}, {160, 60}});
  dd::Button* refill_ad =
      button(ui, ui_name(kRefillAdBtn), "+ ENERGY (AD)", {{0.0f, 0.0f}, {270, 100}, {160, 40}}, [s] {
        if (s) s->FillEnergyAd();
      });
  place_for(refill_ad, UiForm::Compact, {{0.0f, 0.0f}, {270, 94}, {160, 60}});
  place_for(refill_ad, UiForm::Tall, {{0.0f, 0.0f}, {180, kTallTop + 134}, {160, 60}});
  shovel->Energy = h.energy;
  shovel->EnergyTxt = h.text;
  shovel->EnergyInfo = h.info;
  return h;
}

BagHud build_bag_hud(dd::SceneObject* ui, ItemDetect* detect) {
  BagHud h;
  dd::Label* heading =
      label(ui, "Bag Label", "BAG", {{0.0f, 0.0f}, {90, 140}, {160, 30}}, 22.0f, dd::TextAlign::Left);
  heading->outline = true;
  place_for(heading, UiForm::Compact, {{0.0f, 0.0f}, {90, 158}, {160, 30}});
  place_for(heading, UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop + 202}, {160, 30}});
  h.bar = slider(ui, "BagBar", {{0.0f, 0.0f}, {180, 170}, {320, 22}}, 0.0f, 5.0f, 0.0f);
  place_for(h.bar, UiForm::Compact, {{0.0f, 0.0f}, {180, 190}, {320, 22}});
  place_for(h.bar, UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop + 234}, {320, 22}});
  h.bar->interactable = false;
  h.bar->show_handle = false;
  h.bar->fill_color = {0.45f, 0.8f, 0.4f, 1.0f};
  h.info = label(ui, ui_name(kBagInfo), "0 / 5", {{0.0f, 0.0f}, {180, 170}, {320, 22}}, 18.0f);
  h.info->outline = true;
  place_for(h.info, UiForm::Compact, {{0.0f, 0.0f}, {180, 190}, {320, 22}});
  place_for(h.info, UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop + 234}, {320, 22}});
  detect->BagBar = h.bar;
  detect->BagInfo = h.info;
  return h;
}

dd::SceneObject* coin_counter(dd::SceneObject* ui) {
  dd::SceneObject* c = rect(ui, "Coins", {{1.0f, 0.0f}, {-130, 40}, {220, 54}});
  c->add_component<dd::Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.45f);
  place_for(c, UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop}, {220, 54}});
  label(c, "Number",
        std::to_string(Pref::get(dd::PreferenceStore::of(ui->scene().engine()), Pref::CoinCounter)),
        {{0.5f, 0.5f}, {22, 0}, {160, 50}}, 32.0f, dd::TextAlign::Right)
      ->bold = true;
  rect(c, "Landing", {{0.0f, 0.5f}, {28, 0}, {40, 40}});
  image(c, "Icon", {{0.0f, 0.5f}, {28, 0}, {36, 36}}, {1.0f, 0.82f, 0.2f, 1.0f}, "Coin");
  return c;
}

dd::SceneObject* build_dig_mode(dd::SceneObject* ui, ShowelParticle* shovel) {
  dd::Ref<ShowelParticle> s(shovel);
  dd::Button* dig = key_hint(button(
                                 ui, "DigBtn", "DIG", {{1.0f, 1.0f}, {-110, -60}, {180, 70}},
                                 [s] {
                                   if (s) s->ToggleDig();
                                 },
                                 dd::Key::F),
                             " (F)");
  place_for(dig, UiForm::Tall, {{1.0f, 1.0f}, {-12, kTallBottom}, {180, 80}});
  // The badge sits right over the button.
  dd::SceneObject* dig_on = rect(ui, ui_name(kDigOn), {{1.0f, 1.0f}, {-110, -136}, {180, 30}});
  place_for(dig_on, UiForm::Tall, {{1.0f, 1.0f}, {-12, kTallBottom - 86}, {180, 30}});
  dig_on->add_component<dd::Image>()->color = glm::vec4(0.2f, 0.7f, 0.25f, 0.85f);
  label(dig_on, "Text", "DIG MODE ON", {{0.5f, 0.5f}, {0, 0}, {180, 30}}, 18.0f)->bold = true;
  dig_on->set_active(false);
  shovel->DigOn = dig_on;
  return dig_on;
}

DetectorHud build_detector_hud(dd::SceneObject* ui, ItemDetect* detect) {
  dd::Engine& e = ui->scene().engine();
  DetectorHud h;
  h.name = label(ui, "ItemName", "", {{0.5f, 0.58f}, {0, 0}, {500, 40}}, 30.0f);
  h.name->bold = true;
  h.name->object().set_active(false);
  place_for(h.name, UiForm::Compact, {{0.5f, 0.62f}, {0, 0}, {340, 40}});
  place_for(h.name, UiForm::Tall, {{0.5f, 0.55f}, {0, 0}, {440, 40}});
  dd::Button* grab = key_hint(button(ui, ui_name(kGrabButton), "GRAB", {{0.5f, 0.66f}, {0, 0}, {200, 56}},
                                     [&e] { dd::Input::of(e).press_button("Interact"); }),
                              " (E)");
  place_for(grab, UiForm::Compact, {{0.5f, 0.76f}, {0, 0}, {220, 64}});
  place_for(grab, UiForm::Tall, {{0.5f, 0.62f}, {0, 0}, {220, 64}});
  grab->object().set_active(false);
  h.grab_button = &grab->object();
  // The full bag's message stays until the finds are sold: under the grab button, on two lines clear
  // of the buttons on the right; on a compact screen under the empty-energy message on the left.
  h.inform = label(ui, "Inform", ItemDetect::kBagFullText, {{0.5f, 0.74f}, {0, 12}, {500, 64}}, 26.0f);
  h.inform->color = {1.0f, 0.5f, 0.4f, 1.0f};
  h.inform->outline = true;
  h.inform->object().set_active(false);
  place_for(h.inform, UiForm::Compact, {{0.0f, 0.0f}, {24, 316}, {350, 90}});
  place_for(h.inform, UiForm::Tall, {{0.5f, 0.62f}, {0, 66}, {440, 60}});
  detect->GrabButton = h.grab_button;
  detect->Name_Display = h.name;
  detect->Inform = h.inform;
  return h;
}

void build_dig_feedback(dd::SceneObject* ui, const Player& p, dd::Image* crosshair) {
  auto* f = ui->add_component<DigFeedback>();
  f->tool = p.tool;
  f->shovel = p.shovel;
  f->view = p.view;
  f->crosshair = crosshair;
  f->groundLayers = dd::layer_bit(dd::layer::Terrain);
  dd::Label* far = label(ui, "TooFar", DigFeedback::kTooFarText, {{0.5f, 0.5f}, {0, 34}, {200, 30}}, 22.0f);
  far->outline = true;
  far->color = {1.0f, 0.85f, 0.5f, 1.0f};
  far->object().set_active(false);
  f->tooFar = &far->object();
  // "+1 Rusty Coin" for a moment after every grab, above the detector's name.
  dd::Label* got = label(ui, "Collected", "", {{0.5f, 0.38f}, {0, 0}, {600, 40}}, 30.0f);
  got->outline = true;
  got->color = {1.0f, 0.9f, 0.45f, 1.0f};
  got->object().set_active(false);
  // Top middle on a compact screen, between the energy and the coins; where the find's name shows on a
  // tall one, since the find is gone.
  place_for(got, UiForm::Compact, {{0.5f, 0.0f}, {0, 120}, {240, 40}});
  place_for(got, UiForm::Tall, {{0.5f, 0.55f}, {0, 0}, {440, 40}});
  p.detect->Collected = got->object().add_component<dd::Toast>();
}

namespace {

// The hint, bottom right, and its countdown at the top; the item registry drives them.
void build_hint(dd::SceneObject* ui, DigItemManager* registry) {
  dd::Button* hint = key_hint(button(
                                  ui, "HintBtn", "HINT", {{1.0f, 1.0f}, {-140, -252}, {240, 56}},
                                  [r = dd::Ref<DigItemManager>(registry)] {
                                    if (r) r->ViewItems();
                                  },
                                  dd::Key::H),
                              " (H)");
  place_for(hint, UiForm::Compact, {{1.0f, 1.0f}, {-140, -256}, {240, 64}});
  place_for(hint, UiForm::Tall, {{0.0f, 1.0f}, {12, kTallBottom - 72}, {240, 64}});
  // Under the top banner, between the energy and the coins; on a tall screen under the bag.
  dd::SceneObject* timer = rect(ui, ui_name(kHintTimer), {{0.5f, 0.0f}, {0, 86}, {300, 40}});
  place_for(timer, UiForm::Tall, {{0.0f, 0.0f}, {12, kTallTop + 266}, {300, 40}});
  timer->add_component<dd::Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.5f);
  dd::Label* timer_txt = label(timer, "TimerTxt", "", {{0.5f, 0.5f}, {0, 0}, {300, 40}}, 24.0f);
  timer->set_active(false);
  registry->TimerTxt = timer_txt;
  registry->TimerTxtparent = timer;
  registry->ViewBtn = hint;
}

// The pause button toggles: Escape opens the pause panel and closes whichever panel is open.
void pause_button(dd::SceneObject* ui, Settings* settings) {
  dd::Button* pause = button(
      ui, ui_name(kPauseBtn), "II", {{1.0f, 0.0f}, {-40, 100}, {56, 56}},
      [set = dd::Ref<Settings>(settings)] {
        if (!set) return;
        if (set->open_panel())
          set->ClosePanel(false);
        else
          set->OpenPanel(0);
      },
      dd::Key::Escape);
  place_for(pause, UiForm::Compact, {{1.0f, 0.0f}, {-40, 100}, {64, 64}});
  place_for(pause, UiForm::Tall, {{1.0f, 0.0f}, {-12, kTallTop}, {64, 64}});
}

// Opens and closes the sell-and-shop panel (Tab). Made before the panel, so the open panel covers it
// like the rest of the HUD instead of the button standing on the shop's details.
dd::Button* shop_button(dd::SceneObject* ui) {
  dd::Button* shop = key_hint(
      button(ui, "ShopBtn", "SELL & SHOP", {{1.0f, 1.0f}, {-140, -182}, {240, 56}}, nullptr, dd::Key::Tab),
      " (TAB)");
  place_for(shop, UiForm::Compact, {{1.0f, 1.0f}, {-140, -182}, {240, 64}});
  place_for(shop, UiForm::Tall, {{0.0f, 1.0f}, {12, kTallBottom}, {240, 64}});
  return shop;
}

}  // namespace

Hud build_hud(dd::Scene& scene, const HudRefs& refs) {
  const Player& p = *refs.player;
  Hud h;
  h.canvas = canvas(scene, kCanvas);
  dd::SceneObject* ui = h.canvas;

  dd::Image* crosshair =
      image(ui, "Crosshair", {{0.5f, 0.5f}, {0, 0}, {8, 8}}, {1.0f, 1.0f, 1.0f, 0.8f}, "Circle");
  crosshair->raycast_target = false;
  build_energy_hud(ui, p.shovel);
  p.shovel->Indicate = refs.energy_marker;
  build_bag_hud(ui, p.detect);
  dd::SceneObject* coins = coin_counter(ui);
  scene.create("Targets")->add_component<Targets>()->Text_Targets.emplace_back(coins);
  build_dig_mode(ui, p.shovel);
  build_detector_hud(ui, p.detect);
  build_dig_feedback(ui, p, crosshair);
  build_hint(ui, refs.registry);
  pause_button(ui, refs.settings);

  dd::Button* shop = shop_button(ui);
  // The sell-and-shop panel; it starts active so the shop and the sell panel start with the scene.
  SellShopRefs shop_refs;
  shop_refs.detect = p.detect;
  shop_refs.shovel = p.shovel;
  shop_refs.dig = p.tool;
  shop_refs.sell_marker = refs.sell_marker;
  shop_refs.shovel_models = p.shovel_models;
  h.sell_shop = build_sell_shop_panel(ui, shop_refs).root;
  p.shovel->SellShop = h.sell_shop;
  shop->on_click.add([s = dd::Ref<ShowelParticle>(p.shovel), panel = dd::Ref<dd::SceneObject>(h.sell_shop)] {
    if (s && panel) s->SellShopPanel(!panel->active_self());
  });

  h.pause = build_pause_panel(ui, refs.settings);
  h.settings_panel = build_settings_panel(ui, refs.settings);
  refs.settings->Panel = {dd::Ref<dd::SceneObject>(h.pause), dd::Ref<dd::SceneObject>(h.settings_panel)};
  refs.settings->terrainRuntime = refs.service;

  h.ad_break = build_ad_break_panel(ui, refs.ad_timer);
  return h;
}

}  // namespace scenes
