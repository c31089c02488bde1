// The found-items file ("Json Files/GameData.txt"): whatever the bytes, reading never crashes, keeps
// only records the game can use, and what it keeps is written back and read again unchanged.
#include <set>

#include "state/data_class.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DataClassParse parsed = DataClass_FromJson(dd::fuzz::text(data, size));
  if (!parsed.data) return 0;
  std::set<std::string> names;
  for (const Item_Data& item : parsed.data->Items) {
    dd::fuzz::require(item.Quantity >= 1);
    dd::fuzz::require(names.insert(item.ItemName).second);  // one record a name
  }
  DataClassParse again = DataClass_FromJson(DataClass_ToJson(*parsed.data));
  // Names that are not UTF-8 are written as U+FFFD and may then meet; every other record reads back.
  dd::fuzz::require(again.data.has_value() && !again.unparseable && again.dropped.empty());
  if (again.repaired.empty()) dd::fuzz::require(*again.data == *parsed.data);
  return 0;
}
