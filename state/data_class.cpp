#include "state/data_class.hpp"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using Json = nlohmann::ordered_json;  // keeps the members in the order they are written

std::optional<int32_t> as_int32(const Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(u);
      return std::nullopt;
    }
    auto i = v.get<int64_t>();
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(i);
  }
  return std::nullopt;
}

}  // namespace

std::string DataClass_ToJson(const DataClass& data) {
  Json items = Json::array();
  for (const Item_Data& it : data.Items) {
    Json rec = Json::object();
    rec["ItemName"] = it.ItemName;
    rec["Quantity"] = it.Quantity;
    rec["Price"] = it.Price;
    items.push_back(std::move(rec));
  }
  Json root = Json::object();
  root["Items"] = std::move(items);
  return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

DataClassParse DataClass_FromJson(std::string_view text) {
  DataClassParse out;
  if (text.empty()) return out;
  Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("Items") || !root["Items"].is_array()) {
    out.unparseable = true;
    return out;
  }
  DataClass data;
  std::set<std::string> seen;
  const Json& items = root["Items"];
  for (size_t i = 0; i < items.size(); ++i) {
    const Json& rec = items[i];
    std::string where = "record " + std::to_string(i + 1);
    if (!rec.is_object() || !rec.contains("ItemName") || !rec["ItemName"].is_string() ||
        !rec.contains("Quantity") || !rec.contains("Price")) {
      out.dropped.push_back(where + " is not an item record");
      continue;
    }
    auto quantity = as_int32(rec["Quantity"]);
    auto price = as_int32(rec["Price"]);
    if (!quantity || !price) {
      out.dropped.push_back(where + " has a quantity or price that is not a 32-bit integer");
      continue;
    }
    Item_Data item{rec["ItemName"].get<std::string>(), *quantity, *price};
    if (item.Quantity < 1) {
      out.dropped.push_back(where + " (\"" + item.ItemName + "\") has quantity " +
                            std::to_string(item.Quantity));
      continue;
    }
    if (!seen.insert(item.ItemName).second) {
      out.dropped.push_back(where + " repeats \"" + item.ItemName + "\"");
      continue;
    }
    data.Items.push_back(std::move(item));
  }
  out.data = std::move(data);
  return out;
}
