#pragma once
// Components: the behaviour attached to scene objects. The world calls a component's
// routines on the one frame thread, each at its own point of the frame (see world.h for
// the order); the contract of each, when it is called and what it may do, is on its
// declaration below. Every concrete component derives from ComponentOf, which tells the
// world which routines the class has.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace sc {

class Component;
class GameObject;
class World;
class Collider2D;

// An operation callable by name: delayed calls and buttons use these.
struct NamedOp {
  std::string_view name;
  void (*call)(Component&);
};

namespace detail {
template <class M>
struct MemberClass;
template <class C>
struct MemberClass<void (C::*)()> {
  using type = C;
};
template <class C>
struct MemberClass<void (C::*)() noexcept> {
  using type = C;
};
}  // namespace detail

// Builds a NamedOp from a member function taking no argument: Op<&SnakeMovement::AddBodyPart>("AddBodyPart").
template <auto Method>
constexpr NamedOp Op(std::string_view name) {
  using C = typename detail::MemberClass<decltype(Method)>::type;
  return NamedOp{name, [](Component& c) { (static_cast<C&>(c).*Method)(); }};
}

// What a contact handler is told about the other side.
struct Collision2D {
  GameObject* gameObject = nullptr;  // the other object
  Collider2D* collider = nullptr;    // the other collider
  Vec2 point;                        // first contact point, captured when the contact began
};

class Component {
 public:
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  World& world() const;

  // Right after the component's object is created or copied from a template (after the
  // whole copy is made), before anything else of it runs; a component added later wakes as
  // it is added. Never on templates. Engine components register themselves here. May add
  // components and children (they wake as they are added).
  virtual void Awake() {}
  // Once, at the beginning of the first frame in which the object is active, before that
  // frame's physics step. Objects created during a frame's routines start at the next
  // frame; those created here start in this same pass, being later in creation order.
  virtual void Start() {}
  // Once per frame for every started component of an active object, in creation order.
  // May create and destroy objects; a destruction takes effect at the end of the frame.
  virtual void Update() {}
  // Like Update(), once every Update() of the frame has run: for a component that does the
  // duties of many objects at once, after they all moved.
  virtual void LateUpdate() {}
  // Contact handlers: after each physics step, one contact at a time, so each handler sees
  // the scene as the previous handler left it. May create and destroy objects and change
  // transforms; the physics world itself is not locked here (contacts are buffered), but
  // must not be stepped (ignored and logged). An Enter/Exit pair is delivered even when the
  // other object was destroyed in the same frame.
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(const Collision2D&) {}
  virtual void OnTriggerStay2D(const Collision2D&) {}
  virtual void OnTriggerExit2D(const Collision2D&) {}
  // When the window gains or loses focus / when the app quits: between frames, to the
  // started components of active objects. A scene load asked for here waits until every
  // handler has run.
  virtual void OnApplicationFocus(bool /*focused*/) {}
  // When the app goes to the background (a hidden window or browser tab, as a phone app
  // sent away) and when it comes back; same rules as focus.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // When the object is flushed (at the end of the frame it was destroyed in, or with its
  // scene), its children with it; engine components free library handles here. May destroy
  // other objects (they go in the same flush). Must not create objects: CreateObject,
  // CreateTemplate and Instantiate throw std::logic_error while it runs.
  virtual void OnDestroy() {}
  // When the object's active-in-hierarchy state flips (its bodies follow it). May add
  // components and children.
  virtual void OnActiveChanged(bool /*activeInHierarchy*/) {}
  // In the frame's input phase, when the pointer turns the pressed state of the object's
  // button on or off (a pressed look need not look every frame).
  virtual void OnPressChanged(bool /*pressed*/) {}

  // The operations other code may call by name (delayed calls, buttons).
  virtual std::span<const NamedOp> Operations() const { return {}; }
  const NamedOp* FindOperation(std::string_view name) const;

  // Schedules the named operation after `delay` seconds of game time. Calls with the same
  // delay run in the order requested. An unknown name is logged and ignored.
  void Invoke(std::string_view operation, float delay);
  // Starts a resumable routine owned by this component.
  void StartCoroutine(Routine routine);

