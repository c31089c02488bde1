/*
 * Checks a typed key-value store kept in an SQLite file, from plain reads and writes to damaged
 * files, a full disk and a killed process. Values change in memory first and reach the file on a
 * commit, which the engine makes at the end of a frame and on shutdown, and the store's destructor
 * makes for what is left. Tests of persistence therefore close one store, often by ending a block,
 * before a second one opens the same path. Log captures check the exact warnings, since a failure
 * should be reported once and not on each retry.
 */
#include "platform/prefs/preference_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/log.hpp"
#include "platform/device/device.hpp"
#include "platform/files/files.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

namespace fs = std::filesystem;

// Ties the simulated full disk to a scope, so that a failed ASSERT, which returns early from the
// test, cannot leave it switched on for the tests that follow.
struct DiskFullGuard {
  DiskFullGuard() { set_simulated_disk_full(true); }
  ~DiskFullGuard() { set_simulated_disk_full(false); }
};

TEST(PreferenceStore, ReadsWithDefaultsAndKeepsOneTypePerKey) {
  LogCapture log;
  // An empty path gives a store with no file behind it, so this test covers the in-memory rules
  // alone.
  PreferenceStore s({});
  EXPECT_EQ(s.get_int("Item7"), 0);
  EXPECT_EQ(s.get_int("BagCapacity", 5), 5);
  EXPECT_EQ(s.get_float("Energy", 100.0f), 100.0f);
  EXPECT_EQ(s.get_text("RemoveAds"), "");

  s.set_float("Energy", 42.5f);
  s.set_int("Coins", -3);
  s.set_text("RemoveAds", "true");
  EXPECT_EQ(s.get_float("Energy", 100.0f), 42.5f);
  EXPECT_EQ(s.get_int("Coins"), -3);
  EXPECT_EQ(s.get_text("RemoveAds"), "true");
  EXPECT_EQ(s.get_int("energy", 9), 9) << "keys are case-sensitive";

  // Another type: reads give the default, writes are refused.
  EXPECT_EQ(s.get_int("Energy", 7), 7);
  EXPECT_EQ(s.get_text("Coins", "d"), "d");
  s.set_int("Energy", 1);
  EXPECT_EQ(s.get_float("Energy"), 42.5f);
  // The list is compared whole: the two reads with the wrong type above must stay silent, and only
  // the refused write may warn.
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"prefs: key \"Energy\" holds a float; an int write is ignored"});

  auto all = s.listing();
  ASSERT_EQ(all.size(), 3u);
  // "Coins" was written after "Energy" but comes first, so the listing is ordered by key and not
  // by time of writing.
  EXPECT_EQ(all.begin()->first, "Coins");
  EXPECT_EQ(std::get<float>(all.at("Energy")), 42.5f);
  EXPECT_TRUE(s.commit()) << "a memory-only store has nothing to write";
  EXPECT_EQ(s.pending(), 0u);
}

TEST(PreferenceStore, ValuesAndOddKeysSurviveAReopen) {
  test::TempDir dir;
  // The length of 8 is given because the key contains a zero byte; built from the bare literal,
  // the string would end there and the "z" would be lost. The text value below needs its 11 for
  // the same reason, with the accented letter counting as two bytes in UTF-8.
  const std::string odd_keys[] = {"quote\"d", "back\\slash", std::string("ctl\n\t\x01\0z", 8), "Grüße 金"};
  {
    PreferenceStore s(dir.path() / "prefs.sqlite3");
    ASSERT_TRUE(s.open());
    int i = 0;
    for (const auto& k : odd_keys) s.set_int(k, ++i);
    s.set_text("text", std::string("a\"b\\c\n\0d é", 11));
    s.set_float("tiny", 1.0e-30f);
    s.set_float("third", 1.0f / 3.0f);
    s.set_int("min", INT32_MIN);
    EXPECT_TRUE(s.commit());
    s.set_int("min", INT32_MAX);  // the destructor commits what is left
  }
  PreferenceStore s(dir.path() / "prefs.sqlite3");
  int i = 0;
  for (const auto& k : odd_keys) EXPECT_EQ(s.get_int(k), ++i) << k;
  EXPECT_EQ(s.get_text("text"), std::string("a\"b\\c\n\0d é", 11));
  // Floats are compared exactly here and on the next line, so storing them as rounded decimal text
  // would fail.
  EXPECT_EQ(s.get_float("tiny"), 1.0e-30f);
  EXPECT_EQ(s.get_float("third"), 1.0f / 3.0f);
  EXPECT_EQ(s.get_int("min"), INT32_MAX);
  // Four odd keys plus "text", "tiny", "third" and "min"; writing "min" twice must not add a ninth
  // entry.
  EXPECT_EQ(s.listing().size(), 8u);
}

