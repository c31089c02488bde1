// The sell-and-shop panel of the game scene, and the shop's catalogue.
#include "scenes/sell_shop_panel.hpp"

#include "scenes/models.hpp"

#include <string>

#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "items/item_detect.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/material_library.hpp"
#include "platform/gfx/primitives.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/ui/form_pages.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/view_3d.hpp"
#include "scenes/game_content.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"
#include "selling/item_sell.hpp"
#include "shop/shop_item.hpp"

namespace scenes {

const std::vector<ItemValues>& shovel_catalogue() {
  // Id, Price, ItemName, Radius (cm shown), EnergyUse (per dig), digval (dig size), isShovel
  static const std::vector<ItemValues> list{
      {1, 0, "Rusty Shovel", 50, 5, 0.5f, true},       {2, 150, "Iron Shovel", 65, 4, 0.65f, true},
      {3, 400, "Steel Spade", 80, 4, 0.8f, true},      {4, 900, "Golden Shovel", 100, 3, 1.0f, true},
      {5, 2000, "Diamond Drill", 125, 2, 1.25f, true},
  };
  return list;
}

const std::vector<ItemValues>& bag_catalogue() {
  // Id, Price, ItemName, Radius (capacity), EnergyUse (maximum energy), digval (unused), isShovel
  static const std::vector<ItemValues> list{
      {1, 0, "Pouch", 5, 100, 0.0f, false},
      {2, 120, "Satchel", 8, 130, 0.0f, false},
      {3, 350, "Backpack", 12, 160, 0.0f, false},
      {4, 800, "Rucksack", 16, 200, 0.0f, false},
      {5, 1800, "Expedition Pack", 24, 260, 0.0f, false},
  };
  return list;
}

namespace {

const glm::vec4 kAreaColour{0.16f, 0.13f, 0.1f, 0.95f};
const glm::vec4 kRowColour{0.26f, 0.21f, 0.15f, 1.0f};
const glm::vec4 kTabColour{0.4f, 0.32f, 0.22f, 1.0f};
const glm::vec4 kSelectedColour{0.98f, 0.78f, 0.3f, 1.0f};
const glm::vec4 kGreen{0.35f, 0.75f, 0.35f, 1.0f};

// A rect of `size` whose centre sits at (x, y) from its parent's top-left corner.
Place at(float x, float y, float w, float h) {
  return {{0.0f, 0.0f}, {x - w * 0.5f, y - h * 0.5f}, {w, h}};
}

// The same on a compact screen (a phone on its side, a 4:3 monitor): the panel is laid out in about
// 1108 x 520 units, clear of the top banner and the medium banner in the bottom-left corner, with
// buttons a fingertip high.
template <class T>
T* compact(T* o, const Place& p) {
  return place_for(o, dd::UiForm::Compact, p);
}

// And on a tall screen (a phone held upright): one area at a time, 456 units wide, between the tabs
// under the top banner and the medium banner at the bottom.
template <class T>
T* tall(T* o, const Place& p) {
  return place_for(o, dd::UiForm::Tall, p);
}

// A part of a preview model: a primitive with its own instance of the default material.
void model_part(dd::SceneObject& parent, const std::string& name, dd::MeshPtr mesh, glm::vec3 position,
                glm::vec4 colour) {
  dd::SceneObject* part = parent.create_child(name);
  part->transform().set_local_position(position);
  part->add_component<dd::MeshFilter>()->shared_mesh = std::move(mesh);
  auto* renderer = part->add_component<dd::MeshRenderer>();
  if (dd::MaterialPtr base = dd::MaterialLibrary::of(parent.engine()).load("Materials/Default")) {
    dd::MaterialPtr m = base->instance();
    m->set_color("_Color", colour);
    renderer->set_shared_material(m);
  }
}

const glm::vec4& tier_colour(int id) {
  static const glm::vec4 colours[] = {{0.55f, 0.35f, 0.2f, 1.0f},
                                      {0.55f, 0.57f, 0.6f, 1.0f},
                                      {0.78f, 0.82f, 0.88f, 1.0f},
                                      {1.0f, 0.8f, 0.2f, 1.0f},
                                      {0.45f, 0.9f, 1.0f, 1.0f}};
  const int i = id < 1 ? 0 : (id > 5 ? 4 : id - 1);
  return colours[i];
}

// The same model the player holds once the entry is equipped.
dd::Template shovel_model(const ItemValues& v) {
  const int level = v.Id;
  return dd::Template(v.ItemName, [level](dd::SceneObject& o) { add_tool_parts(&o, level); });
}

dd::Template bag_model(const ItemValues& v) {
  const glm::vec4 cloth = tier_colour(v.Id);
  const float radius = 0.28f + 0.04f * static_cast<float>(v.Id);
  return dd::Template(v.ItemName, [cloth, radius](dd::SceneObject& o) {
    model_part(o, "Sack", dd::make_sphere(radius), {0.0f, 0.0f, 0.0f}, cloth);
    model_part(o, "Neck", dd::make_cylinder(radius * 0.45f, 0.2f), {0.0f, radius + 0.05f, 0.0f},
               cloth * 0.8f);
    model_part(o, "Tie", dd::make_cylinder(radius * 0.5f, 0.05f), {0.0f, radius, 0.0f},
               {0.3f, 0.2f, 0.1f, 1.0f});
  });
}

// The sell list's columns: a row's labels and SELL button, and the headings over them, each at its
// centre x and width in the row, on a wide screen and on a tall one (the rows are 424 units wide there).
struct SellColumn {
  float x, w, tall_x, tall_w;
};
constexpr SellColumn kNameColumn{100, 190, 75, 140}, kQtyColumn{232, 60, 172, 50},
    kEachColumn{300, 70, 230, 60}, kTotalColumn{375, 80, 295, 64}, kSellColumn{458, 76, 376, 84};

// A row's cell on compact and tall screens, `touch_h` high in a fingertip row (64).
template <class T>
T* cell(T* o, const SellColumn& c, float touch_h) {
  compact(o, at(c.x, 32, c.w, touch_h));
  return tall(o, at(c.tall_x, 32, c.tall_w, touch_h));
}

// One row of the sell list: name, quantity, unit price, total and its sell button.
dd::Template sell_row_template() {
  return dd::Template("ItemRow", [](dd::SceneObject& o) {
    o.layer = dd::layer::UI;
    o.add_component<dd::UiRect>()->size = {500.0f, 44.0f};
    compact(&o, {{0.0f, 0.0f}, {0, 0}, {500, 64}});
    tall(&o, {{0.0f, 0.0f}, {0, 0}, {424, 64}});
    o.add_component<dd::Image>()->color = kRowColour;
    auto* row = o.add_component<ItemSell>();
    auto text = [&](const char* name, const char* value, const SellColumn& c, dd::TextAlign align) {
      return cell(label(&o, name, value, at(c.x, 22, c.w, 40), 20.0f, align), c, 40);
    };
    row->_name = text("Name", "", kNameColumn, dd::TextAlign::Left);
    row->_quantity = text("Quantity", "x0", kQtyColumn, dd::TextAlign::Centre);
    row->_price = text("Price", "$0", kEachColumn, dd::TextAlign::Centre);
    row->_totalPrice = text("Total", "$0", kTotalColumn, dd::TextAlign::Centre);
    const SellColumn& sc = kSellColumn;
    row->SellBtn = cell(
        button(&o, "SellBtn", "SELL", at(sc.x, 22, sc.w, 36), nullptr, dd::Key::Unknown, kGreen), sc, 60);
  });
}

dd::AudioSource* effects_source(dd::SceneObject* o) {
  return o->create_child("Audio")->add_component<dd::AudioSource>();
}

// One list of the shop: a button per catalogue entry, with its frame, name, price and owned badge.
dd::SceneObject* shop_entries(dd::SceneObject* list, Shop* shop, const std::string& name,
                              const std::vector<ItemValues>& catalogue, bool shovels) {
  dd::SceneObject* c = rect(list, name, {{0, 0}, {0, 0}, {240, 0}});
  c->add_component<dd::LayoutGroup>()->spacing = 6.0f;
  for (const ItemValues& v : catalogue) {
    dd::Button* b = button(c, (shovels ? "Shovel" : "Bag") + std::to_string(v.Id), "",
                           {{0, 0}, {0, 0}, {224, 92}}, nullptr, dd::Key::Unknown, kRowColour);
    dd::SceneObject* e = &b->object();
    auto* item = e->add_component<ShopItem>();
    item->_manager = shop;
    item->Data = v;
    item->isDefaultUnlocked = v.Id == 1;
    item->Display_template = shovels ? shovel_model(v) : bag_model(v);
    dd::Image* frame =
        image(e, "Frame", {{0.5f, 0.5f}, {0, 0}, {224, 92}}, glm::vec4(1.0f, 0.85f, 0.3f, 0.3f));
    frame->raycast_target = false;
    frame->object().set_active(false);
    item->Outline_obj = &frame->object();
    label(e, "Name", v.ItemName, at(112, 24, 210, 34), 22.0f)->bold = true;
    dd::Image* price =
        image(e, "PriceBadge", at(112, 64, 120, 32), glm::vec4(0.1f, 0.08f, 0.05f, 0.9f), "RoundedRect");
    price->raycast_target = false;
    item->Price_obj = &price->object();
    item->PriceTxt = label(&price->object(), "PriceTxt", std::to_string(v.Price),
                           {{0.5f, 0.5f}, {0, 0}, {120, 32}}, 22.0f);
    item->PriceTxt->color = kSelectedColour;
    dd::Label* owned = label(e, "OwnedBadge", "OWNED", at(112, 64, 120, 32), 20.0f);
    owned->color = kGreen;
    item->UnlockObj = &owned->object();
  }
  return c;
}

// The sell list: headings over their columns, the scrolling rows, the total and SELL ALL.
SellMenu* build_sell_area(dd::SceneObject* root, const SellShopRefs& refs, dd::ClipLibrary& clips) {
  dd::SceneObject* area = tall(compact(rect(root, "Sell", at(330, 280, 580, 350)), at(302, 199, 580, 270)),
                               at(240, 303, 456, 290));
  area->add_component<dd::Image>()->color = kAreaColour;
  tall(label(area, "Heading", "SELL YOUR FINDS", at(290, 22, 540, 36), 28.0f), at(228, 22, 420, 36))->bold =
      true;
  // The column headings stand right over the rows' own columns: the rows sit in "Rows" (20 units in,
  // 8 on a tall screen) behind the layout's 8 units of padding, and so do the headings.
  dd::SceneObject* columns = tall(rect(area, "Columns", at(290, 54, 540, 22)), at(228, 54, 440, 22));
  constexpr float kRowX = 28.0f - 20.0f;  // a row's x within "Columns"
  auto heading = [&](const char* name, const SellColumn& c, dd::TextAlign align) {
    tall(label(columns, name, name, at(kRowX + c.x, 11, c.w, 22), 18.0f, align),
         at(kRowX + c.tall_x, 11, c.tall_w, 22));
  };
  heading("Item", kNameColumn, dd::TextAlign::Left);
  heading("Qty", kQtyColumn, dd::TextAlign::Centre);
  heading("Each", kEachColumn, dd::TextAlign::Centre);
  heading("Total", kTotalColumn, dd::TextAlign::Centre);
  dd::SceneObject* rows = tall(compact(rect(area, "Rows", at(290, 170, 540, 196)), at(290, 135, 540, 120)),
                               at(228, 150, 440, 140));
  rows->add_component<dd::Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.25f);
  auto* scroll = rows->add_component<dd::ScrollView>();
  dd::SceneObject* content =
      tall(rect(rows, "Content", {{0, 0}, {0, 0}, {540, 0}}), {{0, 0}, {0, 0}, {440, 0}});
  content->add_component<dd::LayoutGroup>()->spacing = 6.0f;
  scroll->set_content(content);
  dd::Label* total = compact(label(area, "TotalAmount", "Total Amount : $0", at(180, 310, 330, 36), 26.0f),
                             at(180, 232, 330, 36));
  tall(total, at(130, 255, 240, 60));
  total->bold = true;

