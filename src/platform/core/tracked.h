#pragma once
// A field whose writes tell its owner: the physics layer keeps a list of the bodies whose
// transform or settings changed instead of comparing every body before each step.
//
// A whole write (`o.localPosition = {1, 2, 0}`) tells the owner; reads convert to the value.
// Fields of class type (Vec2, Vec3) are read member by member as before, but a member write
// (`o.localPosition.x = 1`) is not seen: write the whole value, or use the object's setters.
#include <type_traits>

namespace sc {

class ChangeListener {
 public:
  virtual void FieldChanged() = 0;

 protected:
  ~ChangeListener() = default;
};

namespace detail {
template <class T, bool IsClass = std::is_class_v<T>>
class TrackedStore;
// Class values are the base, so their members read as before.
template <class T>
class TrackedStore<T, true> : public T {
 protected:
  explicit TrackedStore(const T& v) : T(v) {}
  T& stored() { return *this; }
  const T& stored() const { return *this; }
};
template <class T>
class TrackedStore<T, false> {
 public:
  operator T() const { return value_; }

 protected:
  explicit TrackedStore(const T& v) : value_(v) {}
  T& stored() { return value_; }
  const T& stored() const { return value_; }

 private:
  T value_;
};
}  // namespace detail

template <class T>
class Tracked : public detail::TrackedStore<T> {
  using Store = detail::TrackedStore<T>;

 public:
  explicit Tracked(ChangeListener* owner, const T& value = T{}) : Store(value), owner_(owner) {}
  Tracked(const Tracked&) = delete;  // a copy belongs to another owner: construct it with one
  Tracked& operator=(const Tracked& other) { return *this = other.get(); }
  Tracked& operator=(const T& value) {
    const bool changed = !(this->stored() == value);
    this->stored() = value;
    if (changed) owner_->FieldChanged();
    return *this;
  }
  // Anything the value can be made from (a C string or a string view for a string).
  template <class U>
  requires(!std::is_same_v<U, T> && !std::is_same_v<U, Tracked> && std::is_constructible_v<T, const U&>) Tracked&
  operator=(const U& value) {
    return *this = T(value);
  }
  const T& get() const { return this->stored(); }

 private:
  ChangeListener* owner_;
};

}  // namespace sc
