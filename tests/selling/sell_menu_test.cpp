#include <gtest/gtest.h>

#include "items/dig_items.hpp"
#include "platform/files/files.hpp"
#include "tests/scenes/sell_shop_rig.hpp"

namespace dd::test {
namespace {

struct RowText {
  std::string name, quantity, price, total;
  bool operator==(const RowText&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RowText& r) {
  return os << r.name << " | " << r.quantity << " | " << r.price << " | " << r.total;
}
RowText row_text(ItemSell& r) {
  return {r._name->text, r._quantity->text, r._price->text, r._totalPrice->text};
}

void write_found_items(TestEngine& te, const std::string& text) {
  auto dir = te->data_dir() / JsonFiles_Data::kFolder;
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(write_file_atomic(dir / JsonFiles_Data::kFileName, text));
}

TEST(SellMenu, GrabsOfANameShareOneRowAtTheFirstPrice) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  EXPECT_FALSE(rig.marker->shown());  // nothing to sell yet
  EXPECT_EQ(rig.sell().TotalAmount->text, "Total Amount : $0");

  LogCapture log;
  rig.grab("Gold Bar");
  ASSERT_EQ(rig.sell().itemstoSell.size(), 1u);
  EXPECT_EQ(row_text(rig.row(0)), (RowText{"Gold Bar", "x1", "$120", "$120"}));
  EXPECT_EQ(rig.sell().TotalAmount->text, "Total Amount : $120");
  EXPECT_EQ(rig.file(), R"({"Items":[{"ItemName":"Gold Bar","Quantity":1,"Price":120}]})");
  EXPECT_TRUE(rig.marker->shown());  // the sell tutorial points at the sell point

