/*
 * Drives the sell-and-shop panel end to end through SellShopRig: finds go into the bag, rows are
 * sold by clicks, and the coins earned buy a bag and refill the shovel. The steps share the rig's
 * preference store, where CoinCounter changes at once and Coins catches up over later frames. Each
 * scene test creates the engine first, then the rig, and calls load() before it touches the panel.
 * The other checks cover the order of the two catalogues and the layout of the visible buttons.
 */
#include <gtest/gtest.h>

#include "platform/gfx/renderer.hpp"
#include "platform/ui/view_3d.hpp"
#include "scenes/ui_paths.hpp"
#include "tests/scenes/sell_shop_rig.hpp"

namespace dd::test {
namespace {

TEST(SellShopPanel, ACatalogueThatPlays) {
  const auto& shovels = scenes::shovel_catalogue();
  const auto& bags = scenes::bag_catalogue();
  ASSERT_EQ(shovels.size(), 5u);
  ASSERT_EQ(bags.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(shovels[i].Id, static_cast<int>(i + 1));
    EXPECT_EQ(bags[i].Id, static_cast<int>(i + 1));
    EXPECT_TRUE(shovels[i].isShovel);
    EXPECT_FALSE(bags[i].isShovel);
    // Entry 0 has no predecessor, and i - 1 on an unsigned index would wrap round.
    if (i == 0) continue;
    // Every step costs more and gives more.
    EXPECT_GT(shovels[i].Price, shovels[i - 1].Price);
    EXPECT_GT(shovels[i].digval, shovels[i - 1].digval);
    // Not strict, since neighbouring shovels may use the same energy: the second and third both
    // take 4 a dig.
    EXPECT_LE(shovels[i].EnergyUse, shovels[i - 1].EnergyUse);
    EXPECT_GT(bags[i].Price, bags[i - 1].Price);
    EXPECT_GT(bags[i].Radius, bags[i - 1].Radius);
    // For a bag this field holds the maximum energy, so more is better here: 100 for the first,
    // 130 for the second.
    EXPECT_GT(bags[i].EnergyUse, bags[i - 1].EnergyUse);
  }
  // The first of each is what a fresh store holds.
  EXPECT_FLOAT_EQ(shovels[0].digval, Pref::DigRadius.def);
  EXPECT_FLOAT_EQ(static_cast<float>(shovels[0].EnergyUse), Pref::UsageEng.def);
  EXPECT_EQ(bags[0].Radius, Pref::BagCapacity.def);
  EXPECT_FLOAT_EQ(static_cast<float>(bags[0].EnergyUse), Pref::MaxEnergy.def);
  EXPECT_EQ(shovels[0].Price + bags[0].Price, 0);
}

TEST(SellShopPanel, SellBuyEquipAndRefillByClicks) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  // Runs past the tenth of a second that the shop waits before it opens its first tab.
  te->run_for(0.12);
  ASSERT_TRUE(rig.shown(""));
  EXPECT_EQ(rig.text("Sell/TotalAmount"), "Total Amount : $0");

  // A bag full of finds, sold row by row from the panel.
  rig.grab("Gold Bar", 2);
  rig.grab("Silver Ring", 3);
  // 2 x 120 + 3 x 40 = 360; the five finds exactly fill the starting bag of 5.
  EXPECT_EQ(rig.text("Sell/TotalAmount"), "Total Amount : $360");
  ASSERT_TRUE(rig.click("Sell/Rows/Content/ItemRow/SellBtn"));  // the top row
  EXPECT_EQ(rig.coins(), 240);
  te->run_frame();  // the sold row's object goes at the end of the frame
  EXPECT_EQ(rig.text("Sell/Rows/Content/ItemRow/Name"), "Silver Ring");
  ASSERT_TRUE(rig.click("Sell/Rows/Content/ItemRow/SellBtn"));
  EXPECT_EQ(rig.coins(), 360);
  EXPECT_EQ(rig.bag->info->text, "0 / 5");
  EXPECT_EQ(rig.text("Sell/TotalAmount"), "Total Amount : $0");

