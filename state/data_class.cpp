#include "state/data_class.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace {

using Json = nlohmann::ordered_json;  // keeps the members in the order they are written

constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin = std::numeric_limits<int32_t>::min();

// A whole JSON number as a 32-bit int, held at the int range when it lies beyond it; nothing for
// anything else (text, a fraction, a boolean). `held` tells when the value had to be held.
std::optional<int32_t> whole_int32(const Json& v, bool& held) {
  held = false;
  int64_t out = 0;
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    held = u > static_cast<uint64_t>(kMax);
    out = held ? kMax : static_cast<int64_t>(u);
  } else if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    out = std::clamp(i, kMin, kMax);
    held = out != i;
  } else if (v.is_number_float()) {
    // Digits beyond 64 bits parse as a float; a fraction is no count.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    out = d >= static_cast<double>(kMax)   ? kMax
          : d <= static_cast<double>(kMin) ? kMin
                                           : static_cast<int64_t>(d);
    held = static_cast<double>(out) != d;
  } else {
    return std::nullopt;
  }
  return static_cast<int32_t>(out);
}

}  // namespace

int32_t add_quantities(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp(int64_t{a} + int64_t{b}, kMin, kMax));
}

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
  std::unordered_map<std::string, size_t> index_of;  // name -> its record in `data`
  std::vector<size_t> source;                        // the file's record number of each kept record
  const Json& items = root["Items"];
  for (size_t i = 0; i < items.size(); ++i) {
    const Json& rec = items[i];
    const std::string where = "record " + std::to_string(i + 1);
    if (!rec.is_object() || !rec.contains("ItemName") || !rec["ItemName"].is_string()) {
      out.dropped.push_back(where + " is not an item record");
      continue;
    }
    Item_Data item{rec["ItemName"].get<std::string>(), 0, 0};
    const std::string named = where + " (\"" + item.ItemName + "\")";
    bool held = false;
    auto quantity = rec.contains("Quantity") ? whole_int32(rec["Quantity"], held) : std::nullopt;
    if (!quantity) {
      out.dropped.push_back(named + " has no whole quantity");
      continue;
    }
    if (*quantity < 1) {
      out.dropped.push_back(named + " has quantity " + std::to_string(*quantity));
      continue;
    }
    item.Quantity = *quantity;
    if (held)
      out.repaired.push_back(named + " holds more than the count can: it keeps " + std::to_string(kMax));
    // The engine's own reader leaves a member it cannot read at its default: such a find sells for 0.
    bool price_held = false;
    auto price = rec.contains("Price") ? whole_int32(rec["Price"], price_held) : std::nullopt;
    if (!price)
      out.repaired.push_back(named + " has no whole price: it sells for 0");
    else if (price_held)
      out.repaired.push_back(named + " has a price beyond the int range: it sells for " +
                             std::to_string(*price));
    item.Price = price.value_or(0);
    auto [it, fresh] = index_of.try_emplace(item.ItemName, data.Items.size());
    if (!fresh) {
      // One record a name: the first keeps its place and price and takes the quantities of the rest.
      Item_Data& first = data.Items[it->second];
      first.Quantity = add_quantities(first.Quantity, item.Quantity);
      out.repaired.push_back(where + " repeats \"" + item.ItemName + "\": its quantity " +
                             std::to_string(item.Quantity) + " is added to record " +
                             std::to_string(source[it->second]));
      continue;
    }
    data.Items.push_back(std::move(item));
    source.push_back(i + 1);
  }
  out.data = std::move(data);
  return out;
}
