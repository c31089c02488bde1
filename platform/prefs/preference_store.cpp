#include "platform/prefs/preference_store.hpp"

#include <sqlite3.h>

#include <cassert>
#include <system_error>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/files/files.hpp"

namespace dd {
namespace {

// Stored type tags; the numbers are part of the file format.
enum : int { kTypeInt = 0, kTypeFloat = 1, kTypeText = 2 };

const char* type_name(size_t index) {
  static const char* const kNames[] = {"an int", "a float", "a text"};
  return kNames[index];
}

bool is_corruption(int rc) {
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

std::string sqlite_error(sqlite3* db, int rc) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Runs one statement that returns no rows we need; the result code.
int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a pragma that answers with one text row; the answer, or an empty text on failure.
int pragma_text(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
    rc = SQLITE_OK;
  }
  int fin = sqlite3_finalize(st);
  return rc == SQLITE_OK ? fin : rc;
}

std::string column_string(sqlite3_stmt* st, int col) {
  const void* p = sqlite3_column_blob(st, col);
  int n = sqlite3_column_bytes(st, col);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::filesystem::path with_suffix(const std::filesystem::path& p, const std::string& suffix) {
  return std::filesystem::path(p.string() + suffix);
}

}  // namespace

PreferenceStore& PreferenceStore::of(Engine& engine) {
  if (PreferenceStore* s = engine.service<PreferenceStore>()) return *s;
  std::filesystem::path path;
  if (!engine.data_dir().empty()) path = engine.data_dir() / kFileName;
  PreferenceStore& s = engine.emplace_service<PreferenceStore>(path);
  engine.add_phase_hook(FramePhase::PrefsCommit, [p = &s] { p->commit(); });
  engine.add_quit_hook([p = &s] { p->commit(); });
  return s;
}

PreferenceStore::PreferenceStore(std::filesystem::path db_path) : path_(std::move(db_path)) {
  if (persistent()) try_open();
}

PreferenceStore::~PreferenceStore() {
  commit();
  close_db();
}

// ---- reads and writes (memory) ----

int32_t PreferenceStore::get_int(std::string_view key, int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int32_t* v = std::get_if<int32_t>(&it->second.value);
  return v ? *v : def;
}

float PreferenceStore::get_float(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second.value);
  return v ? *v : def;
}

std::string PreferenceStore::get_text(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const std::string* v = std::get_if<std::string>(&it->second.value);
  return v ? *v : std::string(def);
}

template <class T>
void PreferenceStore::set_value(std::string_view key, T value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Entry{PrefValue(std::in_place_type<T>, std::move(value))}).first;
  } else {
    Entry& e = it->second;
    T* slot = std::get_if<T>(&e.value);
    if (!slot) {
      Log::warning("prefs: key \"" + std::string(key) + "\" holds " + type_name(e.value.index()) + "; " +
                   type_name(PrefValue(std::in_place_type<T>).index()) + " write is ignored");
      return;
    }
    *slot = std::move(value);
  }
  if (!it->second.dirty) {
    it->second.dirty = true;
    dirty_.push_back(&*it);
  }
}

void PreferenceStore::set_int(std::string_view key, int32_t value) {
  set_value<int32_t>(key, value);
}
void PreferenceStore::set_float(std::string_view key, float value) {
  set_value<float>(key, value);
}
void PreferenceStore::set_text(std::string_view key, std::string_view value) {
  set_value<std::string>(key, std::string(value));
}

std::map<std::string, PrefValue> PreferenceStore::listing() const {
  std::map<std::string, PrefValue> out;
  for (const auto& [k, e] : values_) out.emplace(k, e.value);
  return out;
}

// ---- the database ----

void PreferenceStore::close_db() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void PreferenceStore::note_failure(const std::string& why) {
  if (failing_) return;  // one line for a run of failures, not one per frame
  failing_ = true;
  Log::warning("prefs: cannot save preferences to " + path_.string() + " (" + why +
               "); keeping them in memory and retrying");
}

