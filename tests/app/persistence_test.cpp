// Progress kept across runs of the real game: what one run digs, finds, buys and keeps is exactly
// where the next run on the same data folder finds it, and a damaged file costs only itself.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/folder_lock.hpp"
#include "tests/app/game_process.hpp"

namespace dd::test {
namespace {

// Into the game the way a player goes: through the gate, the splash, the menu and the loading screen.
constexpr const char* kEnterGame =
    "wait 5\n"
    "click Canvas/Main Panel/Play\n"
    "wait 6\n";

// Where the first run stands to dig down to item 0 (the coin under the dig tutorial's cross).
constexpr const char* kDigSpot = "teleport 0 13.2 -0.2\n";

// Buys and equips the third shovel with coins given for the test, digs item 0 free along the view,
// steps down to it, grabs it and keeps it in the bag.
std::string first_run(const TempDir& d) {
  return std::string(kEnterGame) +
         "pref CoinCounter int 500\n"
         "press Tab\n"
         "wait 0.5\n"
         "click Canvas/SellShop/Shop/List/Shovels/Shovel3\n"
         "click Canvas/SellShop/Shop/PriceBtn\n"
         "wait 0.5\n"
         "click Canvas/SellShop/Shop/EquipBtn\n"
         "wait 2\n"
         "click Canvas/SellShop/Close\n"
         "wait 0.5\n" +
         kDigSpot +
         "aim 0\n"
         "press F\n"
         "wait 3\n"
         "press F\n"
         "wait 1\n"
         "walk 0 1 0.6\n"  // down the slope of the hole, next to the coin
         "wait 1.5\n"
         "aim 0\n"
         "wait 0.2\n"
         "press E\n"
         "wait 1\n"
         "dump " +
         (d.path() / "run1.json").string() + "\nquit\n";
}

TEST(Persistence, ASecondRunFindsEverythingWhereTheFirstLeftIt) {
  TempDir d;
  GameRun one = run_script(d, first_run(d));
  ASSERT_EQ(one.exit_code, 0) << one.output;
  const nlohmann::json end1 = read_json(d.path() / "run1.json");
  ASSERT_FALSE(end1.is_null());
  ASSERT_EQ(end1["scene"], "runtime-scene");
  const nlohmann::json& p1 = end1["prefs"];
  // The run did what it set out to do.
  ASSERT_EQ(p1["Item0"], 3) << one.output;
  ASSERT_EQ(p1["SelectedShovel"], 3);
  ASSERT_EQ(p1["CoinCounter"], 100);
  ASSERT_EQ(p1["BagFill"], 1);
  ASSERT_LT(p1["Energy"].get<double>(), 100.0);
  ASSERT_EQ(end1["found_items"],
            nlohmann::json::parse(R"([{"ItemName":"Rusty Coin","Quantity":1,"Price":15}])"));
  // The ground there lies at about 13.05; the player stands in the hole it dug.
  ASSERT_LT(end1["player"]["position"][1].get<float>(), 12.0f);
  EXPECT_FALSE(stored_blobs(d.path() / "game", BlobTable::Chunks).empty());

  GameRun two = run_script(d, std::string(kEnterGame) + "wait 0.5\n" + kDigSpot + "wait 2\ndump " +
                                  (d.path() / "run2.json").string() + "\nquit\n");
  ASSERT_EQ(two.exit_code, 0) << two.output;
  const nlohmann::json end2 = read_json(d.path() / "run2.json");
  const nlohmann::json& p2 = end2["prefs"];
  for (const char* key :
       {"CoinCounter", "Energy", "MaxEnergy", "UsageEng", "DigRadius", "SelectedShovel", "SelectedBag",
        "BagCapacity", "BagFill", "Steel Spade3", "Rusty Shovel1", "Item0", "DigTutorial"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(p2.value(key, nlohmann::json()), p1.value(key, nlohmann::json()));
  }
  EXPECT_EQ(p2["Coins"], p1["CoinCounter"]);  // the counter shows the balance again
  EXPECT_EQ(end2["found_items"], end1["found_items"]);
  for (const auto& i : end1["items"]) {
    SCOPED_TRACE(i.dump());
    const nlohmann::json j = snapshot_item(end2, i["id"]);
    EXPECT_EQ(j["state"], i["state"]);
    EXPECT_EQ(j["active"], i["active"]);
  }
  EXPECT_EQ(end2["ui"].is_array(), true);
  // The hole is still there: stepping onto the same spot drops the player metres down into it.
  EXPECT_LT(end2["player"]["position"][1].get<float>(), 12.0f);
}

}  // namespace
}  // namespace dd::test

namespace dd::test {
namespace {

// Two games on one data folder would mix their state: whoever comes second is turned away at once.
TEST(DataFolder, ASecondInstanceIsRefusedWhileTheFirstHoldsIt) {
  if (game_runs_under_node())
    GTEST_SKIP() << "node has no flock: the wasm game cannot see the lock a native process holds (the "
                    "page turns a second tab away by its own means)";
  TempDir d;
  const auto game = d.path() / "game";
  std::filesystem::create_directories(game);
  {
    FolderLock first;  // the same kernel lock a running game holds
    ASSERT_EQ(first.lock(game), FolderLock::Result::Locked);
    FolderLock again;
    EXPECT_EQ(again.lock(game), FolderLock::Result::Busy);
    GameRun r = run_script(d, "wait 1\nquit\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(count_lines(r.output,
                          "digdeep: another instance of the game is using the data folder " + game.string()),
              1)
        << r.output;
    EXPECT_TRUE(r.dump.is_null()) << "it never started";
    EXPECT_FALSE(std::filesystem::exists(game / "prefs.sqlite3"));
  }
  GameRun r = run_script(d, "wait 1\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
}  // namespace dd::test