TEST(PreferenceStore, EngineCommitsEveryFrameSoAKilledProcessKeepsThem) {
  if (!Device::kProcessesAvailable) GTEST_SKIP() << "no processes to kill here";
  // Created before the fork so that parent and child use the same folder.
  auto dir = std::make_shared<test::TempDir>();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child: one frame's writes, committed at the end of the frame, then killed without quitting.
    test::TestEngine t(dir);
    auto& prefs = PreferenceStore::of(*t);
    prefs.set_float("Energy", 55.0f);
    prefs.set_int("Coins", 120);
    t->run_frame();
    prefs.set_int("Coins", 999);  // written after the last commit: lost with the process
    // _exit runs no destructors, so neither the engine nor the store gets a chance to commit 999,
    // and the child does not clean up the folder that the parent still has to read.
    _exit(0);
  }
  int status = 0;
  // The parent waits for the child to end before it opens the database, so the two never use the
  // file at the same time.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  test::TestEngine t(dir);
  auto& prefs = PreferenceStore::of(*t);
  EXPECT_EQ(prefs.get_float("Energy", 100.0f), 55.0f);
  EXPECT_EQ(prefs.get_int("Coins"), 120);
}

TEST(PreferenceStore, QuitCommitsWritesMadeAfterTheLastFrame) {
  auto dir = std::make_shared<test::TempDir>();
  {
    test::TestEngine t(dir);
    PreferenceStore::of(*t).set_text("RemoveAds", "true");
    // No frame has run since the write, so the frame-end commit cannot be what saved it.
    t->shutdown();
  }
  test::TestEngine t(dir);
  EXPECT_EQ(PreferenceStore::of(*t).get_text("RemoveAds"), "true");
}

TEST(PreferenceStore, CorruptDatabaseIsMovedAsideAndStoreStartsFromDefaults) {
  test::TempDir dir;
  fs::path db = dir.path() / "prefs.sqlite3";
  {
    std::ofstream f(db, std::ios::binary);
    // These bytes lack the header that SQLite expects at the start of a file, so it is rejected as
    // no database at all, unlike the damaged pages tested further down.
    f << std::string(4096, 'x');
  }
  LogCapture log;
  {
    PreferenceStore s(db);
    EXPECT_TRUE(s.open());
    EXPECT_TRUE(s.listing().empty());
    s.set_int("Coins", 5);
  }
  EXPECT_EQ(log.warnings(), std::vector<std::string>{
                                "prefs: prefs.sqlite3 is unreadable (file is not a database); moved aside as "
                                "prefs.sqlite3.corrupt, starting from defaults"});
  // The damaged file must survive byte for byte, so that its contents can still be examined or
  // recovered by hand.
  EXPECT_EQ(read_file(dir.path() / "prefs.sqlite3.corrupt"), std::string(4096, 'x'));
  // This opens the path a second time, which shows that the replacement file was really written
  // and not just held in memory.
  EXPECT_EQ(PreferenceStore(db).get_int("Coins"), 5);
}

TEST(PreferenceStore, FullDiskKeepsValuesInMemoryLogsOnceAndRetries) {
  auto dir = std::make_shared<test::TempDir>();
  LogCapture log;
  {
    test::TestEngine t(dir);
    auto& prefs = PreferenceStore::of(*t);
    {
      DiskFullGuard full;
      prefs.set_int("Coins", 10);
      // Three frames mean three failed commits, and three more follow the second write. All six
      // together may log one warning, and the pending count is 2 because it counts the keys still
      // waiting, not the attempts.
      t->run_frames(3);
      prefs.set_float("Energy", 20.0f);
      t->run_frames(3);
      EXPECT_EQ(prefs.get_int("Coins"), 10);
      EXPECT_EQ(prefs.pending(), 2u);
    }
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.warnings()[0], "prefs: cannot save preferences to " +
                                     (dir->path() / "prefs.sqlite3").string() +
                                     " (no space left on device); keeping them in memory and retrying");
    // The guard's block has ended, so this frame's commit is the first that can succeed. It has to
    // write both values without either being set again.
    t->run_frame();
    EXPECT_EQ(prefs.pending(), 0u);
    EXPECT_TRUE(log.has_line("prefs: preferences saved again"));
  }
  PreferenceStore again(dir->path() / "prefs.sqlite3");
  EXPECT_EQ(again.get_int("Coins"), 10);
  EXPECT_EQ(again.get_float("Energy"), 20.0f);
}

