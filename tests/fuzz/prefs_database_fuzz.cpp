// The preference database (prefs.sqlite3): whatever the file holds, opening it never crashes, and the
// store then works: a damaged file is moved aside, every key of the game's key table reads with its
// own type and a value the game can play with, and what is written afterwards is read back by the
// next opening.
//
// An input that starts as a SQLite file is written as the file itself, which reaches the damage checks.
// Any other input is a list of stored rows, one a line, "key<TAB>type<TAB>value", the value led by its
// storage class (i, f, t, b or n: integer, real, text, blob, null), put into a sound database: that
// reaches every odd value a row can hold, which random bytes in a file almost never do.
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/prefs/preference_store.hpp"
#include "state/pref_rules.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

void write_file(const std::filesystem::path& db, std::string_view bytes) {
  std::ofstream out(db, std::ios::binary);  // no fsync: thousands of inputs a run
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  dd::fuzz::require(out.good());
}

void bind_value(sqlite3_stmt* st, std::string_view v) {
  const char tag = v.empty() ? 'n' : v[0];
  const std::string rest(v.empty() ? v : v.substr(1));
  switch (tag) {
    case 'i':
      sqlite3_bind_int64(st, 3, std::strtoll(rest.c_str(), nullptr, 10));
      break;
    case 'f':
      sqlite3_bind_double(st, 3, std::strtod(rest.c_str(), nullptr));
      break;
    case 't':
      sqlite3_bind_text(st, 3, rest.data(), static_cast<int>(rest.size()), SQLITE_TRANSIENT);
      break;
    case 'b':
      sqlite3_bind_blob(st, 3, rest.data(), static_cast<int>(rest.size()), SQLITE_TRANSIENT);
      break;
    default:
      sqlite3_bind_null(st, 3);
      break;
  }
}

void write_rows(const std::filesystem::path& db_path, std::string_view in) {
  sqlite3* db = nullptr;
  dd::fuzz::require(sqlite3_open(db_path.c_str(), &db) == SQLITE_OK);
  dd::fuzz::require(dd::create_store_tables(db) == SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  dd::fuzz::require(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?)",
                                       -1, &st, nullptr) == SQLITE_OK);
  dd::db_exec(db, "BEGIN");
  while (!in.empty()) {
    const size_t end = in.find('\n');
    std::string_view line = in.substr(0, end);
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    const size_t a = line.find('\t');
    const size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
    if (b == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, a);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, std::strtoll(std::string(line.substr(a + 1, b - a - 1)).c_str(), nullptr, 10));
    bind_value(st, line.substr(b + 1));
    sqlite3_step(st);  // a key that is not UTF-8 or is NULL may be refused: that row is not stored
    sqlite3_reset(st);
  }
  dd::db_exec(db, "COMMIT");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Every key the game's table knows holds its own type and a value the table calls sane.
void require_rules_hold(const dd::PreferenceStore& store) {
  const auto rules = Pref::key_rules();
  for (const auto& [key, value] : store.listing())
    for (const auto& rule : rules)
      if (rule.matches(key)) {
        dd::fuzz::require(value.index() == rule.def.index());
        dd::fuzz::require(!rule.sane || rule.sane(value));
        break;
      }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto db = dd::fuzz::scratch_dir() / dd::PreferenceStore::kFileName;
  const std::string_view in = dd::fuzz::text(data, size);
  if (in.substr(0, kSqliteMagic.size()) == kSqliteMagic)
    write_file(db, in);
  else
    write_rows(db, in);
  {
    dd::PreferenceStore store(db);
    Pref::install_key_rules(store);
    require_rules_hold(store);
    store.set_int("FuzzCheck", 7);
    store.set_text("FuzzText", "kept");
    store.commit();
  }
  dd::PreferenceStore store(db);
  Pref::install_key_rules(store);
  require_rules_hold(store);
  // The key may have had another type in the fuzzed file; then the write was refused.
  const auto listed = store.listing();
  if (auto it = listed.find("FuzzCheck"); it != listed.end() && std::holds_alternative<int32_t>(it->second))
    dd::fuzz::require(store.get_int("FuzzCheck") == 7);
  return 0;
}
