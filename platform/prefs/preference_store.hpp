#pragma once
// PreferenceStore: the game's persistent key-value store of 32-bit ints, floats and texts. Reads and
// writes hit an in-memory map; what changed is committed to SQLite (WAL, synchronous=NORMAL) once per
// frame in one transaction and at quit, so a crash loses at most the last frame's writes. One per
// engine (PreferenceStore::of), owned by the engine; main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

  // Every key with its value, sorted by key (tests and snapshots).
  std::map<std::string, PrefValue> listing() const;

  // Writes this frame's changes in one transaction. True when nothing is left to write. On failure the
  // values stay in memory, one warning is logged for the run of failures, and the next commit retries.
  bool commit();
  size_t pending() const { return dirty_.size(); }
  bool persistent() const { return !path_.empty(); }
  bool open() const { return db_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Entry {
    PrefValue value;
    bool dirty = false;
  };
  using Map = std::map<std::string, Entry, std::less<>>;

  template <class T>
  void set_value(std::string_view key, T value);
  bool try_open();
  bool load_rows();
  void close_db();
  void move_aside(const std::string& why);
  bool write_dirty();
  void note_failure(const std::string& why);

  std::filesystem::path path_;
  Map values_;
  std::vector<Map::value_type*> dirty_;  // map nodes are stable, so pointers stay valid
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool failing_ = false;  // a failure was logged and no commit has succeeded since
};

}  // namespace dd