  virtual std::unique_ptr<Component> Clone() const = 0;
  // Becomes, in its own memory, what Clone() would make of `original`; false when
  // `original` is of another kind. A recycled object's components are remade this way.
  virtual bool Recopy(const Component& original) = 0;

  // Whether Update() runs. A component with nothing to do for a while switches it off, so
  // the frame does not visit it, and on again when it has work (a burst that plays).
  void EnableUpdate(bool on);
  bool wantsUpdate() const { return (hooks_ & (kUpdate | kAsleep)) == kUpdate; }
  bool wantsLateUpdate() const { return hooks_ & kLateUpdate; }
  bool wantsContacts() const { return hooks_ & kContacts; }
  // Start() has run.
  bool started() const { return started_; }
  const void* typeTag() const { return typeTag_; }  // see ComponentCast

 protected:
  static constexpr std::uint8_t kUpdate = 1, kContacts = 2, kAsleep = 4, kLateUpdate = 8;
  std::uint8_t hooks_ = 0;
  // The most derived ComponentOf's kTypeTag; copies keep it (they are of the same kind).
  const void* typeTag_ = nullptr;
  // The object's transform or layer was written (this object or a parent): engine
  // components that mirror it note it here; `reshaped` when the scale or the layer may
  // have changed, not only the place. Told only on objects with physics parts.
  virtual void OnTransformChanged(bool /*reshaped*/) {}

 private:
  friend class GameObject;
  friend class World;
  friend class Recycler;
  GameObject* owner_ = nullptr;
  bool started_ = false;
};

// Base for every concrete component: gives copying (for templates) and tells the engine
// which routines the class actually has, so empty ones cost nothing per frame.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using TaggedAs = Derived;
  static constexpr char kTypeTag = 0;  // its address names the kind

  ComponentOf() {
    using B = Component;
    this->typeTag_ = &kTypeTag;
    if constexpr (!std::is_same_v<decltype(&Derived::Update), decltype(&B::Update)>) this->hooks_ |= B::kUpdate;
    if constexpr (!std::is_same_v<decltype(&Derived::LateUpdate), decltype(&B::LateUpdate)>)
      this->hooks_ |= B::kLateUpdate;
    constexpr bool contacts =
        !std::is_same_v<decltype(&Derived::OnCollisionEnter2D), decltype(&B::OnCollisionEnter2D)> ||
        !std::is_same_v<decltype(&Derived::OnCollisionStay2D), decltype(&B::OnCollisionStay2D)> ||
        !std::is_same_v<decltype(&Derived::OnCollisionExit2D), decltype(&B::OnCollisionExit2D)> ||
        !std::is_same_v<decltype(&Derived::OnTriggerEnter2D), decltype(&B::OnTriggerEnter2D)> ||
        !std::is_same_v<decltype(&Derived::OnTriggerStay2D), decltype(&B::OnTriggerStay2D)> ||
        !std::is_same_v<decltype(&Derived::OnTriggerExit2D), decltype(&B::OnTriggerExit2D)>;
    if constexpr (contacts) this->hooks_ |= B::kContacts;
  }
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  bool Recopy(const Component& original) override {
    if (typeid(original) != typeid(Derived)) return false;
    const auto& from = static_cast<const Derived&>(original);
    auto& self = static_cast<Derived&>(*this);
    if constexpr (std::is_copy_assignable_v<Derived>) {
      self = from;  // keeps the memory of its strings and lists
    } else {
      std::destroy_at(&self);
      std::construct_at(&self, from);
    }
    return true;
  }
};

namespace detail {
// A final kind made by its own ComponentOf: only its objects carry its tag.
template <class T>
concept ExactlyTagged = std::is_final_v<T> && requires {
  typename T::TaggedAs;
} && std::is_same_v<typename T::TaggedAs, T>;
}  // namespace detail

// `component` as a T, or null when it is none: a tag compare for a final kind (every
// component kind of the game), a dynamic_cast for any other.
template <class T, class C>
requires std::is_same_v<std::remove_const_t<C>, Component>
auto ComponentCast(C* component) {
  using Result = std::conditional_t<std::is_const_v<C>, const T*, T*>;
  if constexpr (detail::ExactlyTagged<T>) {
    return component && component->typeTag() == &T::kTypeTag ? static_cast<Result>(component) : nullptr;
  } else {
    return dynamic_cast<Result>(component);
  }
}

}  // namespace sc
