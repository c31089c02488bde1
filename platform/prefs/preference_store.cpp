/*
 * Holds typed preferences and named blobs, with memory as the first place to look and an SQLite
 * file behind it. Setters change memory and queue the entry; commit lets its sources stage more,
 * opens the database if needed, writes the whole queue in one transaction and empties it only when
 * that worked, so a failed commit is tried again by the next one. A damaged file is moved aside
 * and its readable entries are queued for a fresh one. A store that is not persistent takes the
 * same path but keeps its blobs in kept_.
 */
#include "platform/prefs/preference_store.hpp"

#include <sqlite3.h>

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <system_error>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/files/files.hpp"
#include "platform/files/persistent_storage.hpp"
#include "platform/prefs/write_gathering_vfs.hpp"

namespace dd {
namespace {

// Stored type tags; the numbers are part of the file format.
enum : int { kTypeInt = 0, kTypeFloat = 1, kTypeText = 2 };

// The index is that of the alternative held by a PrefValue and must be 0, 1 or 2.
const char* type_name(size_t index) {
  static const char* const kNames[] = {"an int", "a float", "a text"};
  return kNames[index];
}

// Only these codes send a file aside. Other failures leave it in place for a later try.
bool is_corruption(int rc) {
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// With a connection this is the message of its latest call, so ask before making another call on
// it or closing it.
std::string sqlite_error(sqlite3* db, int rc) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

std::string no_article(const char* name) {
  std::string s = name;
  // For "an int" the space is at 2 and the rest from 3 is "int". Without a space, npos + 1 wraps
  // to 0 and the whole name stays.
  return s.substr(s.find(' ') + 1);
}

std::string value_text(const PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) {
    char b[32];
    // Six significant digits, so 1234567 becomes 1.23457e+06. convert uses this text as the value
    // when a float turns into a text.
    std::snprintf(b, sizeof b, "%g", static_cast<double>(*f));
    return b;
  }
  return "\"" + std::get<std::string>(v) + "\"";
}

// `v` as the type of `want`, when it parses as that type.
std::optional<PrefValue> convert(const PrefValue& v, const PrefValue& want) {
  if (v.index() == want.index()) return v;
  if (std::holds_alternative<std::string>(want)) {
    if (auto* i = std::get_if<int32_t>(&v)) return PrefValue(std::to_string(*i));
    return PrefValue(value_text(v));
  }
  // A number from a text: the whole text must be the number.
  if (auto* s = std::get_if<std::string>(&v)) {
    const char* b = s->data();
    const char* e = b + s->size();
    if (std::holds_alternative<int32_t>(want)) {
      int32_t i = 0;
      // from_chars stops at the first character that does not fit, so p must have reached the end:
      // "12" passes, while "12 " and "1.5" do not become ints. A number beyond the int range comes
      // back as an error in ec.
      auto [p, ec] = std::from_chars(b, e, i);
      if (ec == std::errc() && p == e && !s->empty()) return PrefValue(i);
    } else {
      float f = 0;
      auto [p, ec] = std::from_chars(b, e, f);
      if (ec == std::errc() && p == e && !s->empty()) return PrefValue(f);
    }
    return std::nullopt;
  }
  // Above 2^24 a float cannot hold every int: 16777217 becomes 16777216.
  if (auto* i = std::get_if<int32_t>(&v)) return PrefValue(static_cast<float>(*i));
  float f = std::get<float>(v);
  // Only whole numbers convert: 3.0 gives 3, 2.5 gives nothing. The upper bound is exclusive
  // because 2147483647 has no float of its own and rounds to 2147483648, which would overflow the
  // cast.
  if (std::isfinite(f) && std::nearbyint(f) == f && f >= -2147483648.0f && f < 2147483648.0f)
    return PrefValue(static_cast<int32_t>(f));
  return std::nullopt;
}

}  // namespace

PreferenceStore& PreferenceStore::of(Engine& engine) {
  if (PreferenceStore* s = engine.service<PreferenceStore>()) return *s;
  std::filesystem::path path;
  if (!engine.data_dir().empty()) path = engine.data_dir() / kFileName;
  PreferenceStore& s = engine.emplace_service<PreferenceStore>(path);
  // The hooks are added only when the service is created; adding them on every call would commit
  // several times a frame. They hold a bare pointer, so the store must live as long as the engine
  // runs them.
  engine.add_phase_hook(FramePhase::PrefsCommit, [p = &s] { p->commit(); });
  // Quit hooks run after every component's on_quit, so what those stage is in this commit.
  engine.add_quit_hook([p = &s] { p->commit(); });
  return s;
}

PreferenceStore::PreferenceStore(std::filesystem::path db_path) : path_(std::move(db_path)) {
  // A failed open is not fatal: reads give defaults, writes gather in memory, and commit tries to
  // open again.
  if (persistent()) try_open();
}

PreferenceStore::~PreferenceStore() {
  // This last commit still runs the hooks, so whoever added one must be alive here or have removed
  // it.
  commit();
  close_db();
}

// ---- reads and writes (memory) ----

int32_t PreferenceStore::get_int(std::string_view key, int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int32_t* v = std::get_if<int32_t>(&it->second.value);
  // A value of another type reads as the default; nothing is converted on a read.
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
    // The first value stored under a key fixes its type, and a write of another type leaves it as
    // it was.
    T* slot = std::get_if<T>(&e.value);
    if (!slot) {
      Log::warning("prefs: key \"" + std::string(key) + "\" holds " + type_name(e.value.index()) + "; " +
                   type_name(PrefValue(std::in_place_type<T>).index()) + " write is ignored");
      return;
    }
    *slot = std::move(value);
  }
  // Writing the value a key already holds queues it as well.
  mark_dirty(*it);
}

