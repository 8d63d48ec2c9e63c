#pragma once
// Checked references to scene objects and their components.
//
// A Ref reads as empty once its object has been flushed (destroyed at the end of a frame,
// or with its scene). Designer references and class-wide fields hold Refs, never raw
// pointers, so a step whose reference has gone is skipped instead of reading freed memory.
#include <memory>
#include <type_traits>

namespace sc {

class GameObject;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // defined in game_object.h, where GameObject is complete
  Ref(T& target) : Ref(&target) {}

  T* get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Ref(); }
  // True when both name the same live target (or both are empty).
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

 private:
  std::weak_ptr<GameObject> alive_;
  T* ptr_ = nullptr;
};

}  // namespace sc
