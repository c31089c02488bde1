/*
 * Checks an SQLite file layer that gathers writes before passing them down, using real databases
 * in rollback-journal mode. One test runs the same commits with and without the layer over a
 * counting file system, then compares the resulting files and the number of writes. The other
 * makes the gathered writes fail on their way out and checks that the commit reports it and the
 * earlier data survives. Both open their databases through the same helper, so journal and sync
 * settings match.
 */
#include "platform/prefs/write_gathering_vfs.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

namespace fs = std::filesystem;

// The default file system with every write counted: what the layer sends below is what counts.
struct CountingFiles {
  static inline int writes = 0;
  static inline sqlite3_vfs vfs{};
  static inline sqlite3_io_methods methods{};
  // Holds the default file system's own method table, to which the counted write forwards.
  static inline const sqlite3_io_methods* real = nullptr;

  static int write(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
    ++writes;
    return real->xWrite(f, data, n, offset);
  }
  static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
    // Looking up the default by a null name works because the counting layer is registered without
    // becoming the default; otherwise this open would call itself without end.
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    int rc = base->xOpen(base, name, f, flags, out);
    // SQLite takes a null method table to mean that there is no file to close, so a failed open
    // must be passed on untouched.
    if (f->pMethods) {
      real = f->pMethods;
      methods = *real;
      methods.xWrite = write;
      f->pMethods = &methods;
    }
    return rc;
  }
  static sqlite3_vfs* get() {
    // A null name marks the first call. Copying the whole default structure also brings the size
    // of its file object, so SQLite reserves enough room for the file that the default opens in
    // place.
    if (!vfs.zName) {
      vfs = *sqlite3_vfs_find(nullptr);
      vfs.zName = "counting-files";
      vfs.xOpen = open;
      sqlite3_vfs_register(&vfs, 0);
    }
    return &vfs;
  }
};

// The store's browser settings: a rollback journal, synced, the lock kept.
sqlite3* open_journaled(const fs::path& path, const char* vfs) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs), SQLITE_OK);
  // IF NOT EXISTS lets the same helper reopen a database that already has rows, as both tests do.
  for (const char* sql :
       {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL",
        "CREATE TABLE IF NOT EXISTS t(k INTEGER PRIMARY KEY, v BLOB)"})
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  return db;
}

// Ten commits of a few rows each, some replacing earlier ones, some large enough to spill over pages,
// one larger than the file layer below takes in one write.
int run_commits(sqlite3* db) {
  int rc = SQLITE_OK;
  // Keys run from 3c to 3c + 3, modulo 17, so each commit replaces the last key of the one before:
  // commit 0 writes 0 to 3, commit 1 writes 3 to 6. The final byte of each value differs by
  // commit, so a lost replacement would show. The first error ends both loops and is returned.
  for (int c = 0; c < 10 && rc == SQLITE_OK; ++c) {
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int r = 0; r < 4 && rc == SQLITE_OK; ++r) {
      const int size = c == 5 && r == 0 ? 300000 : 500 + 1500 * r;
      std::string sql = "INSERT OR REPLACE INTO t VALUES(" + std::to_string((c * 3 + r) % 17) +
                        ", zeroblob(" + std::to_string(size) + ") || x'" + std::to_string(10 + c) + "')";
      rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  return rc;
}

std::string file_bytes(const fs::path& p) {
  // A missing file reads as an empty string, so two journals that are both gone compare as equal.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WriteGatheringVfs, LeavesTheSameFilesWithFewerWrites) {
  test::TempDir dir;
  sqlite3_vfs* counted = CountingFiles::get();
  sqlite3_vfs* gathered = gathering_vfs("gathering-over-counting", counted);
  ASSERT_NE(gathered, nullptr);
  EXPECT_EQ(gathering_vfs("gathering-over-counting"), gathered) << "one layer per name";

  int writes[2] = {};
  for (int g = 0; g < 2; ++g) {
    CountingFiles::writes = 0;
    sqlite3* db =
        open_journaled(dir.path() / ("db" + std::to_string(g)), g ? gathered->zName : counted->zName);
    EXPECT_EQ(run_commits(db), SQLITE_OK);
    // Flushed before the counter is read; writes still held back would otherwise make the layer
    // look better than it is.
    EXPECT_EQ(flush_gathered_writes(), SQLITE_OK);
    writes[g] = CountingFiles::writes;
    // What a second connection would find now, while the first still holds its files open.
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
  }
  EXPECT_EQ(file_bytes(dir.path() / "db0"), file_bytes(dir.path() / "db1"));
  EXPECT_EQ(file_bytes(dir.path() / "db0-journal"), file_bytes(dir.path() / "db1-journal"));
  // Demands fewer than half: against 100 direct writes, 49 would pass and 50 would not.
  EXPECT_LT(writes[1] * 2, writes[0]) << writes[1] << " writes gathered against " << writes[0];

  sqlite3* db = open_journaled(dir.path() / "db1", gathered->zName);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), sum(length(v)) FROM t", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_GT(sqlite3_column_int(st, 0), 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

#ifndef __EMSCRIPTEN__
// A file-size limit makes the commit's writes fail once they go out: the commit that sent them
// fails, and the database keeps what was committed before.
TEST(WriteGatheringVfs, AWriteThatFailsOnTheWayOutFailsTheCommit) {
  test::TempDir dir;
  sqlite3_vfs* gathered = gathering_vfs("gathering-over-default");
  sqlite3* db = open_journaled(dir.path() / "db", gathered->zName);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO t VALUES(1, x'01')", nullptr, nullptr, nullptr), SQLITE_OK);

  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it leaves the
  // write to fail with an error. It is set before the limit and restored after it.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. 64 KiB is well
  // below the 300000-byte blob.
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO t VALUES(2, zeroblob(300000)); COMMIT", nullptr,
                        nullptr, nullptr);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_NE(rc, SQLITE_OK);
  // sqlite3_exec stops at the first error and may leave the transaction open, in which case
  // autocommit is still off.
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  db = open_journaled(dir.path() / "db", gathered->zName);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(k) FROM t", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Row 1 alone must be left: row 2 belonged to the failed commit.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "1");
  sqlite3_finalize(st);
  std::string check;
  sqlite3_exec(
      db, "PRAGMA integrity_check",
      [](void* out, int, char** v, char**) {
        *static_cast<std::string*>(out) = v[0];
        // Zero lets the query go on. A sound database gives the single row "ok"; with several rows
        // of problems the last one is kept.
        return 0;
      },
      &check, nullptr);
  EXPECT_EQ(check, "ok");
  sqlite3_close(db);
}
#endif

}  // namespace
}  // namespace dd
