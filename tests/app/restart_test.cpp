// Restarts of the real game on one data folder: the volumes set in one run are the sliders' values in
// the next, and a damaged file costs only what it held: the game starts, says what it set aside, and
// everything stored elsewhere is still there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "platform/files/files.hpp"
#include "scenes/ui_paths.hpp"
#include "tests/app/game_process.hpp"

namespace dd::test {
namespace {

double ui_value(const nlohmann::json& snap, const std::string& path) {
  const nlohmann::json u = ui_at(snap, path);
  return u.is_null() ? -1.0 : u["value"].get<double>();
}

TEST(Volumes, SetInOneRunTheyAreTheSlidersOfTheNext) {
  TempDir d;
  // Music in the menu's settings, effects in the game's settings under the pause panel.
  GameRun one = run_script(d,
                           "wait 5\n"
                           "click Canvas/Main Panel/Settings\n"
                           "slide Canvas/Settings Panel/Music 0.3\n"
                           "click Canvas/Settings Panel/Back\n"
                           "load runtime-scene\nwait 1\n"
                           "press Escape\nwait 0.2\n"
                           "click Canvas/Pause Panel/Settings\n"
                           "slide Canvas/Settings Panel/Sound 0.6\n"
                           "wait 0.2\nquit\n");
  ASSERT_EQ(one.exit_code, 0) << one.output;
  ASSERT_NEAR(one.dump["prefs"]["Music"].get<double>(), 0.3, 1e-6);
  ASSERT_NEAR(one.dump["prefs"]["Sound"].get<double>(), 0.6, 1e-6);

  GameRun two = run_script(
      d, "wait 5\n" + dump_to(d, "menu") + "load runtime-scene\nwait 1\n" + dump_to(d, "game") + "quit\n");
  ASSERT_EQ(two.exit_code, 0) << two.output;
  for (const char* step : {"menu", "game"}) {
    SCOPED_TRACE(step);
    const nlohmann::json s = snap(d, step);
    EXPECT_NEAR(ui_value(s, scenes::ui_path::kMusic), 0.3, 1e-6);
    EXPECT_NEAR(ui_value(s, scenes::ui_path::kSound), 0.6, 1e-6);
    EXPECT_NEAR(s["prefs"]["Music"].get<double>(), 0.3, 1e-6);
    EXPECT_NEAR(s["prefs"]["Sound"].get<double>(), 0.6, 1e-6);
  }
}

// A first run leaves every kind of stored file: preferences with coins, a found-items file and two
// dug holes, each in chunks of its own (chunk 5_2_5 around (4, 4), chunk 6_2_6 around (12, 12)).
constexpr const char* kFoundItems = R"({"Items":[{"ItemName":"Rusty Coin","Quantity":2,"Price":15}]})";

std::string dig_hole_at(const char* x_z) {
  return std::string("teleport ") + x_z + "\nlook 0 75\npress F\nwait 3\npress F\n";
}

// Stepping forward from a hole's spot drops the player metres down into it; on undug ground it stays
// at the surface, about 13.5.
std::string step_in_at(const TempDir& d, const char* x_z, const char* name) {
  return std::string("teleport ") + x_z + "\nlook 0 75\nwalk 0 1 0.8\nwait 1\n" + dump_to(d, name);
}

float height(const TempDir& d, const char* name) {
  return snap(d, name)["player"]["position"][1].get<float>();
}

// Flips bytes in the middle of `bytes`: past any header, so only a check of the contents finds it.
void damage_middle(std::string& bytes) {
  const std::string mark = "\x5a\xa5 damaged \xa5\x5a";
  bytes.replace(bytes.size() / 2, mark.size(), mark);
}

struct Damage {
  const char* name;
  std::function<void(const std::filesystem::path& game)> damage;
  const char* message;                     // what the next start says about it
  const char* aside;                       // where the damaged file went, "" when none is kept aside
  int coins_kept, items_kept, hole2_kept;  // 1 kept, 0 lost, -1 either, as what could be read decides
};

void PrintTo(const Damage& c, std::ostream* os) {
  *os << c.name;
}

class DamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, TheGameStartsSaysSoAndKeepsTheRest) {
  const Damage& c = GetParam();
  TempDir d;
  const auto game = d.path() / "game";
  std::filesystem::create_directories(game / "Json Files");
  std::ofstream(game / "Json Files" / "GameData.txt") << kFoundItems;
  GameRun seed = run_script(d,
                            "wait 5\npref CoinCounter int 77\npref DigRadius float 1.2\n"
                            "load runtime-scene\nwait 1\n" +
                                dig_hole_at("4 14 4") + dig_hole_at("12 14 12") + "quit\n");
  ASSERT_EQ(seed.exit_code, 0) << seed.output;
  const auto chunks = stored_blobs(game, BlobTable::Chunks);
  ASSERT_TRUE(chunks.count("chunk_5_2_5.vox"));
  ASSERT_TRUE(chunks.count("chunk_6_2_6.vox"));