  // A later price change does not touch what was found before.
  rig.sell().AllItems_Data[7].Price = 999;
  rig.grab("Gold Bar");
  rig.grab("Bone");
  ASSERT_EQ(rig.sell().itemstoSell.size(), 2u);
  EXPECT_EQ(row_text(rig.row(0)), (RowText{"Gold Bar", "x2", "$120", "$240"}));
  EXPECT_EQ(row_text(rig.row(1)), (RowText{"Bone", "x1", "$12", "$12"}));
  EXPECT_EQ(rig.sell().TotalAmount->text, "Total Amount : $252");
  EXPECT_EQ(rig.sell().TotalItems(), 3);
  EXPECT_EQ(rig.file(), R"({"Items":[{"ItemName":"Gold Bar","Quantity":2,"Price":120},)"
                        R"({"ItemName":"Bone","Quantity":1,"Price":12}]})");
  // Each total logs its rows: index, the sum before it, the row's amount.
  EXPECT_TRUE(log.has_line("0  0   240"));
  EXPECT_TRUE(log.has_line("1  240   12"));
  EXPECT_FALSE(log.has_line("Item Not Added"));
  // The new rows sit in the list's layout.
  EXPECT_EQ(rig.row(1).object().parent(), rig.ui("Sell/Rows/Content"));
}

TEST(SellMenu, NamesWithoutAPriceAreKeptAtZeroAndSurviveARestart) {
  // "Pebble" is in the price table at 0, which counts as no price.
  const std::vector<std::string> names{"Mystery Rock",     "gold bar", "Quote \" back\\slash\nnewline",
                                       "Ünïcødé 🪙", "",         "Pebble"};
  auto dir = std::make_shared<TempDir>();
  {
    TestEngine te(dir);
    SellShopRig rig;
    rig.load(te);
    rig.sell().AllItems_Data.push_back({"Pebble", 0});
    LogCapture log;
    for (const auto& n : names) rig.grab(n);
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Item Not Added"), static_cast<long>(names.size()));
    ASSERT_EQ(rig.sell().itemstoSell.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(row_text(rig.row(i)), (RowText{names[i], "x1", "$0", "$0"})) << i;
  }
  TestEngine te(dir);
  SellShopRig rig;
  rig.load(te);
  ASSERT_EQ(rig.sell().itemstoSell.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rig.row(i).item_name(), names[i]) << i;
  rig.sell().SellAllItems();  // pays nothing, empties the list
  EXPECT_EQ(rig.coins(), 0);
  EXPECT_EQ(rig.file(), R"({"Items":[]})");
}

TEST(SellMenu, SellingARowPaysItFreesTheBagAndEndsTheTutorial) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  rig.bag->detect->IncreaseCapacity(10);
  rig.grab("Skull", 2);
  rig.grab("Gold Bar", 3);
  rig.bag->inform->object().set_active(true);  // as a full bag left it
  ASSERT_EQ(rig.bag->detect->FillBag(), 5);

  LogCapture log;
  rig.row(1).SellItem();
  EXPECT_TRUE(log.has_line("Sell Item : Gold Bar  $360"));
  EXPECT_EQ(rig.coins(), 360);  // at once; the counter counts up over the next frames
  EXPECT_EQ(rig.bag->detect->FillBag(), 2);
  EXPECT_EQ(rig.bag->info->text, "2 / 10");
  EXPECT_FALSE(rig.bag->inform->object().active_self());
  ASSERT_EQ(rig.sell().itemstoSell.size(), 1u);
  EXPECT_EQ(rig.row(0).item_name(), "Skull");
  EXPECT_EQ(rig.sell().TotalAmount->text, "Total Amount : $50");
  EXPECT_EQ(rig.file(), R"({"Items":[{"ItemName":"Skull","Quantity":2,"Price":25}]})");
  EXPECT_EQ(Pref::get(rig.prefs(), Pref::SellTut), 1);
  EXPECT_FALSE(rig.marker->shown());
  te->run_frame();
  EXPECT_EQ(rig.ui("Sell/Rows/Content")->child_count(), 1u);  // the sold row's object is gone

  // Once sold, the marker never comes back.
  rig.grab("Bone");
  EXPECT_FALSE(rig.marker->shown());
}

TEST(SellMenu, StoredRecordsComeBackAsRowsInOrder) {
  TestEngine te;
  write_found_items(te, R"({"Items":[{"ItemName":"Bone","Quantity":3,"Price":12},)"
                        R"({"ItemName":"Skull","Quantity":1,"Price":25},)"
                        R"({"ItemName":"Old Bottle","Quantity":2,"Price":7}]})");
  SellShopRig rig;
  rig.load(te);
  ASSERT_EQ(rig.sell().itemstoSell.size(), 3u);
  EXPECT_EQ(row_text(rig.row(0)), (RowText{"Bone", "x3", "$12", "$36"}));
  EXPECT_EQ(row_text(rig.row(1)), (RowText{"Skull", "x1", "$25", "$25"}));
  EXPECT_EQ(row_text(rig.row(2)), (RowText{"Old Bottle", "x2", "$7", "$14"}));  // the stored price holds
  EXPECT_EQ(rig.sell().TotalAmount->text, "Total Amount : $75");
  EXPECT_TRUE(rig.marker->shown());
}

TEST(SellMenu, ABadFoundItemsFileLoadsWhatCanBeUsed) {
  TestEngine te;
  // The store merges a repeated name into its first record and drops quantities below 1 and records of
  // the wrong shape (keeping the original file aside); the panel shows what is left.
  const std::string original = R"({"Items":[{"ItemName":"Bone","Quantity":2,"Price":12},)"
                               R"({"ItemName":"Bone","Quantity":5,"Price":99},)"
                               R"({"ItemName":"Skull","Quantity":-4,"Price":25},)"
                               R"({"ItemName":"Ring","Quantity":"many","Price":40},)"
                               R"({"ItemName":"Gold Bar","Quantity":1,"Price":2147483647}]})";
  write_found_items(te, original);
  SellShopRig rig;
  LogCapture log;
  rig.load(te);
  EXPECT_TRUE(log.has_warning(
      R"(JsonFiles_Data: GameData.txt: record 2 repeats "Bone": its quantity 5 is added to record 1)"));
  EXPECT_TRUE(
      log.has_warning(R"(JsonFiles_Data: GameData.txt: dropping record 3 ("Skull") has quantity -4)"));
  ASSERT_EQ(rig.sell().itemstoSell.size(), 2u);
  EXPECT_EQ(row_text(rig.row(0)), (RowText{"Bone", "x7", "$12", "$84"}));
  EXPECT_EQ(rig.row(1).amount, 2147483647);
  EXPECT_EQ(rig.sell().TotalAmount->text, "Total Amount : $2147483731");  // summed without overflow
  rig.grab("Bone");
  EXPECT_EQ(rig.store()._Data.Items.size(), 2u);
  EXPECT_EQ(row_text(rig.row(0)), (RowText{"Bone", "x8", "$12", "$96"}));
  auto aside = read_file(te->data_dir() / JsonFiles_Data::kFolder / JsonFiles_Data::kAsideName);
  EXPECT_EQ(aside.value_or("<missing>"), original);
}

// Without a saved copy of the list (a first run of this version, or a damaged store) the found-items
// file is the truth and the bag holds what it lists: finds lost with a damaged file can never be sold,
// and a bag that still counted them would stay full for good.
TEST(SellMenu, WithoutASavedListTheBagHoldsWhatTheFileLists) {
  struct Case {
    const char* what;
    std::string file;
    int fill, expected;
  };
  const Case cases[] = {
      {"a repeated name, whose finds are merged and kept",
       R"({"Items":[{"ItemName":"Bone","Quantity":2,"Price":12},)"
       R"({"ItemName":"Bone","Quantity":5,"Price":12}]})",
       7, 7},
      {"a record without a quantity",
       R"({"Items":[{"ItemName":"Bone","Quantity":2,"Price":12},{"ItemName":"Ring","Price":40}]})", 7, 2},
      {"a file that does not parse", "{\"Items\":[{\"ItemName\":", 4, 0},
      {"a negative quantity, the bag already right",
       R"({"Items":[{"ItemName":"Skull","Quantity":-4,"Price":25},)"
       R"({"ItemName":"Bone","Quantity":3,"Price":12}]})",
       3, 3},
      {"a sound file", R"({"Items":[{"ItemName":"Bone","Quantity":1,"Price":12}]})", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEngine te;
    write_found_items(te, c.file);
    Pref::set(PreferenceStore::of(*te), Pref::BagFill, c.fill);
    SellShopRig rig;
    LogCapture log;
    rig.load(te);
    EXPECT_EQ(rig.bag->detect->FillBag(), c.expected);
    EXPECT_EQ(Pref::get(rig.prefs(), Pref::BagFill), c.expected);
    EXPECT_EQ(rig.bag->info->text, std::to_string(c.expected) + " / 5");
    EXPECT_EQ(log.has_line("JsonFiles_Data: the bag holds the " + std::to_string(c.expected) +
                           " finds that GameData.txt lists"),
              c.fill != c.expected);
  }
}

TEST(SellMenu, RowTotalsHoldAtTheIntegerRange) {
  EXPECT_EQ(ItemSell::row_total(3, 40), 120);
  EXPECT_EQ(ItemSell::row_total(2, 2147483647), 2147483647);
  EXPECT_EQ(ItemSell::row_total(2, -2147483647 - 1), -2147483647 - 1);
}

TEST(SellMenu, SellAllSellsFromTheTopWhileCoinsAreStillCounting) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  rig.bag->detect->IncreaseCapacity(12);
  rig.grab("Skull");
  rig.row(0).SellItem();  // its count runs over the next frames
  te->run_frames(2);
  rig.grab("Bone", 2);
  rig.grab("Gold Bar");
  rig.grab("Clay Vase", 3);
  LogCapture log;
  ASSERT_TRUE(rig.click("Sell/SellAll"));
  EXPECT_TRUE(rig.sell().itemstoSell.empty());
  EXPECT_EQ(rig.sell().TotalAmount->text, "Total Amount : $0");
  EXPECT_EQ(rig.file(), R"({"Items":[]})");
  EXPECT_EQ(rig.coins(), 25 + 24 + 120 + 105);
  EXPECT_EQ(rig.bag->detect->FillBag(), 0);
  std::vector<std::string> order;
  for (const auto& l : log.lines())
    if (l.rfind("0  ", 0) == 0 && l.find("   ") == std::string::npos)
      order.push_back(l);
    else if (l.rfind("Sell Item : ", 0) == 0)
      order.push_back(l);
  EXPECT_EQ(order,
            (std::vector<std::string>{"0  3", "Sell Item : Bone  $24", "0  2", "Sell Item : Gold Bar  $120",
                                      "0  1", "Sell Item : Clay Vase  $105"}));
  te->run_for(5.0);
  EXPECT_EQ(Pref::get(rig.prefs(), Pref::Coins), rig.coins());  // every count arrived
}

TEST(SellMenu, AGrabbedItemIsRecordedBeforeItIsStoredAsPicked) {
  TestEngine te;
  SellShopRig rig;
  rig.load(te);
  DigItems* item = make_item(*te->active_scene(), {.name = "Silver Ring", .grabable = true});
  item->SetData(4, DigItems::kExposed);
  item->PickItem();
  EXPECT_EQ(rig.file(), R"({"Items":[{"ItemName":"Silver Ring","Quantity":1,"Price":40}]})");
  EXPECT_EQ(rig.prefs().get_int(Pref::Item(4), 0), DigItems::kPicked);
  EXPECT_FALSE(item->object().active_self());

  // Without a sell panel the grab still counts as picked up, with a warning.
  rig.panel.root->destroy();
  te->run_frame();
  ASSERT_FALSE(SellMenu::instance);
  DigItems* other = make_item(*te->active_scene(), {.name = "Bone", .grabable = true});
  other->SetData(5, DigItems::kExposed);
  LogCapture log;
  other->PickItem();
  EXPECT_TRUE(log.has_warning("Items: no sell panel; Bone is picked up unrecorded"));
  EXPECT_EQ(rig.prefs().get_int(Pref::Item(5), 0), DigItems::kPicked);
}

}  // namespace
}  // namespace dd::test
