#pragma once
// PreferenceStore: the game's persistent key-value store of 32-bit ints, floats and texts, and the one
// commit point of everything the game keeps. Reads and writes hit an in-memory map; what changed is
// committed to SQLite once per frame in one transaction and at quit, together with the blobs that
// other stores stage beside it (the found-items document, dirty terrain chunks), so after a kill every
// store tells the state of one frame. One per engine (PreferenceStore::of), owned by the engine; main
// thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/prefs/store_database.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace dd {

class Engine;

// A stored value; the alternative is the key's type.
using PrefValue = std::variant<int32_t, float, std::string>;

class PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";

  // The engine's store: "prefs.sqlite3" in the data folder (memory only when the engine has none),
  // committed at the end of every frame and at quit. Created on first use.
  static PreferenceStore& of(Engine& engine);

  // An empty path keeps everything in memory. Otherwise the database is opened (created when missing)
  // and its values loaded; a corrupt one is moved aside with a warning and the store starts empty; one
  // that cannot be opened (missing or read-only folder) is tried again at every commit.
  explicit PreferenceStore(std::filesystem::path db_path);
  ~PreferenceStore();  // commits what is left
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // A key keeps the type of its first write: reading it as another type yields the default, and
  // writing it as another type is refused with a warning.
  int32_t get_int(std::string_view key, int32_t def = 0) const;
  float get_float(std::string_view key, float def = 0.0f) const;
  std::string get_text(std::string_view key, std::string_view def = {}) const;
  void set_int(std::string_view key, int32_t value);
  void set_float(std::string_view key, float value);
  void set_text(std::string_view key, std::string_view value);
  bool has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

  // Every key with its value, sorted by key (tests and snapshots). Blobs are not preferences.
  std::map<std::string, PrefValue> listing() const;

  // What the game's key table says of one key: its type and default, and which stored values some
  // path of the game can produce. Applied to what is stored when the rules are given and to whatever
  // is loaded later: a value of another type is converted when it parses as the key's type, and
  // otherwise reset to the default; an absurd value is read as the default. One warning a key.
  struct KeyRule {
    std::function<bool(std::string_view key)> matches;
    PrefValue def;
    std::function<bool(const PrefValue&)> sane;  // empty: every value of the type is sane
  };
  void set_key_rules(std::vector<KeyRule> rules);

  // ---- blobs, committed in the same transaction as the preferences ----
  // Stages `bytes` under `name`; a later put of the same name before the commit replaces it.
  void put_blob(BlobTable t, std::string_view name, std::string bytes);
  // Stages the removal of every blob of the table.
  void clear_blobs(BlobTable t);
  // The blob as the next commit leaves it (staged, else stored), or nothing.
  std::optional<std::string> blob(BlobTable t, std::string_view name) const;
  // Every blob of the table as the next commit leaves it, by name.
  std::map<std::string, std::string> blobs(BlobTable t) const;
  bool blob_pending(BlobTable t, std::string_view name) const;

  // Sources stage their writes at the start of every commit; after-commit steps run after every
  // successful commit (they see nothing pending of what was committed). Removed by id.
  using HookId = uint64_t;
  HookId add_commit_source(std::function<void()> stage);
  HookId add_after_commit(std::function<void()> done);
  void remove_hook(HookId id);

  // Writes this frame's changes in one transaction. True when nothing is left to write. On failure the
  // values stay in memory, one warning is logged for the run of failures, and the next commit retries.
  bool commit();
  size_t pending() const;
  // Rows (preferences and blobs) the last successful commit wrote.
  size_t last_commit_writes() const { return last_commit_writes_; }
  bool persistent() const { return !path_.empty(); }
  bool open() const { return db_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Entry {
    PrefValue value;
    bool dirty = false;
  };
  using Map = std::map<std::string, Entry, std::less<>>;

  struct PendingBlobs {
    bool clear = false;
    std::map<std::string, std::string, std::less<>> rows;
  };
  struct Hook {
    HookId id;
    std::function<void()> fn;
  };

  template <class T>
  void set_value(std::string_view key, T value);
  void mark_dirty(Map::value_type& node);
  bool try_open();
  std::string read_rows(std::vector<std::pair<std::string, StoredRow>>& rows);
  void adopt_row(const std::string& key, const StoredRow& row, bool dirty);
  void check_rule(Map::value_type& node, const KeyRule& rule);
  void check_rules_for(Map::value_type& node);
  void close_db();
  void salvage_and_move_aside(const std::string& why);
  bool write_pending();
  void note_failure(const std::string& why);
  void run_hooks(std::vector<Hook>& hooks);

  std::filesystem::path path_;
  Map values_;
  std::vector<Map::value_type*> dirty_;  // map nodes are stable, so pointers stay valid
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* blob_upsert_[kBlobTableCount] = {};
  sqlite3_stmt* blob_select_[kBlobTableCount] = {};
  PendingBlobs blobs_[kBlobTableCount];
  std::map<std::string, std::string, std::less<>> kept_[kBlobTableCount];  // memory-only stores
  std::vector<KeyRule> rules_;
  std::vector<Hook> sources_, after_;
  HookId next_hook_ = 1;
  size_t last_commit_writes_ = 0;
  bool failing_ = false;  // a failure was logged and no commit has succeeded since
};

}  // namespace dd