  // The coins buy the satchel and it is equipped.
  ASSERT_TRUE(rig.click("Shop/BagBtn"));
  ASSERT_TRUE(rig.click("Shop/List/Bags/Bag2"));  // in the frame its list opened
  EXPECT_EQ(rig.text("Shop/PriceBtn"), "120");
  ASSERT_FALSE(rig.click("Shop/EquipBtn"));  // hidden while locked
  ASSERT_TRUE(rig.click("Shop/PriceBtn"));
  EXPECT_EQ(rig.coins(), 240);
  ASSERT_TRUE(rig.click("Shop/EquipBtn"));
  EXPECT_EQ(rig.bag->info->text, "0 / 8");
  EXPECT_EQ(rig.text("Shop/EquipBtn"), "Equiped");
  EXPECT_EQ(rig.text("Shop/DisplayInfo_txt"), "Satchel\n8\n130\nUnlocked");

  // The preview shows the entry's model, built from primitives with a coloured material.
  View3D* preview = rig.shop().ItemDisplay.get();
  ASSERT_TRUE(preview->shown());
  EXPECT_EQ(preview->shown_name(), "Satchel");
  std::vector<MeshRenderer*> parts;
  preview->shown()->get_components_in_children(parts, true);
  ASSERT_FALSE(parts.empty());
  EXPECT_TRUE(parts[0]->drawn_mesh());
  ASSERT_TRUE(parts[0]->shared_material());
  EXPECT_TRUE(parts[0]->shared_material()->has_color("_Color"));

  // Coins from the sale refill the shovel, then the panel closes.
  for (int i = 0; i < 4; ++i) rig.dig.shovel->ThrowMud();
  // Four digs at 5 each took the energy from 100 to 80, and the satchel raised the maximum to 130
  // without a refill, so this buys 50 energy for 10 coins.
  rig.dig.shovel->FillEnergy();
  EXPECT_EQ(rig.coins(), 230);
  EXPECT_EQ(rig.dig.energy_txt->text, "130 / 130");
  ASSERT_TRUE(rig.click("Close"));
  EXPECT_FALSE(rig.shown(""));
  te->run_for(5.0);
  EXPECT_EQ(Pref::get(rig.prefs(), Pref::Coins), 230);  // every count has reached the counter
}

TEST(SellShopPanel, GrabsWhileThePanelIsHiddenAreThereWhenItOpens) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  rig.dig.shovel->SellShopPanel(false);
  te->run_frame();
  rig.grab("Skull", 2);
  EXPECT_EQ(rig.text("Sell/TotalAmount"), "Total Amount : $50");
  rig.dig.shovel->SellShopPanel(true);
  // No frame runs between showing the panel and this click, so the row has to be there and
  // clickable at once.
  ASSERT_TRUE(rig.click("Sell/Rows/Content/ItemRow/SellBtn"));
  EXPECT_EQ(rig.coins(), 50);
}

TEST(SellShopPanel, EveryShownControlFitsItsAreaWithoutOverlaps) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  te->run_for(0.12);
  rig.grab("Treasure Chest");
  rig.grab("Bone");
  auto inside = [](const Rect& in, const Rect& outer) {
    // Lets an edge stick out by up to half a canvas unit, so rounding in the layout does not fail
    // the check.
    const float e = 0.5f;
    return in.x >= outer.x - e && in.y >= outer.y - e && in.x + in.w <= outer.x + outer.w + e &&
           in.y + in.h <= outer.y + outer.h + e;
  };
  // The comparisons are strict, so buttons that merely touch do not count: with a ending at x = 10
  // and b starting there, 10 < 10 is false.
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  std::vector<std::pair<std::string, Rect>> buttons;
  for (const UiEntry& e : list_ui(*te)) {
    // rfind from position 0 matches the panel's path as a prefix only. Inactive buttons are left
    // out because the shop shows either the price or the equip button, never both.
    if (e.path.rfind(scenes::ui_path::kSellShop, 0) != 0 || !e.active || e.info.kind != "Button") continue;
    Rect r = e.object->get_component<UiRect>()->canvas_rect();
    SceneObject* parent = e.object->parent();
    EXPECT_TRUE(inside(r, parent->get_component<UiRect>()->canvas_rect())) << e.path;
    EXPECT_TRUE(inside(r, Rect{0, 0, 1280, 720})) << e.path;
    buttons.emplace_back(e.path, r);
  }
  // Without a minimum count, an empty list would pass the checks above and below unnoticed.
  EXPECT_GE(buttons.size(), 12u);
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_FALSE(overlap(buttons[i].second, buttons[j].second))
          << buttons[i].first << " / " << buttons[j].first;
}

}  // namespace
}  // namespace dd::test