void PreferenceStore::move_aside(const std::string& why) {
  close_db();
  std::filesystem::path aside = with_suffix(path_, ".corrupt");
  std::error_code ec;
  std::filesystem::rename(path_, aside, ec);
  bool moved = !ec;
  // The journal files belong to the damaged database; a new one must never replay them.
  for (const char* j : {"-wal", "-shm"}) {
    std::error_code jec;
    if (std::filesystem::exists(with_suffix(path_, j), jec))
      std::filesystem::rename(with_suffix(path_, j), with_suffix(aside, j), jec);
  }
  if (!moved) std::filesystem::remove(path_, ec);
  Log::warning("prefs: " + path_.filename().string() + " is unreadable (" + why + "); moved aside as " +
               aside.filename().string() + ", starting from defaults");
}

bool PreferenceStore::try_open() {
  assert(persistent() && !db_);
  if (std::string err; !ensure_dir(path_.parent_path(), &err)) {
    note_failure(err);
    return false;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string why;
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string answer;
    if (rc == SQLITE_OK) rc = pragma_text(db_, "PRAGMA journal_mode=WAL", answer);
    if (rc == SQLITE_OK) rc = exec(db_, "PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) {
      rc = pragma_text(db_, "PRAGMA quick_check", answer);
      if (rc == SQLITE_OK && answer != "ok") {
        rc = SQLITE_CORRUPT;
        why = "integrity check failed";  // its full answer spans many lines; one line is enough here
      }
    }
    if (rc == SQLITE_OK)
      rc = exec(
          db_,
          "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
          "WITHOUT ROWID");
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                              SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK) {
      if (load_rows()) return true;
      rc = sqlite3_errcode(db_);
    }
    if (why.empty()) why = sqlite_error(db_, rc);
    if (is_corruption(rc) && attempt == 0) {
      move_aside(why);
      continue;
    }
    close_db();
    note_failure(why);
    return false;
  }
  return false;
}

bool PreferenceStore::load_rows() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs ORDER BY key", -1, &st, nullptr) !=
      SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string key = column_string(st, 0);
    if (values_.count(key)) continue;  // written in memory before the database could be opened
    int type = sqlite3_column_int(st, 1);
    int storage = sqlite3_column_type(st, 2);
    PrefValue v;
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
      v = static_cast<int32_t>(sqlite3_column_int64(st, 2));
    } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      v = static_cast<float>(sqlite3_column_double(st, 2));
    } else if (type == kTypeText && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
      v = column_string(st, 2);
    } else {
      Log::warning("prefs: skipping stored key \"" + key + "\" with a value of an unknown type");
      continue;
    }
    values_.emplace(std::move(key), Entry{std::move(v)});
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

bool PreferenceStore::write_dirty() {
  int rc = exec(db_, "BEGIN IMMEDIATE");
  for (size_t i = 0; rc == SQLITE_OK && i < dirty_.size(); ++i) {
    const auto& [key, entry] = *dirty_[i];
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(entry.value.index()));
    if (auto* iv = std::get_if<int32_t>(&entry.value)) {
      sqlite3_bind_int(upsert_, 3, *iv);
    } else if (auto* fv = std::get_if<float>(&entry.value)) {
      sqlite3_bind_double(upsert_, 3, *fv);
    } else {
      const std::string& s = std::get<std::string>(entry.value);
      sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    rc = sqlite3_step(upsert_);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(upsert_);
  }
  sqlite3_clear_bindings(upsert_);
  if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
  if (rc == SQLITE_OK) return true;
  std::string why = sqlite_error(db_, rc);
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  if (is_corruption(rc)) {
    // The file broke under us: start a fresh one and write every value into it.
    move_aside(why);
    for (auto& node : values_)
      if (!node.second.dirty) {
        node.second.dirty = true;
        dirty_.push_back(&node);
      }
  }
  note_failure(why);
  return false;
}

bool PreferenceStore::commit() {
  if (!persistent()) {
    for (auto* node : dirty_) node->second.dirty = false;
    dirty_.clear();
  }
  if (dirty_.empty()) return true;
  if (simulated_disk_full()) {
    note_failure("no space left on device");
    return false;
  }
  if (!db_ && !try_open()) return false;
  if (!write_dirty()) return false;
  for (auto* node : dirty_) node->second.dirty = false;
  dirty_.clear();
  if (failing_) Log::line("prefs: preferences saved again");
  failing_ = false;
  return true;
}

}  // namespace dd
