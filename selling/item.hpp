#pragma once
// Item: one entry of the sell panel's price table, set in the scene: an item name (compared exactly
// with the names buried items carry) and the coins one of it fetches (0 counts as no price). Plain
// value; any thread.
#include <cstdint>
#include <string>

struct Item {
  std::string _Name;
  int32_t Price = 0;
};
