#pragma once
// MaterialLibrary: the application's material resources by path ("Materials/OutlineMask"). Loading
// returns the shared resource; callers that change properties take an instance() first. One per
// engine (MaterialLibrary::of, created with the built-in materials on first use); main thread only.
#include <map>
#include <string>
#include <string_view>

#include "platform/gfx/material.hpp"

namespace dd {

class Engine;

class MaterialLibrary {
 public:
  MaterialLibrary();
  static MaterialLibrary& of(Engine& engine);

  // The material at `path`, or nullptr (and a warning) when there is none.
  MaterialPtr load(std::string_view path) const;
  bool contains(std::string_view path) const { return materials_.find(path) != materials_.end(); }
  // Adds or replaces a resource.
  void add(std::string path, MaterialPtr material);

 private:
  std::map<std::string, MaterialPtr, std::less<>> materials_;
};

}  // namespace dd
