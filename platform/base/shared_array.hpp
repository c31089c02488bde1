#pragma once
// SharedArray: a read-only array that several owners hold at once (a chunk's positions are read by its
// mesh, the renderer's upload and its collision grid, and kept once). Reads like a const std::vector;
// assigning a vector takes it over. The elements never change once shared, so any thread may read.
#include <cstddef>
#include <memory>
#include <vector>

namespace dd {

template <class T>
class SharedArray {
 public:
  using value_type = T;
  using iterator = const T*;
  using const_iterator = const T*;

  SharedArray() = default;
  SharedArray(std::vector<T> v) : p_(std::make_shared<const std::vector<T>>(std::move(v))) {}  // NOLINT
  SharedArray(std::shared_ptr<const std::vector<T>> p) : p_(std::move(p)) {}                   // NOLINT

  const std::vector<T>& vector() const { return p_ ? *p_ : none(); }
  const std::shared_ptr<const std::vector<T>>& shared() const { return p_; }
  size_t size() const { return vector().size(); }
  bool empty() const { return vector().empty(); }
  const T* data() const { return vector().data(); }
  const T& operator[](size_t i) const { return vector()[i]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  bool operator==(const SharedArray& o) const { return vector() == o.vector(); }
  bool operator==(const std::vector<T>& v) const { return vector() == v; }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> empty;
    return empty;
  }
  std::shared_ptr<const std::vector<T>> p_;
};

}  // namespace dd
