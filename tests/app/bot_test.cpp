// The autoplay bot on the real executable: it walks in through the consent gate, the menu and the
// loading screen, digs, grabs and sells, and what it says it did is what the game kept. A second run
// on the same folder picks up where the first stopped, and one seed always plays the same game.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <utility>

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

// The bot's milestone lines, in order.
std::vector<std::string> milestones(const std::string& output) {
  std::vector<std::string> out;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[bot", 0) == 0) out.push_back(line);
  return out;
}

// The number just before `what` on the summary line, -1 when there is none.
int summary_figure(const std::string& output, const std::string& what) {
  const size_t line = output.find("[bot] summary:");
  const size_t at = line == std::string::npos ? line : output.find(" " + what, line);
  if (at == std::string::npos) return -1;
  size_t from = at;
  while (from > 0 && std::isdigit(static_cast<unsigned char>(output[from - 1]))) --from;
  return from == at ? -1 : std::stoi(output.substr(from, at - from));
}

// The first "row sold: ... for P coins (coins N)" line as {P, N}; {-1, -1} when there is none.
std::pair<int, int> first_sale(const std::string& output) {
  const size_t line = output.find("row sold: ");
  if (line == std::string::npos) return {-1, -1};
  const std::string text = output.substr(line, output.find('\n', line) - line);
  const size_t price = text.rfind(" for "), coins = text.rfind("(coins ");
  if (price == std::string::npos || coins == std::string::npos) return {-1, -1};
  return {std::atoi(text.c_str() + price + 5), std::atoi(text.c_str() + coins + 7)};
}

TEST(Autoplay, PlaysIntoTheGameFindsAndSellsAndASecondRunCarriesOn) {
  TempDir d;
  GameRun one = autoplay(d, kFirstRunSeconds, "one.json");
  ASSERT_EQ(one.exit_code, 0) << one.output;
  for (const char* line : {"scene reached: MainMenu", "menu: play", "scene reached: runtime-scene",
                           "item reached: Rusty Coin (#0)", "item grabbed: Rusty Coin (#0), bag 1/5",
                           "panel opened: sell and shop", "row sold: Rusty Coin x1 for 15 coins",
                           "panel opened: pause", "pause panel: resume"})
    EXPECT_NE(one.output.find(line), std::string::npos) << line << "\n" << one.output;
  EXPECT_GE(summary_figure(one.output, "items grabbed"), 1) << one.output;
  EXPECT_GE(summary_figure(one.output, "rows sold"), 1) << one.output;

  // The game's own record agrees: the coin is out of the ground, sold (no longer among the finds)
  // and its price is in the coin counter.
  ASSERT_TRUE(one.dump.is_object()) << one.output;
  EXPECT_EQ(one.dump["scene"], "runtime-scene");
  EXPECT_EQ(snapshot_item(one.dump, 0)["state"], DigItems::kPicked);
  for (const auto& f : one.dump["found_items"]) EXPECT_NE(f["ItemName"], "Rusty Coin") << f;
  const int coins = one.dump["prefs"]["CoinCounter"].get<int>();
  EXPECT_GT(coins, 0);

  // The next run starts from that: the coin is not dug for again, the coins are still there, and the
  // bot goes on to the next item.
  GameRun two = autoplay(d, "30", "two.json");
  ASSERT_EQ(two.exit_code, 0) << two.output;
  EXPECT_EQ(two.output.find("Rusty Coin (#0)"), std::string::npos) << two.output;
  EXPECT_NE(two.output.find("scene reached: runtime-scene"), std::string::npos) << two.output;
  ASSERT_TRUE(two.dump.is_object()) << two.output;
  EXPECT_EQ(snapshot_item(two.dump, 0)["state"], DigItems::kPicked);
  // Its first sale adds to the coins the first run kept.
  const auto [price, after] = first_sale(two.output);
  ASSERT_GT(price, 0) << two.output;
  EXPECT_EQ(after, coins + price) << two.output;
}

TEST(Autoplay, OneSeedPlaysTheSameGame) {
  TempDir a, b;
  GameRun one = autoplay(a, "30", "dump.json");
  GameRun two = autoplay(b, "30", "dump.json");
  ASSERT_EQ(one.exit_code, 0) << one.output;
  ASSERT_EQ(two.exit_code, 0) << two.output;
  const auto lines = milestones(one.output);
  EXPECT_GT(lines.size(), 8u) << one.output;
  EXPECT_EQ(lines, milestones(two.output));
  ASSERT_TRUE(one.dump.is_object() && two.dump.is_object());
  EXPECT_EQ(one.dump["player"], two.dump["player"]);
  EXPECT_EQ(one.dump["prefs"], two.dump["prefs"]);
}

}  // namespace
}  // namespace dd::test