void PreferenceStore::mark_dirty(Map::value_type& node) {
  // The flag keeps a key in the queue once: three writes before a commit cost one row. The queue
  // holds addresses of map nodes, so an entry must not be erased from values_ while it is queued.
  if (node.second.dirty) return;
  node.second.dirty = true;
  dirty_.push_back(&node);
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

// ---- key rules ----

void PreferenceStore::set_key_rules(std::vector<KeyRule> rules) {
  rules_ = std::move(rules);
  // Covers values loaded before the rules were known; adopt_row checks those that are loaded
  // later.
  for (auto& node : values_) check_rules_for(node);
}

// The first rule that matches decides and later ones are not tried, so a narrow rule must stand
// before a broad one.
void PreferenceStore::check_rules_for(Map::value_type& node) {
  for (const KeyRule& r : rules_)
    if (r.matches(node.first)) {
      check_rule(node, r);
      return;
    }
}

void PreferenceStore::check_rule(Map::value_type& node, const KeyRule& rule) {
  auto& [key, entry] = node;
  const std::string quoted = "prefs: key \"" + key + "\" ";
  if (entry.value.index() != rule.def.index()) {
    std::optional<PrefValue> v = convert(entry.value, rule.def);
    // A converted value must also pass the rule's own test: the text "12" under an int rule
    // becomes 12 only if sane accepts 12.
    if (v && (!rule.sane || rule.sane(*v))) {
      Log::warning(quoted + "was stored as " + type_name(entry.value.index()) + "; converted to " +
                   type_name(rule.def.index()) + " " + value_text(*v));
      entry.value = std::move(*v);
    } else {
      Log::warning(quoted + "was stored as " + type_name(entry.value.index()) + " " +
                   value_text(entry.value) + " that is no valid " + no_article(type_name(rule.def.index())) +
                   "; reset to its default " + value_text(rule.def));
      entry.value = rule.def;
    }
    // Queued so that the corrected value reaches the file and the next load finds nothing to mend.
    mark_dirty(node);
    return;
  }
  if (rule.sane && !rule.sane(entry.value)) {
    Log::warning(quoted + "holds " + value_text(entry.value) +
                 ", which the game never stores; reading it as its default " + value_text(rule.def));
    entry.value = rule.def;
    mark_dirty(node);
  }
}

// ---- blobs and hooks ----

void PreferenceStore::put_blob(BlobTable t, std::string_view name, std::string bytes) {
  auto& rows = blobs_[static_cast<int>(t)].rows;
  auto it = rows.find(name);
  if (it == rows.end())
    rows.emplace(std::string(name), std::move(bytes));
  else
    it->second = std::move(bytes);
}

void PreferenceStore::clear_blobs(BlobTable t) {
  // The clear is only staged. Rows put before it are dropped here, while rows put after it
  // survive, because write_pending deletes the table's rows before it inserts.
  blobs_[static_cast<int>(t)].clear = true;
  blobs_[static_cast<int>(t)].rows.clear();
}

bool PreferenceStore::blob_pending(BlobTable t, std::string_view name) const {
  const auto& rows = blobs_[static_cast<int>(t)].rows;
  // Tells only of rows waiting for a commit; a blob already stored gives false.
  return rows.find(name) != rows.end();
}

std::optional<std::string> PreferenceStore::blob(BlobTable t, std::string_view name) const {
  const PendingBlobs& p = blobs_[static_cast<int>(t)];
  if (auto it = p.rows.find(name); it != p.rows.end()) return it->second;
  sqlite3_stmt* st = blob_select_[static_cast<int>(t)];
  // A staged clear hides what is stored, though the rows are still in the table until the commit.
  // A persistent store whose database is not open has nothing to read from.
  if (p.clear || (persistent() && !st)) return std::nullopt;
  if (!persistent()) {
    auto k = kept_[static_cast<int>(t)].find(name);
    return k == kept_[static_cast<int>(t)].end() ? std::nullopt : std::optional<std::string>(k->second);
  }
  std::optional<std::string> out;
  // SQLITE_STATIC means SQLite keeps the pointer without copying, so name must stay valid until
  // the bindings are cleared below.
  sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  if (sqlite3_step(st) == SQLITE_ROW) out = column_bytes(st, 0);
  // Without the reset the statement would stay in the middle of its read, hold the read lock and
  // refuse new bindings at the next call.
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return out;
}

std::map<std::string, std::string> PreferenceStore::blobs(BlobTable t) const {
  std::map<std::string, std::string> out;
  const PendingBlobs& p = blobs_[static_cast<int>(t)];
  if (!persistent() && !p.clear)
    out.insert(kept_[static_cast<int>(t)].begin(), kept_[static_cast<int>(t)].end());
  if (db_ && !p.clear) {
    sqlite3_stmt* st = nullptr;
    std::string sql = std::string("SELECT name, body FROM ") + blob_table_name(t) + " ORDER BY name";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out[column_bytes(st, 0)] = column_bytes(st, 1);
    sqlite3_finalize(st);
  }
  // Staged rows go in last so that they replace stored ones of the same name.
  for (const auto& [k, v] : p.rows) out[k] = v;
  return out;
}

PreferenceStore::HookId PreferenceStore::add_commit_source(std::function<void()> stage) {
  // Both lists draw from one counter, so an id is unique across them and remove_hook can search
  // both.
  sources_.push_back({next_hook_, std::move(stage)});
  return next_hook_++;
}

PreferenceStore::HookId PreferenceStore::add_after_commit(std::function<void()> done) {
  after_.push_back({next_hook_, std::move(done)});
  return next_hook_++;
}

void PreferenceStore::remove_hook(HookId id) {
  for (auto* list : {&sources_, &after_}) std::erase_if(*list, [id](const Hook& h) { return h.id == id; });
}

void PreferenceStore::run_hooks(std::vector<Hook>& hooks) {
  // A hook may remove hooks (its owner going away): run over a copy of the ids.
  std::vector<HookId> ids;
  for (const Hook& h : hooks) ids.push_back(h.id);
  for (HookId id : ids)
    for (const Hook& h : hooks)
      if (h.id == id) {
        // A copy, because a hook that removes itself would destroy the function while it runs. The
        // break matters too: the call may have changed the list being walked. Hooks added during
        // the run wait for the next one.
        auto fn = h.fn;
        fn();
        break;
      }
}

size_t PreferenceStore::pending() const {
  size_t n = dirty_.size();
  // A staged clear counts as one write, so 3 changed values, a clear and 2 blobs make 6.
  for (const auto& b : blobs_) n += b.rows.size() + (b.clear ? 1 : 0);
  return n;
}

// ---- the database ----

void PreferenceStore::close_db() {
  // Statements go before the connection, since sqlite3_close_v2 keeps a connection open while any
  // are left. They are set to null because blob() tests them and try_open prepares them anew.
  for (sqlite3_stmt** st :
       {&upsert_, &blob_upsert_[0], &blob_upsert_[1], &blob_select_[0], &blob_select_[1]}) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void PreferenceStore::note_failure(const std::string& why) {
  if (failing_) return;  // one line for a run of failures, not one per frame
  failing_ = true;
  Log::warning("prefs: cannot save preferences to " + path_.string() + " (" + why +
               "); keeping them in memory and retrying");
}

void PreferenceStore::salvage_and_move_aside(const std::string& why) {
  // What still reads cleanly comes along into the fresh database, written at the next commit; a value
  // already in memory is newer than anything stored.
  Salvage saved;
  // The order matters: rows are read through the open connection, then it is closed, and only then
  // is its file moved.
  if (db_) saved = salvage_database(db_);
  close_db();
  auto aside = move_database_aside(path_);
  // Of a key stored twice the later row is the later write: a damaged index let it in beside the first.
  std::map<std::string, const StoredRow*> last;
  // Each later row overwrites the earlier pointer, so of values 1 and 5 under one key, 5 stays.
  // The pointers lead into saved.prefs, which must not change while they are in use.
  for (const auto& [key, row] : saved.prefs) last[key] = &row;
  size_t kept = last.size();
  for (const auto& [key, row] : last) adopt_row(key, *row, true);
  for (int t = 0; t < kBlobTableCount; ++t)
    for (auto& [name, bytes] : saved.blobs[t]) {
      auto& rows = blobs_[t].rows;
      // A row is left behind when a clear is staged, as it would otherwise come back after being
      // deleted, or when memory holds a newer one of that name.
      if (!blobs_[t].clear && rows.find(name) == rows.end()) rows.emplace(name, std::move(bytes));
      ++kept;
    }
  // A damaged store starts again from what it kept; every value in memory goes into the new file.
  for (auto& node : values_) mark_dirty(node);
  Log::warning("prefs: " + path_.filename().string() + " is unreadable (" + why + "); " +
               (aside ? "moved aside as " + aside->filename().string() : std::string("removed it")) + ", " +
               (kept ? "starting from the " + std::to_string(kept) + " entries that could still be read"
                     : std::string("starting from defaults")));
}

bool PreferenceStore::try_open() {
  assert(persistent() && !db_);
  if (std::string err; !ensure_dir(path_.parent_path(), &err)) {
    note_failure(err);
    return false;
  }
  const StoreJournal journal = store_journal();
  // The second attempt works on the fresh file left by salvage_and_move_aside. Damage found there
  // counts as an ordinary failure, so the loop cannot go on moving files.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string damage;
    sqlite3_vfs* vfs = journal.gather_writes ? gathering_vfs("digdeep-gathering") : nullptr;
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        vfs ? vfs->zName : nullptr);
    // Every check comes before the first write: the journal mode rewrites the file's header and the
    // missing tables are created, and a damaged file must go aside exactly as it was (a folder written
    // by the other build, WAL against a rollback journal, would otherwise change on the way). The
    // header is read first: a file that is busy or cannot be read at all stops there, and only damage
    // found past it sends it aside.
    std::vector<std::string> answer;
    if (rc == SQLITE_OK)
      rc = db_text_rows(db_, (std::string("PRAGMA locking_mode=") + journal.locking_mode).c_str(), answer);
    // Opening does not read the file yet; this makes SQLite read the header, so a file that is no
    // database is noticed before anything is written.
    if (rc == SQLITE_OK) rc = db_text_rows(db_, "PRAGMA schema_version", answer);
    // From here two signals run side by side: rc for a call that failed, damage for a fault found
    // in the content. Each later step needs both to be clear.
    if (rc == SQLITE_OK) damage = database_damage(db_);
    std::vector<std::pair<std::string, StoredRow>> rows;
    if (rc == SQLITE_OK && damage.empty()) damage = read_rows(rows);
    answer.clear();
    if (rc == SQLITE_OK && damage.empty())
      rc = db_text_rows(db_, (std::string("PRAGMA journal_mode=") + journal.journal_mode).c_str(), answer);
    if (rc == SQLITE_OK && damage.empty())
      rc = db_exec(db_, (std::string("PRAGMA synchronous=") + journal.synchronous).c_str());
    if (rc == SQLITE_OK && damage.empty()) rc = create_store_tables(db_);
    if (rc == SQLITE_OK && damage.empty()) {
      rc = sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                              SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
      for (int t = 0; rc == SQLITE_OK && t < kBlobTableCount; ++t) {
        std::string table = blob_table_name(static_cast<BlobTable>(t));
        rc = sqlite3_prepare_v3(db_,
                                ("INSERT OR REPLACE INTO " + table + "(name, body) VALUES(?1, ?2)").c_str(),
                                -1, SQLITE_PREPARE_PERSISTENT, &blob_upsert_[t], nullptr);
        if (rc == SQLITE_OK)
          rc = sqlite3_prepare_v3(db_, ("SELECT body FROM " + table + " WHERE name = ?1").c_str(), -1,
                                  SQLITE_PREPARE_PERSISTENT, &blob_select_[t], nullptr);
      }
    }
    if (rc == SQLITE_OK && damage.empty()) {
      // Rows enter memory only after every step has worked, so a failed attempt leaves values_
      // without half a load. They are not queued, being stored already, unless a key rule corrects
      // them.
      for (const auto& [key, row] : rows) adopt_row(key, row, false);
      return true;
    }
    if (damage.empty() && is_corruption(rc)) damage = sqlite_error(db_, rc);
    if (!damage.empty() && attempt == 0) {
      salvage_and_move_aside(damage);
      continue;
    }
    // The text is taken before close_db, which drops the connection that holds it.
    std::string why = damage.empty() ? sqlite_error(db_, rc) : damage;
    close_db();
    note_failure(why);
    return false;
  }
  return false;
}

