#pragma once
// Liveness of engine objects and the weak handles that point at them.
// Every Node and Component carries a token; a Ref<T> holds a weak pointer to
// it and reads empty once the object is deleted (at the end of the frame in
// which it was destroyed).
#include <memory>

namespace eng {

class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
  const std::shared_ptr<char>& lifeToken() const { return life_; }

 private:
  std::shared_ptr<char> life_;
};

/// Weak handle to a Node or Component. Empty after the target is deleted.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : life_(o.life_), ptr_(o.ptr_) {}

  void reset(T* p = nullptr) {
    ptr_ = p;
    if (p) life_ = static_cast<const Object*>(p)->lifeToken();
    else life_.reset();
  }
  T* get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  Ref& operator=(T* p) { reset(p); return *this; }
  Ref& operator=(std::nullptr_t) { ptr_ = nullptr; life_.reset(); return *this; }

 private:
  template <class U> friend class Ref;
  std::weak_ptr<char> life_;
  T* ptr_ = nullptr;
};

}  // namespace eng
