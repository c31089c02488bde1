#pragma once
// Item_Data and DataClass: the found-items records and their root list, with the compact JSON form of
// "GameData.txt" in both directions. Plain values; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One kind of found item.
struct Item_Data {
  std::string ItemName;
  int32_t Quantity = 0;
  int32_t Price = 0;
  bool operator==(const Item_Data&) const = default;
};

// The root of the found-items file: one record per item name, in the order first found.
struct DataClass {
  std::vector<Item_Data> Items;
  bool operator==(const DataClass&) const = default;
};

// {"Items":[{"ItemName":...,"Quantity":...,"Price":...},...]}: compact, standard escaping, non-ASCII
// kept as UTF-8. Bytes that are not UTF-8 are written as U+FFFD so that a save never fails.
std::string DataClass_ToJson(const DataClass& data);

// What reading a found-items text gives.
struct DataClassParse {
  std::optional<DataClass> data;      // nothing: empty text, or text that does not parse as a DataClass
  bool unparseable = false;           // the text is not a DataClass at all
  std::vector<std::string> dropped;   // why each record that was left out was left out
  std::vector<std::string> repaired;  // what was changed in a record that was kept, and why
};

// Reads a found-items text. A record is left out, with a reason, when it has no text "ItemName" or no
// whole "Quantity" of 1 or more. What can be kept is kept, with a note: a missing or unreadable "Price"
// reads as 0, a count or price beyond the 32-bit range is held at its limit, and a second record of a
// name is merged into the first (its place and price, the quantities added).
DataClassParse DataClass_FromJson(std::string_view text);

// a + b, held at the 32-bit range: a count of finds never wraps around.
int32_t add_quantities(int32_t a, int32_t b);
