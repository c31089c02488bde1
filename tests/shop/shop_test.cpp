/*
 * Checks how the shop picks, sells and equips shovels and bags, and how it pays free coins for a
 * rewarded ad. A click on an entry selects it, the price button buys the selection, and the equip
 * button writes its values to the preferences and applies them to the dig tool, the bag and the
 * energy bar. Each test loads a SellShopRig; those that work with the opening tab then run 0.12
 * seconds, because nothing is selected before that. Balances, stored ids and owned flags are
 * sometimes written straight into the preference store to reach a state without playing up to it.
 */
#include <gtest/gtest.h>

#include "platform/ui/scroll_view.hpp"
#include "platform/ui/view_3d.hpp"
#include "tests/scenes/sell_shop_rig.hpp"

namespace dd::test {
namespace {

// Four lines that pair up with the labels in Display_txt: name, dig radius, energy use and status.
// The radius is shown in centimetres, so a stored 0.5 reads 50cm.
const char* kShovelInfo = "Rusty Shovel\n50cm\n5\nUnlocked";

// The index counts from 0 while shovel ids count from 1, so shovel 3 is model 2.
bool model_shown(SellShopRig& rig, size_t i) {
  return rig.models[i]->active_self();
}

TEST(Shop, TheShovelTabOpensAfterATenthOfASecondWithTheEquippedShovel) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  EXPECT_FLOAT_EQ(rig.dig.tool->size, 0.5f);  // the stored dig size, from the first frame
  EXPECT_TRUE(model_shown(rig, 0));
  EXPECT_FALSE(model_shown(rig, 1));
  EXPECT_FALSE(rig.shop().Selected_Item);
  // 0.07 seconds stays short of the tenth; the 0.05 that follow take the total to 0.12 and past
  // it.
  te->run_for(0.07);
  EXPECT_FALSE(rig.shop().Selected_Item) << "the first tab waits a tenth of a second";
  te->run_for(0.05);
  ASSERT_TRUE(rig.shop().Selected_Item);
  EXPECT_EQ(&rig.shop().Selected_Item->object(), rig.ui("Shop/List/Shovels/Shovel1"));
  EXPECT_TRUE(rig.shown("Shop/List/Shovels/Shovel1/Frame"));
  EXPECT_TRUE(rig.shown("Shop/ShovelBtn/Selected"));
  EXPECT_FALSE(rig.shown("Shop/BagBtn/Selected"));
  EXPECT_FALSE(rig.shown("Shop/List/Bags"));
  EXPECT_EQ(rig.text("Shop/Display_txt"), "Name\nDig Radius\nEnergy Use\nStatus");
  EXPECT_EQ(rig.text("Shop/DisplayInfo_txt"), kShovelInfo);
  EXPECT_TRUE(rig.shown("Shop/EquipBtn"));
  EXPECT_FALSE(rig.shown("Shop/PriceBtn"));
  EXPECT_EQ(rig.text("Shop/EquipBtn"), "Equiped");
  EXPECT_EQ(rig.shop().ItemDisplay->shown_name(), "Rusty Shovel");
  // The owned flag's key is the entry's name followed by its id, and a missing key reads as 0, not
  // owned.
  EXPECT_EQ(rig.prefs().get_int("Rusty Shovel1", 0), 1);  // owned from the start
  EXPECT_TRUE(rig.shown("Shop/List/Shovels/Shovel1/OwnedBadge"));
  EXPECT_FALSE(rig.shown("Shop/List/Shovels/Shovel1/PriceBadge"));
  EXPECT_TRUE(rig.shown("Shop/List/Shovels/Shovel2/PriceBadge"));
  EXPECT_EQ(rig.text("Shop/List/Shovels/Shovel2/PriceBadge"), "150");
}

TEST(Shop, APanelHiddenBeforeTheTabOpensOpensItWhenShownAgain) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  rig.dig.shovel->SellShopPanel(false);  // the game scene hides it after its first frame
  // Five times the usual wait, yet no tab opens while the panel is hidden.
  te->run_for(0.5);
  EXPECT_FALSE(rig.shop().Selected_Item);
  rig.dig.shovel->SellShopPanel(true);
  te->run_for(0.12);
  ASSERT_TRUE(rig.shop().Selected_Item);
  EXPECT_EQ(rig.text("Shop/DisplayInfo_txt"), kShovelInfo);
}