void PreferenceStore::adopt_row(const std::string& key, const StoredRow& row, bool dirty) {
  // A value in memory is newer than anything stored (written before the database could be opened,
  // or since the last commit).
  auto it = values_.find(key);
  if (it != values_.end()) return;
  PrefValue v;
  // The type tag and SQLite's own storage class must agree; a row where they do not is skipped
  // with a warning.
  if (row.type == kTypeInt && row.storage == SQLITE_INTEGER) {
    if (row.int_value < INT32_MIN || row.int_value > INT32_MAX) {
      Log::warning("prefs: key \"" + key + "\" holds " + std::to_string(row.int_value) +
                   ", beyond the int range; reading it as its default");
      // The key stays out of values_, so a getter returns its caller's default.
      return;
    }
    v = static_cast<int32_t>(row.int_value);
  } else if (row.type == kTypeFloat && (row.storage == SQLITE_FLOAT || row.storage == SQLITE_INTEGER)) {
    // The storage may be an integer because a column with numeric affinity keeps 2.0 as 2.
    v = static_cast<float>(row.float_value);
  } else if (row.type == kTypeFloat && row.storage == SQLITE_NULL) {
    v = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps a NaN as NULL
  } else if (row.type == kTypeText && (row.storage == SQLITE_TEXT || row.storage == SQLITE_BLOB)) {
    v = row.text;
  } else {
    Log::warning("prefs: skipping stored key \"" + key + "\" with a value of an unknown type");
    return;
  }
  it = values_.emplace(key, Entry{std::move(v)}).first;
  if (dirty) mark_dirty(*it);
  // Comes after the insert because a rule may replace the value in place and queue the node.
  check_rules_for(*it);
}

