#pragma once
// Scene objects: name, tag, layer, active flag, parent and ordered children, a 2D
// transform (position with z, scale, rotation about z in degrees) and components.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/tracked.h"

namespace sc {

class World;

class GameObject final : public std::enable_shared_from_this<GameObject>, private ChangeListener {
 public:
  GameObject(World& world, std::string name, bool isTemplate);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  // Written whole (see tracked.h): the world keeps live objects by tag for its look-ups.
  Tracked<std::string> tag{&tagListener_, "Untagged"};
  Tracked<int> layer{&shapeListener_, 0};

  World& world() const { return *world_; }
  bool isTemplate() const { return template_; }
  // Marked for destruction: still fully present until the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  // Activation. Inactive objects keep their place among their parent's children, get no
  // frame routine and have their bodies disabled.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  GameObject* FindChild(std::string_view childName) const;
  // Re-parents at the end of the parent's child list; keeps the world position when asked.
  void SetParent(GameObject* newParent, bool keepWorldPosition = true);

  // Transform. Local values are relative to the parent; world values go through the chain.
  // Writes reach the bodies of this object and its children at the next physics step (see
  // tracked.h: assign whole values or use the setters).
  Tracked<Vec3> localPosition{this};
  Tracked<Vec3> localScale{&shapeListener_, Vec3{1, 1, 1}};
  Tracked<float> localRotation{this, 0.0f};  // degrees about z
  void SetLocalPosition(Vec3 p) { localPosition = p; }
  void SetLocalScale(Vec3 s) { localScale = s; }
  void SetLocalRotation(float degrees) { localRotation = degrees; }
  Vec3 position() const;
  void SetPosition(Vec3 worldPosition);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;
  // Moves in the object's own axes (rotated by its world rotation).
  void Translate(Vec3 delta);
  // Maps a point from this object's local space to world space, and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Pointer targets (buttons and images) on this object and everything under it, so the
  // UI's walks pass by whole subtrees without any (a long snake, the field).
  int uiPartsInTree() const { return uiInTree_; }
  void CountUi(int delta);
  // Which components may want a frame routine / contact events, a bit per index (the last
  // bit stands for every index from 63 on): the frame and the contact dispatch reach only
  // those, not every component of the object. A set bit is a hint; the component decides.
  std::uint64_t updateParts() const { return updateParts_; }
  std::uint64_t contactParts() const { return contactParts_; }
  static std::uint64_t PartBit(std::size_t index) { return std::uint64_t{1} << std::min<std::size_t>(index, 63); }
  // The first index in from..end-1 whose bit is set in `parts`, or `end`.
  static std::size_t NextPart(std::uint64_t parts, std::size_t from, std::size_t end) {
    if (from >= 63) return parts >> 63 ? from : end;
    const std::uint64_t rest = parts >> from;
    return rest == 0 ? end : std::min(end, from + static_cast<std::size_t>(std::countr_zero(rest)));
  }

 private:
  friend class World;
  friend class TagIndex;
  friend class Recycler;
  friend class Physics2D;
  Component& Attach(std::unique_ptr<Component> component);
  void PropagateActive(bool wasActive);
  void FieldChanged() override;
  void TellPhysics(bool reshaped);
  void CountPhysics(int delta);

  // Tells the world of a new tag.
  struct TagListener final : ChangeListener {
    explicit TagListener(GameObject* o) : owner(o) {}
    void FieldChanged() override;
    GameObject* owner;
  };
  TagListener tagListener_{this};
  // Tells the physics parts of a new scale or layer (a new place goes through FieldChanged).
  struct ShapeListener final : ChangeListener {
    explicit ShapeListener(GameObject* o) : owner(o) {}
    void FieldChanged() override { owner->TellPhysics(true); }
    GameObject* owner;
  };
  ShapeListener shapeListener_{this};
  std::string indexedTag_;  // the tag the world lists this object under
  bool tagIndexed_ = false;

  World* world_;
  bool template_;
  bool active_ = true;
  bool destroyPending_ = false;
  bool flushed_ = false;
  bool destroyScheduled_ = false;       // a delayed destruction is due (the first request stands)
  int updaters_ = 0;                    // components with a frame routine: the frame visits only objects with some
  bool listed_ = false;                 // in the world's frame list: has a frame routine and is active
  int physicsParts_ = 0;                // bodies and colliders registered with the physics layer
  int physicsInTree_ = 0;               // the same, on this object and everything under it
  int uiInTree_ = 0;                    // awake UI pointer targets on this object and under it
  std::uint64_t updateParts_ = 0;       // see updateParts()
  std::uint64_t contactParts_ = 0;      // see contactParts()
  void NotePart(std::size_t index);     // a component placed at `index`: its bits
  std::uint64_t serial_ = 0;            // creation order within the world
  const GameObject* origin_ = nullptr;  // the template part this copy is recycled for, if any
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (T* t = ComponentCast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
Ref<T>::Ref(T* target) {
  if (!target) return;
  if constexpr (std::is_base_of_v<GameObject, T>) {
    alive_ = target->weak_from_this();
  } else {
    alive_ = target->gameObject().weak_from_this();
  }
  ptr_ = target;
}

}  // namespace sc
