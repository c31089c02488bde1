#include "platform/prefs/store_database.hpp"

#include <sqlite3.h>

#include <set>
#include <system_error>

namespace dd {
namespace {

std::filesystem::path with_suffix(const std::filesystem::path& p, const std::string& suffix) {
  return std::filesystem::path(p.string() + suffix);
}

struct TableShape {
  const char* name;
  std::vector<const char*> columns;
};

const TableShape& shape_of(int i) {
  static const TableShape kShapes[] = {
      {"prefs", {"key", "type", "value"}},
      {"documents", {"name", "body"}},
      {"chunks", {"name", "body"}},
  };
  return kShapes[i];
}
constexpr int kTableCount = 3;

// The type ('table', 'view', ...) under which `name` exists, or empty.
std::string object_type(sqlite3* db, const char* name) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1", -1, &st, nullptr) != SQLITE_OK)
    return out;
  sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
  if (sqlite3_step(st) == SQLITE_ROW) out = column_bytes(st, 0);
  sqlite3_finalize(st);
  return out;
}

std::set<std::string> columns_of(sqlite3* db, const char* table) {
  std::set<std::string> out;
  sqlite3_stmt* st = nullptr;
  std::string sql = std::string("SELECT name FROM pragma_table_info('") + table + "')";  // our own names
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) out.insert(column_bytes(st, 0));
  sqlite3_finalize(st);
  return out;
}

}  // namespace

std::string column_bytes(sqlite3_stmt* st, int col) {
  // A text comes as UTF-8 whatever the file's encoding; a blob as its bytes.
  const void* p = sqlite3_column_type(st, col) == SQLITE_TEXT
                      ? static_cast<const void*>(sqlite3_column_text(st, col))
                      : sqlite3_column_blob(st, col);
  int n = sqlite3_column_bytes(st, col);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

bool has_table(sqlite3* db, const char* name) {
  return !object_type(db, name).empty();
}

StoreJournal store_journal() {
#ifdef __EMSCRIPTEN__
  // One connection in one page (a second tab is refused before it opens the store), so the lock is
  // taken once and kept: each transaction then skips the lock round, the check for a hot journal and
  // the rereading of the file, and the journal's header is zeroed instead of the file deleted.
  return {"DELETE", "FULL", "EXCLUSIVE", true};
#else
  return {"WAL", "NORMAL", "NORMAL", false};
#endif
}

const char* blob_table_name(BlobTable t) {
  return t == BlobTable::Documents ? "documents" : "chunks";
}

int db_exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int db_text_rows(sqlite3* db, const char* sql, std::vector<std::string>& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) out.push_back(column_bytes(st, 0));
  int fin = sqlite3_finalize(st);
  return rc == SQLITE_DONE ? fin : rc;
}

std::string database_damage(sqlite3* db) {
  std::vector<std::string> rows;
  if (db_text_rows(db, "PRAGMA encoding", rows) != SQLITE_OK || rows.empty() || rows[0] != "UTF-8")
    return "text encoding " + (rows.empty() ? std::string("unknown") : rows[0]) + ", not UTF-8";
  rows.clear();
  int rc = db_text_rows(db, "PRAGMA integrity_check", rows);
  if (rc != SQLITE_OK) return sqlite3_errstr(rc);
  // The full answer can run to many lines; one reason is enough for the log.
  if (rows.size() != 1 || rows[0] != "ok") return "integrity check failed";
  for (int i = 0; i < kTableCount; ++i) {
    const TableShape& t = shape_of(i);
    std::string type = object_type(db, t.name);
    if (type.empty()) continue;  // created when missing
    if (type != "table") return std::string("\"") + t.name + "\" is a " + type + ", not a table";
    std::set<std::string> have = columns_of(db, t.name);
    for (const char* c : t.columns)
      if (!have.count(c)) return std::string("table \"") + t.name + "\" lacks its column \"" + c + "\"";
  }
  return {};
}

int create_store_tables(sqlite3* db) {
  int rc = db_exec(db,
                   "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                   "value) WITHOUT ROWID");
  // Blobs of several KiB belong in rowid tables: a WITHOUT ROWID row that large overflows its pages.
  if (rc == SQLITE_OK)
    rc = db_exec(db,
                 "CREATE TABLE IF NOT EXISTS documents(name TEXT PRIMARY KEY NOT NULL, body BLOB NOT NULL)");
  if (rc == SQLITE_OK)
    rc = db_exec(db, "CREATE TABLE IF NOT EXISTS chunks(name TEXT PRIMARY KEY NOT NULL, body BLOB NOT NULL)");
  return rc;
}

StoredRow read_stored_row(sqlite3_stmt* st) {
  StoredRow r;
  r.type = sqlite3_column_int(st, 1);
  r.storage = sqlite3_column_type(st, 2);
  r.int_value = sqlite3_column_int64(st, 2);
  r.float_value = sqlite3_column_double(st, 2);
  r.text = column_bytes(st, 2);
  return r;
}

Salvage salvage_database(sqlite3* db) {
  Salvage out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) out.prefs.emplace_back(column_bytes(st, 0), read_stored_row(st));
  }
  sqlite3_finalize(st);
  for (int t = 0; t < kBlobTableCount; ++t) {
    std::string sql = std::string("SELECT name, body FROM ") + blob_table_name(static_cast<BlobTable>(t));
    st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out.blobs[t][column_bytes(st, 0)] = column_bytes(st, 1);
    sqlite3_finalize(st);
  }
  return out;
}

std::optional<std::filesystem::path> move_database_aside(const std::filesystem::path& path) {
  std::filesystem::path aside = with_suffix(path, ".corrupt");
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  bool moved = !ec;
  // The journals belong to the damaged database; a new one must never replay them.
  for (const char* j : {"-wal", "-shm", "-journal"}) {
    std::error_code jec;
    if (std::filesystem::exists(with_suffix(path, j), jec)) {
      std::filesystem::rename(with_suffix(path, j), with_suffix(aside, j), jec);
      if (jec) std::filesystem::remove(with_suffix(path, j), jec);
    }
  }
  if (moved) return aside;
  std::filesystem::remove(path, ec);
  return std::nullopt;
}

}  // namespace dd