  auto* sell = area->add_component<SellMenu>();
  for (const ItemKind& kind : item_kinds()) sell->AllItems_Data.push_back({kind.name, kind.price});
  sell->Indicate = refs.sell_marker;
  sell->Template = sell_row_template();
  sell->_parent = content;
  sell->TotalAmount = total;
  sell->_fillBag = refs.detect;
  sell->_source = effects_source(area);
  sell->_clip = {clips.get("coins"), clips.get("sale")};
  dd::Ref<SellMenu> sell_ref(sell);
  dd::Button* all = button(
      area, "SellAll", "SELL ALL", at(450, 310, 200, 44),
      [sell_ref] {
        if (!sell_ref) return;
        sell_ref->PlayBtnSound();
        sell_ref->SellAllItems();
      },
      dd::Key::Unknown, kGreen);
  compact(all, at(450, 232, 200, 60));
  tall(all, at(355, 255, 190, 60));

  return sell;
}

// The shop: the two tabs, free coins, the list, the 3D preview and the buy and equip buttons.
Shop* build_shop_area(dd::SceneObject* root, const SellShopRefs& refs, dd::ClipLibrary& clips) {
  // It ends above the close button.
  dd::SceneObject* shop_area = tall(
      compact(rect(root, "Shop", at(960, 365, 620, 520)), at(850, 284, 500, 440)), at(240, 356, 456, 396));
  shop_area->add_component<dd::Image>()->color = kAreaColour;
  auto* shop = shop_area->add_component<Shop>();
  dd::Ref<Shop> shop_ref(shop);

  auto tab = [&](const std::string& name, const std::string& caption, float x, float tall_x) {
    dd::Button* b = button(shop_area, name, "", at(x, 34, 140, 46), nullptr, dd::Key::Unknown, kTabColour);
    compact(b, at(x - 5, 34, 140, 60));
    tall(b, at(tall_x, 34, 140, 60));
    // The first child is the tab's selected look, shown while its list is.
    image(&b->object(), "Selected", {{0.5f, 0.5f}, {0, 0}, {140, 46}}, kSelectedColour)->raycast_target =
        false;
    dd::Label* l = label(&b->object(), "Text", caption, {{0.5f, 0.5f}, {0, 0}, {140, 46}}, 24.0f);
    l->color = glm::vec4(0.1f, 0.07f, 0.03f, 1.0f);
    l->bold = true;
    return b;
  };
  shop->ShovelBtn = tab("ShovelBtn", "SHOVELS", 85, 80);
  shop->BagBtn = tab("BagBtn", "BAGS", 235, 228);
  shop->BagBtn->object().child(0)->set_active(false);

  dd::Button* free = button(
      shop_area, "FreeCoins", "+100 COINS", at(420, 34, 190, 46),
      [shop_ref] {
        if (shop_ref) shop_ref->RewardedCoins();
      },
      dd::Key::Unknown, kGreen);
  compact(free, at(400, 34, 180, 60));
  tall(free, at(375, 34, 150, 60));

  dd::SceneObject* list =
      tall(compact(rect(shop_area, "List", at(130, 330, 240, 530)), at(125, 255, 230, 370)),
           at(120, 180, 230, 220));
  list->add_component<dd::Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.25f);
  auto* list_scroll = list->add_component<dd::ScrollView>();
  shop->_scroll = list_scroll;

