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
  std::optional<DataClass> data;     // nothing: empty text, or text that does not parse as a DataClass
  bool unparseable = false;          // the text is not a DataClass at all
  std::vector<std::string> dropped;  // why each record that was left out was left out
};

// Reads a found-items text. Records that cannot be used are left out, each with a reason: a record
// that is not {"ItemName": string, "Quantity": int, "Price": int}, a quantity below 1, and a second
// record of a name already read (the first one of a name is kept).
DataClassParse DataClass_FromJson(std::string_view text);
