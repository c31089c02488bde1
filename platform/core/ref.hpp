#pragma once
// Ref<T>: a weak, liveness-checked handle to a scene object or component.
// Owned by whoever holds it; main thread only. `if (ref)` turns false once the target is destroyed.
#include <memory>
#include <type_traits>

namespace dd {

// Base of everything a Ref can point at: carries the shared alive flag.
class Lifetime {
 public:
  Lifetime() : alive_(std::make_shared<bool>(true)) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { *alive_ = false; }
  const std::shared_ptr<bool>& alive_flag() const { return alive_; }

 protected:
  void mark_dead() { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), alive_(p ? p->alive_flag() : nullptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : ptr_(o.raw_unchecked()), alive_(o.flag()) {}

  T* get() const { return (alive_ && *alive_) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() {
    ptr_ = nullptr;
    alive_.reset();
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  // For conversions between Ref types; do not dereference.
  T* raw_unchecked() const { return ptr_; }
  const std::shared_ptr<bool>& flag() const { return alive_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> alive_;
};

// Downcast of a Ref; empty when the target is not a T.
template <class T, class U>
Ref<T> ref_cast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace dd