  shop->ShovelContent = shop_entries(list, shop, "Shovels", shovel_catalogue(), true);
  shop->BagContent = shop_entries(list, shop, "Bags", bag_catalogue(), false);
  shop->BagContent->set_active(false);
  list_scroll->set_content(shop->ShovelContent.get());

  auto* preview = tall(compact(rect(shop_area, "Preview", at(455, 180, 300, 200)), at(370, 160, 240, 180)),
                       at(345, 150, 210, 160))
                      ->add_component<dd::View3D>();
  preview->background = glm::vec4(0.08f, 0.1f, 0.12f, 1.0f);
  preview->camera_distance = 2.2f;
  shop->ItemDisplay = preview;
  shop->Display_txt =
      compact(label(shop_area, "Display_txt", "", at(375, 355, 140, 120), 22.0f, dd::TextAlign::Left),
              at(305, 320, 110, 120));
  tall(shop->Display_txt.get(), at(75, 346, 140, 96));
  shop->DisplayInfo_txt =
      compact(label(shop_area, "DisplayInfo_txt", "", at(530, 355, 160, 120), 22.0f, dd::TextAlign::Left),
              at(430, 320, 130, 120));
  tall(shop->DisplayInfo_txt.get(), at(225, 346, 150, 96));

  dd::Button* buy =
      compact(button(shop_area, "PriceBtn", "0", at(455, 470, 220, 52), nullptr), at(370, 410, 240, 60));
  tall(buy, at(345, 266, 210, 60));
  shop->PriceBtn = buy;
  shop->Price_txt = buy->object().find("Text")->get_component<dd::Label>();
  image(&buy->object(), "Coin", at(40, 26, 30, 30), kSelectedColour, "Coin")->raycast_target = false;
  dd::Button* equip = compact(
      button(shop_area, "EquipBtn", "Equip", at(455, 470, 220, 52), nullptr, dd::Key::Unknown, kGreen),
      at(370, 410, 240, 60));
  tall(equip, at(345, 266, 210, 60));
  shop->EquipBtn = equip;
  shop->Equip_txt = equip->object().find("Text")->get_component<dd::Label>();
  buy->object().set_active(false);
  equip->object().set_active(false);