TEST(Shop, BuyingAndEquippingAShovelByClicks) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  te->run_for(0.12);
  // Selecting an entry only previews it; the equipped shovel stays in use until EquipBtn is
  // pressed.
  ASSERT_TRUE(rig.click("Shop/List/Shovels/Shovel3"));
  EXPECT_EQ(rig.text("Shop/DisplayInfo_txt"), "Steel Spade\n80cm\n4\nLocked");
  EXPECT_FALSE(rig.shown("Shop/List/Shovels/Shovel1/Frame"));
  EXPECT_TRUE(rig.shown("Shop/List/Shovels/Shovel3/Frame"));
  EXPECT_TRUE(rig.shown("Shop/PriceBtn"));
  EXPECT_FALSE(rig.shown("Shop/EquipBtn"));
  EXPECT_EQ(rig.text("Shop/PriceBtn"), "400");
  EXPECT_EQ(rig.shop().ItemDisplay->shown_name(), "Steel Spade");

  Pref::set(rig.prefs(), Pref::CoinCounter, 399);
  // click() returning true says that the button took the press, not that a purchase went through.
  ASSERT_TRUE(rig.click("Shop/PriceBtn"));  // one coin short: nothing happens
  EXPECT_EQ(rig.coins(), 399);
  EXPECT_EQ(rig.prefs().get_int("Steel Spade3", 0), 0);

  Pref::set(rig.prefs(), Pref::CoinCounter, 400);
  ASSERT_TRUE(rig.click("Shop/PriceBtn"));
  EXPECT_EQ(rig.coins(), 0);
  EXPECT_EQ(rig.prefs().get_int("Steel Spade3", 0), 1);
  EXPECT_EQ(rig.text("Shop/DisplayInfo_txt"), "Steel Spade\n80cm\n4\nUnlocked");
  EXPECT_FALSE(rig.shown("Shop/PriceBtn"));
  EXPECT_EQ(rig.text("Shop/EquipBtn"), "Equip");
  EXPECT_TRUE(rig.shown("Shop/List/Shovels/Shovel3/OwnedBadge"));
  EXPECT_FALSE(rig.shown("Shop/List/Shovels/Shovel3/PriceBadge"));
  rig.shop().BuyButton();  // an owned entry is never charged again
  EXPECT_EQ(rig.coins(), 0);

  ASSERT_TRUE(rig.click("Shop/EquipBtn"));
  EXPECT_EQ(rig.text("Shop/EquipBtn"), "Equiped");
  EXPECT_EQ(Pref::get(rig.prefs(), Pref::SelectedShovel), 3);
  EXPECT_FLOAT_EQ(Pref::get(rig.prefs(), Pref::UsageEng), 4.0f);
  EXPECT_FLOAT_EQ(Pref::get(rig.prefs(), Pref::DigRadius), 0.8f);
  EXPECT_FLOAT_EQ(rig.dig.tool->size, 0.8f);
  EXPECT_FALSE(model_shown(rig, 0));
  EXPECT_TRUE(model_shown(rig, 2));
  // Energy starts at 100 and the steel spade takes 4 a dig, which leaves 96; the rusty shovel
  // would have left 95.
  rig.dig.shovel->ThrowMud();  // the next dig costs the new shovel's energy
  EXPECT_FLOAT_EQ(Pref::get(rig.prefs(), Pref::Energy), 96.0f);

  // A locked entry cannot be equipped, even by a direct call.
  ASSERT_TRUE(rig.click("Shop/List/Shovels/Shovel5"));
  rig.shop().EquipButton();
  // Shovel 5 is the selected entry, but the stored id still names the equipped one.
  EXPECT_EQ(Pref::get(rig.prefs(), Pref::SelectedShovel), 3);
}

