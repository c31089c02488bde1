// Kills the real game at its save points (strace's fault injection: at an fsync, at a write to the
// database or its journal, between a commit and the found-items file's replacement, and while an
// earlier version's terrain files move into the store) and checks that the next start finds stores
// that tell one story: the bag counts what the list holds, every find is an item picked up, no value
// appears or vanishes, no item lies below the world, and committed digs are in the ground.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/files.hpp"
#include "tests/app/game_process.hpp"

namespace dd::test {
namespace {

namespace fs = std::filesystem;

// Prefs set in the menu, into the game, dig item 0 free and grab it, sell it, dig a second hole.
constexpr const char* kPlay =
    "wait 5\n"
    "pref CoinCounter int 50\npref DigRadius float 0.8\npref UsageEng float 4\n"
    "click Canvas/Main Panel/Play\nwait 6\n"
    "teleport 0 13.2 -0.2\naim 0\npress F\nwait 3\npress F\nwait 1\n"
    "walk 0 1 0.6\nwait 1.5\naim 0\nwait 0.2\npress E\nwait 1\n"
    "press Tab\nwait 0.5\nclick Canvas/SellShop/Sell/Rows/Content/ItemRow/SellBtn\nwait 2\n"
    "click Canvas/SellShop/Close\nwait 0.5\n"
    "teleport 12 14 12\nlook 0 75\npress F\nwait 3\npress F\nwait 1\nquit\n";
// What the play is worth at most: 50 coins and a Rusty Coin of 15, in the bag or sold.
constexpr int kValue = 65;
// The energy once the first hole is dug: a store that spent it holds that hole.
constexpr double kEnergyAfterHole1 = 76.0;

bool have_strace() {
  return std::system("strace -V >/dev/null 2>&1") == 0;
}

// Runs a shell command line; true when what it ran was killed (the kill point was reached).
bool killed(const std::string& cmd) {
  const int rc = std::system(cmd.c_str());
  return (WIFSIGNALED(rc) && WTERMSIG(rc) == SIGKILL) || (WIFEXITED(rc) && WEXITSTATUS(rc) == 128 + SIGKILL);
}

// Runs kPlay on `game` under strace, killed at the `when`-th of `syscall` (among those on `paths`).
void play_killed(const TempDir& d, const fs::path& game, const std::string& syscall, int when,
                 const std::vector<fs::path>& paths = {}) {
  const auto script = d.path() / "play.txt";
  std::ofstream(script) << kPlay;
  std::string cmd = "strace -f -qq -o /dev/null -e trace=" + syscall + " -e inject=" + syscall +
                    ":signal=KILL:when=" + std::to_string(when);
  for (const auto& p : paths) cmd += " -P " + shell_quote(p.string());
  cmd += " " + shell_quote(DD_GAME_EXE) + " --headless --consent not-required --ads fill=0 --data-dir " +
         shell_quote(game.string()) + " --script " + shell_quote(script.string()) + " >/dev/null 2>&1";
  EXPECT_TRUE(killed(cmd)) << syscall << " #" << when << " was never reached";
}

// How many of `syscall` (on `paths`) a whole play makes.
int count_calls(const TempDir& d, const std::string& syscall, const std::vector<fs::path>& paths,
                const fs::path& game) {
  const auto script = d.path() / "play.txt";
  const auto trace = d.path() / "trace.txt";
  std::ofstream(script) << kPlay;
  std::string cmd = "strace -f -qq -o " + shell_quote(trace.string()) + " -e trace=" + syscall;
  for (const auto& p : paths) cmd += " -P " + shell_quote(p.string());
  cmd += " " + shell_quote(DD_GAME_EXE) + " --headless --consent not-required --ads fill=0 --data-dir " +
         shell_quote(game.string()) + " --script " + shell_quote(script.string()) + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return 0;
  std::ifstream in(trace);
  int n = 0;
  for (std::string l; std::getline(in, l);) n += l.find(syscall + "(") != std::string::npos;
  return n;
}

struct After {
  nlohmann::json snap;
  float probe_y = 0;  // where a player dropped at the first hole's spot ends up
};

// Starts the game again on `game` (no strace) and looks around.
After restart(const TempDir& d, const fs::path& game) {
  const auto script = d.path() / "again.txt";
  const auto snap = d.path() / "after.json";
  const auto probe = d.path() / "probe.json";
  fs::remove(snap);
  fs::remove(probe);
  std::ofstream(script) << "wait 5\nclick Canvas/Main Panel/Play\nwait 8\ndump " + snap.string() +
                               "\nteleport 0 13.2 -0.2\nwait 1.5\ndump " + probe.string() + "\nquit\n";
  GameRun r = run_game_raw({"--headless", "--consent", "not-required", "--ads", "fill=0", "--data-dir",
                            game.string(), "--script", script.string()});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  After a;
  a.snap = read_json(snap);
  const nlohmann::json p = read_json(probe);
  if (!p.is_null() && p["player"].is_object()) a.probe_y = p["player"]["position"][1].get<float>();
  return a;
}

// The story the stores tell after a kill; returns the value held (coins and finds in the bag).
int check_one_story(const After& a, const std::string& where) {
  SCOPED_TRACE(where);
  const nlohmann::json& s = a.snap;
  if (s.is_null() || !s.contains("prefs")) {
    ADD_FAILURE() << "no snapshot after the restart";
    return 0;
  }
  const nlohmann::json& prefs = s["prefs"];
  int bag = 0, value = prefs.value("CoinCounter", 0);
  for (const auto& f : s["found_items"]) {
    const int q = f["Quantity"].get<int>();
    bag += q;
    value += q * f["Price"].get<int>();
    int picked = 0;
    for (const auto& it : s["items"]) picked += it["name"] == f["ItemName"] && it["state"] == 3;
    EXPECT_GE(picked, q) << f["ItemName"] << " is in the bag but not picked up";
  }
  EXPECT_EQ(prefs.value("BagFill", 0), bag) << s["found_items"].dump();
  EXPECT_LE(value, kValue) << "value from nothing: " << prefs.dump();
  for (const auto& it : s["items"]) {
    if (it["active"] == true) {
      EXPECT_GT(it["position"][1].get<float>(), -20.0f) << it.dump();
    }
  }
  if (prefs.value("Energy", 100.0) <= kEnergyAfterHole1) {
    EXPECT_LT(a.probe_y, 12.5f) << "the first hole's digs were spent but the hole is gone";
  }
  return value;
}

class CrashPoints : public testing::Test {
 protected:
  void SetUp() override {
    if (!have_strace()) GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    // A sanitizer build's leak check stops the world with ptrace at exit, which it cannot do inside
    // strace: the traced game would fail at its end. The game's memory is checked by the other runs.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  }
};

// Kills at sampled writes to the database and its write-ahead log, and at sampled fsyncs: the value
// held never drops from one kill point to a later one, and never exceeds what the play is worth.
TEST_F(CrashPoints, EveryWriteOfAFrameLeavesStoresThatAgree) {
  TempDir ref;
  const fs::path rg = ref.path() / "game";
  const int writes = count_calls(ref, "pwrite64", {rg / "prefs.sqlite3", rg / "prefs.sqlite3-wal"}, rg);
  ASSERT_GT(writes, 20);
  int last_value = 0;
  for (int k = 1; k <= 7; ++k) {
    const int when = std::max(1, writes * k / 8);
    TempDir d;
    const fs::path game = d.path() / "game";
    play_killed(d, game, "pwrite64", when, {game / "prefs.sqlite3", game / "prefs.sqlite3-wal"});
    const int value = check_one_story(restart(d, game), "pwrite64 #" + std::to_string(when));
    EXPECT_GE(value, last_value) << "value lost between two kill points";
    last_value = value;
  }
  EXPECT_EQ(last_value, kValue);
  TempDir ref2;
  const int fsyncs = count_calls(ref2, "fsync", {}, ref2.path() / "game");
  ASSERT_GE(fsyncs, 3);
  for (int when : {1, fsyncs / 2, fsyncs}) {
    TempDir d;
    const fs::path game = d.path() / "game";
    play_killed(d, game, "fsync", when);
    check_one_story(restart(d, game), "fsync #" + std::to_string(when));
  }
}

// The found-items file is replaced from the committed copy right after a commit; a kill in between
// leaves it one change behind, and the committed copy wins.
TEST_F(CrashPoints, AKillBetweenTheCommitAndTheFilesReplacement) {
  for (int when :
       {2, 3}) {  // (1 creates the empty file at the first start) after the grab's commit, after the sale's
    TempDir d;
    const fs::path game = d.path() / "game";
    play_killed(d, game, "rename", when);
    const std::string before = read_file(game / "Json Files" / "GameData.txt").value_or("");
    const After a = restart(d, game);
    const int value = check_one_story(a, "rename #" + std::to_string(when));
    EXPECT_GE(value, 50);
    EXPECT_EQ(read_file(game / "Json Files" / "GameData.txt").value_or("?"),
              a.snap["found_items"].empty()
                  ? R"({"Items":[]})"
                  : R"({"Items":[{"ItemName":"Rusty Coin","Quantity":1,"Price":15}]})")
        << "was " << before;
  }
}

// An earlier version kept one file a chunk and no copy of the list: the move into the store survives
// a kill at any of its writes, and at the removal of the files it moved.
TEST_F(CrashPoints, MovingAnEarlierVersionsFilesSurvivesAKill) {
  TempDir seed;
  const fs::path sg = seed.path() / "game";
  {
    const auto script = seed.path() / "play.txt";
    std::ofstream(script) << kPlay;
    ASSERT_EQ(run_game_raw({"--headless", "--consent", "not-required", "--ads", "fill=0", "--data-dir",
                            sg.string(), "--script", script.string()})
                  .exit_code,
              0);
  }
  // As an earlier version leaves the folder: the chunks as files, the store with its preferences only.
  const auto chunks = stored_blobs(sg, BlobTable::Chunks);
  ASSERT_GE(chunks.size(), 2u);
  {
    PreferenceStore store(sg / PreferenceStore::kFileName);
    store.clear_blobs(BlobTable::Chunks);
    store.clear_blobs(BlobTable::Documents);
    ASSERT_TRUE(store.commit());
  }
  ASSERT_TRUE(ensure_dir(sg / "terrain"));
  for (const auto& [name, bytes] : chunks) ASSERT_TRUE(write_file_atomic(sg / "terrain" / name, bytes));
  struct Point {
    const char* syscall;
    int when;
  } points[] = {{"pwrite64", 1}, {"pwrite64", 3}, {"pwrite64", 8}, {"unlink", 1}, {"unlink", 2}};
  for (const Point& p : points) {
    TempDir d;
    const fs::path game = d.path() / "game";
    fs::copy(sg, game, fs::copy_options::recursive);
    // The restart plays a round of its own; the kill is in its first start.
    const auto script = d.path() / "play.txt";
    std::ofstream(script) << "wait 5\nclick Canvas/Main Panel/Play\nwait 8\nquit\n";
    std::string cmd = std::string("strace -f -qq -o /dev/null -e trace=") + p.syscall +
                      " -e inject=" + p.syscall + ":signal=KILL:when=" + std::to_string(p.when);
    if (std::string(p.syscall) == "pwrite64")
      cmd += " -P " + shell_quote((game / "prefs.sqlite3-wal").string()) + " -P " +
             shell_quote((game / "prefs.sqlite3").string());
    cmd += " " + shell_quote(DD_GAME_EXE) + " --headless --consent not-required --ads fill=0 --data-dir " +
           shell_quote(game.string()) + " --script " + shell_quote(script.string()) + " >/dev/null 2>&1";
    EXPECT_TRUE(killed(cmd)) << p.syscall << " #" << p.when << " was never reached";
    const After a = restart(d, game);
    check_one_story(a, std::string(p.syscall) + " #" + std::to_string(p.when));
    EXPECT_LT(a.probe_y, 12.5f) << "the first hole was lost in the move";
    EXPECT_EQ(stored_blobs(game, BlobTable::Chunks).size(), chunks.size());
    EXPECT_FALSE(fs::exists(game / "terrain" / chunks.begin()->first)) << "moved files are removed";
  }
}

}  // namespace
}  // namespace dd::test