// Returns a description of the damage, empty when the table is sound or absent. The rows are only
// collected, so the caller can still reject the file.
std::string PreferenceStore::read_rows(std::vector<std::pair<std::string, StoredRow>>& rows) {
  if (!has_table(db_, "prefs")) return {};  // a new file: created once it is known to be sound
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) return sqlite_error(db_, rc);
  std::string damage;
  std::set<std::string, std::less<>> seen;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    StoredRow r = read_stored_row(st);
    std::string key = column_bytes(st, 0);
    // A key stored twice means its index is damaged: the loader would keep one copy and every later
    // write of that key would land in the other.
    if (!seen.insert(key).second) damage = "duplicate keys";
    rows.emplace_back(std::move(key), std::move(r));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return sqlite_error(db_, rc);
  return damage;
}

bool PreferenceStore::write_pending() {
  // IMMEDIATE takes the write lock at once, so a busy database fails here and not halfway through
  // the rows.
  int rc = db_exec(db_, "BEGIN IMMEDIATE");
  for (size_t i = 0; rc == SQLITE_OK && i < dirty_.size(); ++i) {
    const auto& [key, entry] = *dirty_[i];
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // The variant's index doubles as the stored tag: int 0, float 1, text 2. Reordering
    // PrefValue's types would misread existing files.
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
    // A finished insert reports SQLITE_DONE; it is folded into SQLITE_OK so that the loop
    // conditions and the commit test one code.
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(upsert_);
  }
  // The bound pointers lead into strings in values_ that later writes may change or free, so they
  // are dropped here.
  sqlite3_clear_bindings(upsert_);
  for (int t = 0; rc == SQLITE_OK && t < kBlobTableCount; ++t) {
    const PendingBlobs& p = blobs_[t];
    if (p.clear)
      rc = db_exec(db_, (std::string("DELETE FROM ") + blob_table_name(static_cast<BlobTable>(t))).c_str());
    sqlite3_stmt* st = blob_upsert_[t];
    for (auto it = p.rows.begin(); rc == SQLITE_OK && it != p.rows.end(); ++it) {
      sqlite3_bind_text(st, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
      sqlite3_bind_blob(st, 2, it->second.data(), static_cast<int>(it->second.size()), SQLITE_STATIC);
      rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      sqlite3_reset(st);
    }
    sqlite3_clear_bindings(st);
  }
  if (rc == SQLITE_OK) rc = db_exec(db_, "COMMIT");
  std::string why;
  // The commit's last writes are on the file before it counts as done, whatever the sync setting.
  if (rc == SQLITE_OK && store_journal().gather_writes && (rc = flush_gathered_writes()) != SQLITE_OK)
    why = sqlite3_errstr(rc);
  if (rc == SQLITE_OK) {
    request_storage_sync();
    return true;
  }
  // Read before the ROLLBACK, which would replace the connection's message.
  if (why.empty()) why = sqlite_error(db_, rc);
  // Autocommit is off only while a transaction is open. After a failed BEGIN, a finished COMMIT or
  // SQLite's own rollback there is nothing to roll back.
  if (!sqlite3_get_autocommit(db_)) db_exec(db_, "ROLLBACK");
  if (is_corruption(rc)) salvage_and_move_aside(why);  // the file broke under us: a fresh one takes it all
  // The queues are untouched, so the next commit writes everything again. Replacing rows by key
  // makes the repeat give the same result even if the COMMIT itself had gone through.
  note_failure(why);
  return false;
}

bool PreferenceStore::commit() {
  // Runs before the count so that what the sources stage belongs to this commit.
  run_hooks(sources_);
  const size_t writes = pending();
  if (writes == 0) {
    last_commit_writes_ = 0;
    // The after-commit hooks run even when there was nothing to write; they are skipped only when
    // a commit fails.
    run_hooks(after_);
    return true;
  }
  bool wrote = true;
  if (persistent()) {
    if (simulated_disk_full()) {
      note_failure("no space left on device");
      return false;
    }
    // A failed open leaves the queue as it is. A successful one can lengthen it with salvaged or
    // corrected entries, which write_pending then includes.
    if (!db_ && !try_open()) return false;
    wrote = write_pending();
    if (!wrote) return false;
  }
  // Flags and queue are cleared together: a flag left set would make mark_dirty pass over that key
  // from then on.
  for (auto* node : dirty_) node->second.dirty = false;
  dirty_.clear();
  for (int t = 0; t < kBlobTableCount; ++t) {
    if (!persistent()) {  // memory only: the blobs live here
      // Same order as in write_pending: the clear first, then the rows staged after it.
      if (blobs_[t].clear) kept_[t].clear();
      for (auto& [k, v] : blobs_[t].rows) kept_[t][k] = std::move(v);
    }
    blobs_[t] = PendingBlobs{};
  }
  if (failing_) Log::line("prefs: preferences saved again");
  failing_ = false;
  last_commit_writes_ = writes;
  // Runs after the queues are emptied, so what these hooks set waits for the next commit and is
  // not wiped with this one.
  run_hooks(after_);
  return wrote;
}

}  // namespace dd