TEST(Shop, ABalanceEqualToThePriceBuysAndTheEquipmentLastsIntoTheNextVisit) {
  // Both engines share this directory, so the second one reads what the first one stored.
  auto dir = std::make_shared<TempDir>();
  {
    TestEngine te(dir);
    SellShopRig rig;
    rig.load(te);
    te->run_for(0.12);
    Pref::set(rig.prefs(), Pref::CoinCounter, 150);
    ASSERT_TRUE(rig.click("Shop/List/Shovels/Shovel2"));
    ASSERT_TRUE(rig.click("Shop/PriceBtn"));
    ASSERT_TRUE(rig.click("Shop/EquipBtn"));
    EXPECT_EQ(rig.coins(), 0);
  }
  // The block above has closed the first engine and its rig before this one opens the same data.
  TestEngine te(dir);
  SellShopRig rig;
  rig.load(te);
  // The stored shovel is applied during load, before the shop has opened a tab.
  EXPECT_FLOAT_EQ(rig.dig.tool->size, 0.65f);
  EXPECT_TRUE(model_shown(rig, 1));
  te->run_for(0.12);
  EXPECT_EQ(rig.text("Shop/DisplayInfo_txt"), "Iron Shovel\n65cm\n4\nUnlocked");
  EXPECT_EQ(rig.text("Shop/EquipBtn"), "Equiped");
}

TEST(Shop, TheBagTabChoosesTheEquippedBagAndABiggerBagAppliesAtOnce) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  te->run_for(0.12);
  ASSERT_TRUE(rig.click("Shop/BagBtn"));
  EXPECT_TRUE(rig.shown("Shop/List/Bags"));
  EXPECT_FALSE(rig.shown("Shop/List/Shovels"));
  EXPECT_TRUE(rig.shown("Shop/BagBtn/Selected"));
  EXPECT_FALSE(rig.shown("Shop/ShovelBtn/Selected"));
  // The two lists share one scroll view, so changing tabs must also change its content, or it
  // would go on scrolling the hidden list.
  EXPECT_EQ(rig.shop()._scroll->content.get(), rig.ui("Shop/List/Bags"));
  EXPECT_EQ(rig.text("Shop/Display_txt"), "Name\nStorage\nMax Energy\nStatus");
  EXPECT_EQ(rig.text("Shop/DisplayInfo_txt"), "Pouch\n5\n100\nUnlocked");
  EXPECT_EQ(rig.text("Shop/EquipBtn"), "Equiped");

  // Pressing the shown tab again does nothing: the chosen entry stays.
  ASSERT_TRUE(rig.click("Shop/List/Bags/Bag3"));
  // Had the press opened the tab afresh, the choice would have gone back to the equipped pouch.
  ASSERT_TRUE(rig.click("Shop/BagBtn"));
  EXPECT_EQ(&rig.shop().Selected_Item->object(), rig.ui("Shop/List/Bags/Bag3"));

  rig.grab("Bone", 7);  // more than the pouch holds: the bag's fill is never clamped
  for (int i = 0; i < 12; ++i) rig.dig.shovel->ThrowMud();  // 100 - 12 x 5
  // Writing the flag makes the bag owned without paying for it; the click on Bag3 that follows
  // selects it again, now with EquipBtn available.
  rig.prefs().set_int("Backpack3", 1);                      // owned
  ASSERT_TRUE(rig.click("Shop/List/Bags/Bag3"));
  ASSERT_TRUE(rig.click("Shop/EquipBtn"));
  EXPECT_EQ(rig.bag->detect->capacity(), 12);
  EXPECT_EQ(rig.bag->info->text, "7 / 12");
  EXPECT_FLOAT_EQ(rig.bag->bar->max_value(), 12.0f);
  EXPECT_FLOAT_EQ(rig.bag->bar->value(), 7.0f);
  EXPECT_FLOAT_EQ(Pref::get(rig.prefs(), Pref::MaxEnergy), 160.0f);
  EXPECT_FLOAT_EQ(rig.dig.energy->max_value(), 160.0f);
  EXPECT_EQ(rig.dig.energy_txt->text, "40 / 160");  // no refill
  EXPECT_EQ(Pref::get(rig.prefs(), Pref::SelectedBag), 3);
  EXPECT_EQ(rig.text("Shop/EquipBtn"), "Equiped");

  // Back on the shovel tab, the equipped shovel is chosen again.
  ASSERT_TRUE(rig.click("Shop/ShovelBtn"));
  EXPECT_EQ(rig.text("Shop/DisplayInfo_txt"), kShovelInfo);
}