  c.damage(game);
  // What a file kept aside must hold: the damaged file as it was (its name without ".corrupt").
  const std::string aside = c.aside;
  const std::string bad_bytes =
      aside.empty() ? "" : read_file(game / aside.substr(0, aside.rfind(".corrupt"))).value_or("");

  GameRun r = run_script(d, "wait 5\nload runtime-scene\nwait 1\n" + step_in_at(d, "4 14 4", "hole1") +
                                step_in_at(d, "12 14 12", "hole2") + "quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string log = run_log(d);  // warnings and debug lines alike
  EXPECT_NE(log.find(c.message), std::string::npos) << log;
  ASSERT_EQ(r.dump["scene"], "runtime-scene");
  if (!aside.empty()) {
    EXPECT_EQ(read_file(game / aside).value_or("<missing>"), bad_bytes) << "kept aside as it was";
  }

  auto check = [](int want, bool got, const std::string& what) {
    if (want >= 0) {
      EXPECT_EQ(got, want == 1) << what;
    }
  };
  const nlohmann::json& prefs = r.dump["prefs"];
  check(c.coins_kept, prefs.value("CoinCounter", 0) == 77, prefs.dump());
  check(c.items_kept, r.dump["found_items"] == nlohmann::json::parse(kFoundItems)["Items"],
        r.dump["found_items"].dump());
  if (c.coins_kept == 1) {
    EXPECT_LT(height(d, "hole1"), 10.0f);  // every other chunk came back dug
  }
  check(c.hole2_kept, height(d, "hole2") < 10.0f, "hole 2");
  // The game went on storing: what it saved at quit reads back next time.
  EXPECT_TRUE(std::filesystem::exists(game / "prefs.sqlite3"));
}

void damage_file(const std::filesystem::path& p) {
  std::string bytes = read_file(p).value_or("");
  damage_middle(bytes);
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Restart, DamagedFile,
    testing::Values(
        // The store holds preferences, the saved list and the terrain: what still reads comes along,
        // and the found-items file, which has no saved copy to yield to then, keeps the finds.
        Damage{"Preferences", [](auto& game) { damage_file(game / "prefs.sqlite3"); },
               "warning: prefs: prefs.sqlite3 is unreadable (", "prefs.sqlite3.corrupt", -1, 1, -1},
        // The saved copy wins over the file.
        Damage{
            "FoundItems", [](auto& game) { damage_file(game / "Json Files" / "GameData.txt"); },
            "JsonFiles_Data: GameData.txt does not match the last saved game; restored from the saved copy",
            "", 1, 1, 1},
        Damage{"TerrainChunk",
               [](auto& game) {
                 PreferenceStore store(game / PreferenceStore::kFileName);
                 std::string b = store.blob(BlobTable::Chunks, "chunk_6_2_6.vox").value_or("");
                 damage_middle(b);
                 store.put_blob(BlobTable::Chunks, "chunk_6_2_6.vox", b);
               },
               "warning: terrain: skipped stored chunk chunk_6_2_6.vox (", "", 1, 1, 0}),
    [](const testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

// A FIFO where a stored file or the scenario should be has no writer: a start that opened it the
// ordinary way would wait for ever. Each one is refused with a line that says what it is.
TEST(Restart, AFifoInPlaceOfAFileIsRefusedNotWaitedOn) {
  TempDir d;
  const auto game = d.path() / "game";
  std::filesystem::create_directories(game / "Json Files");
  for (const auto& p : {game / "Json Files" / "GameData.txt", game / "consent.json"})
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
  GameRun r = run_script(d, "wait 3\nload runtime-scene\nwait 1\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(
      r.output.find("warning: JsonFiles_Data: GameData.txt is a FIFO, not a regular file; kept aside as "
                    "GameData.txt.corrupt"),
      std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("consent.json is a FIFO, not a regular file; the player will be asked again"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.dump["scene"], "runtime-scene");

  const auto script = d.path() / "script.fifo";
  ASSERT_EQ(::mkfifo(script.c_str(), 0600), 0);
  r = run_game_raw({"--headless", "--data-dir", game.string(), "--script", script.string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.output.find("digdeep: cannot read the scenario " + script.string() +
                          ": it is a FIFO, not a regular file"),
            std::string::npos)
      << r.output;
}

}  // namespace
}  // namespace dd::test
