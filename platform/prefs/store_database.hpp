#pragma once
// The SQLite file behind the preference store: how it is opened (the journal settings live here, in one
// place), the checks that tell a damaged database from a good one, salvaging what a damaged one still
// holds, and moving it aside. Plain functions over a connection; the caller owns the connection and
// keeps it on one thread.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dd {

// How the database journals. The desktop uses a write-ahead log without a sync per commit (a commit
// costs no fsync, a killed process loses nothing committed); a browser build backs its files with
// IndexedDB, where only a rollback journal works, and each file call goes out through JavaScript,
// so back-to-back writes go out joined (write_gathering_vfs.hpp).
struct StoreJournal {
  const char* journal_mode;
  const char* synchronous;
  const char* locking_mode;
  bool gather_writes;
};
StoreJournal store_journal();

// The tables beside the preferences: each a text name → bytes, committed with them.
enum class BlobTable { Documents, Chunks };
inline constexpr int kBlobTableCount = 2;
const char* blob_table_name(BlobTable t);

// Runs one statement that returns no rows we need; the SQLite result code.
int db_exec(sqlite3* db, const char* sql);
// Runs a statement that answers with text rows; every row's first column goes to `out`.
int db_text_rows(sqlite3* db, const char* sql, std::vector<std::string>& out);

// Why an opened database cannot be trusted (empty when it can): a failed integrity check, a text
// encoding other than UTF-8, or a table of ours that is not a table or lacks its columns.
std::string database_damage(sqlite3* db);
// Whether the database holds a table (or anything else) of that name.
bool has_table(sqlite3* db, const char* name);
// Creates the tables that are missing.
int create_store_tables(sqlite3* db);

// What a damaged database still gives up: rows that read cleanly, up to the first that does not.
struct StoredRow {
  int type = 0;
  int storage = 0;  // SQLite's storage class of the value
  long long int_value = 0;
  double float_value = 0;
  std::string text;
};
// A column's value: a text as UTF-8 (whatever the file's encoding), anything else as its bytes.
std::string column_bytes(sqlite3_stmt* st, int col);

// The row a statement stands on, as "SELECT key, type, value" hands it over (key at column 0).
StoredRow read_stored_row(sqlite3_stmt* st);

struct Salvage {
  std::vector<std::pair<std::string, StoredRow>> prefs;  // in stored order, duplicates included
  std::map<std::string, std::string> blobs[kBlobTableCount];
};
Salvage salvage_database(sqlite3* db);

// Renames the database and its journal files to `path` + ".corrupt" (+ the journal suffix); when the
// rename fails the database is removed, so a fresh one can start. The new name, or nothing.
std::optional<std::filesystem::path> move_database_aside(const std::filesystem::path& path);

}  // namespace dd
