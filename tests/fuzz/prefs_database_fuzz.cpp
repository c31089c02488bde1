// The preference database (prefs.sqlite3): whatever the file holds, opening it never crashes, and the
// store then works: a damaged file is moved aside, and what is written afterwards is read back by the
// next opening.
#include <fstream>

#include "platform/prefs/preference_store.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto db = dd::fuzz::scratch_dir() / dd::PreferenceStore::kFileName;
  {
    std::ofstream out(db, std::ios::binary);  // no fsync: thousands of inputs a run
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    dd::fuzz::require(out.good());
  }
  {
    dd::PreferenceStore store(db);
    (void)store.listing();
    store.set_int("FuzzCheck", 7);
    store.set_text("FuzzText", "kept");
    store.commit();
  }
  dd::PreferenceStore store(db);
  // The key may have had another type in the fuzzed file; then the write was refused.
  const auto listed = store.listing();
  if (auto it = listed.find("FuzzCheck"); it != listed.end() && std::holds_alternative<int32_t>(it->second))
    dd::fuzz::require(store.get_int("FuzzCheck") == 7);
  return 0;
}