TEST(Shop, ASmallerBagLeavesTheFillAboveTheCapacity) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  te->run_for(0.12);
  // The argument is the new capacity, not an amount to add, so the bag now holds 24 while the
  // pouch is still the equipped entry.
  rig.bag->detect->IncreaseCapacity(24);
  rig.grab("Bone", 7);
  ASSERT_TRUE(rig.click("Shop/BagBtn"));
  // The bag tab opens on the equipped pouch, and its button still works when it reads "Equiped":
  // pressing it applies the pouch's 5 again.
  ASSERT_TRUE(rig.click("Shop/EquipBtn"));  // the pouch, 5
  EXPECT_EQ(rig.bag->info->text, "7 / 5");
  EXPECT_EQ(Pref::get(rig.prefs(), Pref::BagFill), 7);
}

TEST(Shop, AStoredShovelWithoutAModelLeavesTheModelsAlone) {
  TestEngine te;
  // Stored before load(), because the rig's first frame already picks the model; the rig has no
  // model for id 9.
  Pref::set(PreferenceStore::of(*te), Pref::SelectedShovel, 9);
  SellShopRig rig;
  // Has to exist before load() to catch a warning logged while the scene starts.
  LogCapture log;
  rig.load(te);
  EXPECT_TRUE(log.has_warning("Shop: no shovel model 9; the shown shovel stays"));
}

TEST(Shop, FreeCoinsArePaidOnlyForAWatchedAd) {
  TestEngine te;
  SellShopRig rig("default");
  rig.load(te);
  te->run_for(3.0);  // the ad service starts and loads
  auto& net = LocalAdNetwork::of(*te);
  ASSERT_TRUE(rig.click("Shop/FreeCoins"));
  // The ad's overlay is looked for a frame after the click, not straight away.
  te->run_frame();
  ASSERT_TRUE(net.overlay());
  EXPECT_EQ(net.overlay()->kind, dd::OverlayKind::Rewarded);
  ASSERT_TRUE(net.watch_overlay());
  // The rig has ad events raised on the main thread, so frames must run before the reward is paid.
  te->run_frames(3);
  EXPECT_EQ(rig.coins(), 100);
  te->run_for(4.0);
  EXPECT_EQ(Pref::get(rig.prefs(), Pref::Coins), 100);  // the flying coins arrived
}

TEST(Shop, NoFreeCoinsWithoutAnAd) {
  TestEngine te;
  // Both rewarded kinds get a fill of 0, so neither has an ad to offer.
  SellShopRig rig("rewarded.fill=0,rewarded_interstitial.fill=0");
  rig.load(te);
  te->run_for(3.0);
  // The button still takes the press with no ad loaded; the checks below show that nothing opens
  // and nothing is paid.
  ASSERT_TRUE(rig.click("Shop/FreeCoins"));
  te->run_for(1.0);
  EXPECT_FALSE(LocalAdNetwork::of(*te).overlay());
  EXPECT_EQ(rig.coins(), 0);
}

}  // namespace
}  // namespace dd::test