TEST(PreferenceStore, UnusableFolderWorksInMemoryAndSavesOnceItCanBeCreated) {
  test::TempDir dir;
  fs::path blocker = dir.path() / "blocker";
  { std::ofstream(blocker) << "a file where the data folder should be"; }
  // The path runs through a regular file, so the folder "data" cannot be created until that file
  // is removed.
  fs::path db = blocker / "data" / "prefs.sqlite3";
  {
    LogCapture log;
    PreferenceStore s(db);
    EXPECT_FALSE(s.open());
    s.set_int("SellTut", 1);
    EXPECT_FALSE(s.commit());
    // The second failure is deliberate: the commit must keep reporting false while the warning
    // count stays at one.
    EXPECT_FALSE(s.commit());
    EXPECT_EQ(s.get_int("SellTut"), 1);
    EXPECT_EQ(log.warnings().size(), 1u);

    fs::remove(blocker);
    // One commit has to do all that opening could not: create the missing folders and the
    // database, then write the waiting value.
    EXPECT_TRUE(s.commit());
    EXPECT_EQ(s.pending(), 0u) << "the commit wrote it, not the close";
  }
  // Read once the store is closed: the browser build keeps its file locked while it is open.
  EXPECT_EQ(PreferenceStore(db).get_int("SellTut"), 1);
}

TEST(PreferenceStore, EngineWithoutDataFolderKeepsValuesInMemory) {
  EngineConfig cfg;
  Engine e(cfg);
  auto& s = PreferenceStore::of(e);
  EXPECT_FALSE(s.persistent());
  s.set_int("BagFill", 2);
  e.run_frame();
  EXPECT_EQ(s.get_int("BagFill"), 2);
  // Asking the same engine again must return the same store, otherwise values held only in memory
  // would seem to vanish between callers.
  EXPECT_EQ(&PreferenceStore::of(e), &s);
}

TEST(PreferenceStore, DamagedPagesInsideAValidFileAreMovedAsideToo) {
  test::TempDir dir;
  fs::path db = dir.path() / "prefs.sqlite3";
  {
    PreferenceStore s(db);
    for (int i = 0; i < 200; ++i) s.set_int("Item" + std::to_string(i), i);
  }
  // If a journal were left behind, pages in it could stand in for the ones damaged below, and the
  // test would prove nothing.
  ASSERT_FALSE(fs::exists(dir.path() / "prefs.sqlite3-wal")) << "closing folds the journal into the file";
  {
    // Opening for both reading and writing keeps the existing contents; an output stream alone
    // would truncate the file.
    std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
    // With 4096-byte pages the first page, which holds the file header, stays intact, so the file
    // still opens as a database. The overwritten bytes include two-byte cell offsets, and 0x7f7f
    // is 32639, far outside the page, which the integrity check notices.
    f.seekp(4096 + 8);  // inside the table's first page, past its header
    f << std::string(64, '\x7f');
  }
  LogCapture log;
  PreferenceStore s(db);
  EXPECT_TRUE(s.open());
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_EQ(
      log.warnings()[0],
      "prefs: prefs.sqlite3 is unreadable (integrity check failed); moved aside as prefs.sqlite3.corrupt, "
      "starting from defaults");
  EXPECT_TRUE(fs::exists(dir.path() / "prefs.sqlite3.corrupt"));
  EXPECT_TRUE(s.listing().empty());
}

}  // namespace
}  // namespace dd

