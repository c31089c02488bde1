// The autoplay bot on the real executable: it walks in through the consent gate, the menu and the
// loading screen, digs, grabs and sells, and what it says it did is what the game kept. A second run
// on the same folder picks up where the first stopped, and one seed always plays the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "items/dig_items.hpp"
#include "tests/app/game_process.hpp"

namespace dd::test {
namespace {

// Enough game time for the first find under the dig tutorial's cross and its sale, and for the
// pause panel the bot opens half a minute into the game; small enough for the sanitizer build.
constexpr const char* kFirstRunSeconds = "45";

GameRun autoplay(const TempDir& d, const std::string& seconds, const std::string& dump_name) {
  const auto dump = d.path() / dump_name;
  GameRun r = run_game_raw({"--headless", "--autoplay", "--seed", "7", "--seconds", seconds, "--data-dir",
                            (d.path() / "game").string(), "--dump", dump.string()});
  r.dump = read_json(dump);
  return r;
}

// What the bot says it did, from the exit snapshot.
const nlohmann::json& bot(const GameRun& r) {
  return r.dump["bot"];
}

// The texts of the bot's milestones, in order.
std::vector<std::string> milestones(const GameRun& r) {
  std::vector<std::string> out;
  for (const auto& m : bot(r)["milestones"]) out.push_back(m["text"].get<std::string>());
  return out;
}

bool said(const GameRun& r, const std::string& text) {
  const auto all = milestones(r);
  return std::find(all.begin(), all.end(), text) != all.end();
}

TEST(Autoplay, PlaysIntoTheGameFindsAndSellsAndASecondRunCarriesOn) {
  TempDir d;
  GameRun one = autoplay(d, kFirstRunSeconds, "one.json");
  ASSERT_EQ(one.exit_code, 0) << one.output;
  ASSERT_TRUE(one.dump.is_object()) << one.output;
  for (const char* text : {"scene reached: MainMenu", "menu: play", "scene reached: runtime-scene",
                           "item reached: Rusty Coin (#0)", "item grabbed: Rusty Coin (#0), bag 1/5",
                           "panel opened: sell and shop", "row sold: Rusty Coin x1 for 15 coins (coins 15)",
                           "panel opened: pause", "pause panel: resume"})
    EXPECT_TRUE(said(one, text)) << text << "\n" << one.output;
  EXPECT_GE(bot(one)["items_grabbed"].get<int>(), 1) << one.output;
  EXPECT_GE(bot(one)["rows_sold"].get<int>(), 1) << one.output;
  // The printed summary carries the same figures.
  const auto figure = [&](const char* name) { return std::to_string(bot(one)[name].get<int>()); };
  EXPECT_NE(one.output.find("[bot] summary: " + figure("scenes_reached") + " scenes reached, " +
                            figure("digs") + " digs, " + figure("items_reached") + " items reached, " +
                            figure("items_grabbed") + " items grabbed"),
            std::string::npos)
      << one.output;

  // The game's own record agrees: the coin is out of the ground, sold (no longer among the finds)
  // and its price is in the coin counter.
  EXPECT_EQ(one.dump["scene"], "runtime-scene");
  EXPECT_EQ(snapshot_item(one.dump, 0)["state"], DigItems::kPicked);
  for (const auto& f : one.dump["found_items"]) EXPECT_NE(f["ItemName"], "Rusty Coin") << f;
  const int coins = one.dump["prefs"]["CoinCounter"].get<int>();
  EXPECT_GT(coins, 0);

  // The next run starts from that: the coin is not dug for again, the coins are still there, and the
  // bot goes on to the next item.
  GameRun two = autoplay(d, "30", "two.json");
  ASSERT_EQ(two.exit_code, 0) << two.output;
  ASSERT_TRUE(two.dump.is_object()) << two.output;
  for (const std::string& text : milestones(two))
    EXPECT_EQ(text.find("Rusty Coin (#0)"), std::string::npos) << text;
  EXPECT_TRUE(said(two, "scene reached: runtime-scene")) << two.output;
  EXPECT_EQ(snapshot_item(two.dump, 0)["state"], DigItems::kPicked);
  // Its first sale adds to the coins the first run kept.
  ASSERT_FALSE(bot(two)["sales"].empty()) << two.output;
  const auto& sale = bot(two)["sales"][0];
  ASSERT_GT(sale["coins"].get<int>(), 0) << sale;
  EXPECT_EQ(sale["coins_after"].get<int>(), coins + sale["coins"].get<int>()) << sale;
}

TEST(Autoplay, OneSeedPlaysTheSameGame) {
  TempDir a, b;
  GameRun one = autoplay(a, "30", "dump.json");
  GameRun two = autoplay(b, "30", "dump.json");
  ASSERT_EQ(one.exit_code, 0) << one.output;
  ASSERT_EQ(two.exit_code, 0) << two.output;
  ASSERT_TRUE(one.dump.is_object() && two.dump.is_object());
  EXPECT_GT(bot(one)["milestones"].size(), 8u) << one.output;
  EXPECT_EQ(bot(one), bot(two));  // the same milestones at the same moments, and the same totals
  EXPECT_EQ(one.dump["player"], two.dump["player"]);
  EXPECT_EQ(one.dump["prefs"], two.dump["prefs"]);
}

}  // namespace
}  // namespace dd::test