  shop->_source = effects_source(shop_area);
  shop->_clips = {clips.get("click"), clips.get("purchase")};
  for (dd::SceneObject* m : refs.shovel_models) shop->Shovel.emplace_back(m);
  shop->_dig = refs.dig;
  shop->_shovelEng = refs.shovel;
  shop->_bagCap = refs.detect;

  return shop;
}

}  // namespace

SellShopPanel build_sell_shop_panel(dd::SceneObject* canvas, const SellShopRefs& refs) {
  dd::Engine& engine = canvas->engine();
  auto& clips = dd::ClipLibrary::of(engine);
  // Dark enough that the HUD's texts under it do not read through between the areas and the tabs.
  dd::SceneObject* root =
      panel(canvas, ui_path::ui_name(ui_path::kSellShop), glm::vec4(0.03f, 0.03f, 0.03f, 0.88f));

  // The top strip stays clear for the coin counter and the top banner, the right edge for the pause
  // button and the bottom-left corner for the medium banner shown while the panel is open.
  SellMenu* sell = build_sell_area(root, refs, clips);
  Shop* shop = build_shop_area(root, refs, clips);

  // Closing goes through the shovel, which swaps the banners back and shows an interstitial.
  dd::Ref<ShowelParticle> shovel_ref(refs.shovel);
  dd::Button* close = button(root, "Close", "CLOSE", at(1105, 655, 180, 44), [shovel_ref] {
    if (shovel_ref) shovel_ref->SellShopPanel(false);
  });
  compact(close, at(410, 420, 180, 60));
  tall(close, at(392, 122, 150, 60));

  // On a tall screen the sell list and the shop take turns, picked by two tabs beside CLOSE.
  auto* pages = root->add_component<dd::FormPages>();
  pages->tab_colour = kTabColour;
  pages->selected_colour = kSelectedColour;
  pages->pages = {{dd::Ref<dd::SceneObject>(&sell->object())}, {dd::Ref<dd::SceneObject>(&shop->object())}};
  dd::Ref<dd::FormPages> pages_ref(pages);
  const char* tab_names[] = {"SellTab", "ShopTab"};
  const char* tab_captions[] = {"SELL", "SHOP"};
  for (size_t i = 0; i < 2; ++i) {
    dd::Button* t = button(
        root, tab_names[i], tab_captions[i], at(82 + 150 * static_cast<float>(i), 122, 140, 60),
        [pages_ref, i] {
          if (pages_ref) pages_ref->show(i);
        },
        dd::Key::Unknown, kTabColour);
    pages->tabs.emplace_back(&t->object());
  }

  return {root, sell, shop};
}

}  // namespace scenes