namespace dd {
namespace {

// Returns void because ASSERT macros need that. A failure leaves only this helper, so the calling
// test carries on with the failure recorded.
void sql(sqlite3* db, const char* text) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << text;
}

// Databases that open and pass a quick check but cannot be trusted: each is moved aside with one
// warning, the store starts from what can still be read, and it stores again from then on.
TEST(PreferenceStore, DamagedDatabasesAreMovedAsideKeepingWhatReads) {
  // Each case builds a file with plain SQL, names the reason expected in the warning and gives the
  // value that must be rescued. The setups use type 0 for an int and 1 for a float, as the store
  // does.
  struct Case {
    const char* what;
    const char* setup;  // SQL run on a fresh file
    const char* why;
    int coins;  // what "Coins" reads afterwards (0: nothing could be read)
  } cases[] = {
      // A damaged index let a second row of a key in; the later row is the later write.
      {"duplicate keys",
       "CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value);"
       "INSERT INTO prefs VALUES('Coins', 0, 5), ('Energy', 1, 20.0), ('Coins', 0, 7);",
       "duplicate keys", 7},
      {"a view",
       "CREATE TABLE old(key TEXT, type INTEGER, value); INSERT INTO old VALUES('Coins', 0, 9);"
       "CREATE VIEW prefs AS SELECT * FROM old;",
       "\"prefs\" is a view, not a table", 9},
      {"a missing column",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER); INSERT INTO prefs VALUES('Coins', 0);",
       "table \"prefs\" lacks its column \"value\"", 0},
      {"another text encoding",
       "PRAGMA encoding='UTF-16le';"
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
       "INSERT INTO prefs VALUES('Coins', 0, 11);",
       "text encoding UTF-16le, not UTF-8", 11},
      {"a chunk table without its body",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
       "INSERT INTO prefs VALUES('Coins', 0, 3); CREATE TABLE chunks(name TEXT);",
       "table \"chunks\" lacks its column \"body\"", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const fs::path db = dir.path() / "prefs.sqlite3";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sql(raw, c.setup);
    // Closed before the bytes are read, so the snapshot is the finished file and the store is the
    // only one using it.
    sqlite3_close(raw);
    // A rollback-journal file: the store's own journal mode must not be written into it on the way.
    const auto bytes = read_file(db);
    LogCapture log;
    {
      PreferenceStore s(db);
      EXPECT_TRUE(s.open());
      EXPECT_EQ(s.get_int("Coins"), c.coins);
      s.set_int("SellTut", 1);
    }
    // The rescued count follows from the coins value: 7 marks the duplicate case, where three rows
    // shrink to two keys, the other nonzero cases hold one row, and 0 means that nothing was
    // readable.
    const std::string from = c.coins ? "starting from the " + std::to_string(c.coins == 7 ? 2 : 1) +
                                           " entries that could still be read"
                                     : std::string("starting from defaults");
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"prefs: prefs.sqlite3 is unreadable (" + std::string(c.why) +
                                       "); moved aside as prefs.sqlite3.corrupt, " + from});
    EXPECT_EQ(read_file(dir.path() / "prefs.sqlite3.corrupt"), bytes) << "kept aside as it was";
    LogCapture again;
    PreferenceStore s(db);
    EXPECT_EQ(s.get_int("Coins"), c.coins);
    EXPECT_EQ(s.get_int("SellTut"), 1);
    EXPECT_TRUE(again.warnings().empty()) << "the new file is sound";
  }
}

TEST(PreferenceStore, AStoredIntBeyondTheIntRangeReadsAsTheDefault) {
  test::TempDir dir;
  // Opening and closing an empty store creates the table that the raw insert below relies on.
  const fs::path db = dir.path() / "prefs.sqlite3";
  { PreferenceStore s(db); }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  // 5000000000 is above the int maximum of 2147483647, while -2147483648 is exactly the minimum
  // and has to be read without a warning.
  sql(raw, "INSERT INTO prefs VALUES('CoinCounter', 0, 5000000000), ('Coins', 0, -2147483648)");
  sqlite3_close(raw);
  LogCapture log;
  PreferenceStore s(db);
  EXPECT_EQ(s.get_int("CoinCounter", 4), 4);
  EXPECT_EQ(s.get_int("Coins"), INT32_MIN);
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"prefs: key \"CoinCounter\" holds 5000000000, beyond the int "
                                     "range; reading it as its default"});
}

}  // namespace
}  // namespace dd
