#pragma once
// ItemValues: the figures of one shop entry, set in the scene. For a shovel: Radius is the dig radius
// shown (cm), EnergyUse the energy of one dig, digval the dig size applied. For a bag: Radius is the
// capacity in items, EnergyUse the maximum energy; digval is not used. ItemName + Id is the ownership
// key. Plain value; any thread.
#include <string>

struct ItemValues {
  int Id = 1;
  int Price = 0;
  std::string ItemName;
  int Radius = 0;
  int EnergyUse = 0;
  float digval = 0.0f;
  bool isShovel = true;
};
