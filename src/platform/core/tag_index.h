#pragma once
// Live objects by tag, so a tag look-up walks only its own objects, not the scene.
//
// Every tag but "Untagged" has a list in creation order: an object is filed when its tag is
// written (or a copy gets its creation number) and taken off when it is flushed; a template's
// tag gets its list ahead of its copies. Most objects are untagged, so "Untagged" has no list
// and its look-ups walk the world's objects.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

class GameObject;

class TagIndex {
 public:
  // `objects`: the world's objects in creation order, for the "Untagged" look-ups.
  explicit TagIndex(const std::vector<std::shared_ptr<GameObject>>& objects) : objects_(objects) {}
  TagIndex(const TagIndex&) = delete;
  TagIndex& operator=(const TagIndex&) = delete;

  // Files `object` under its current tag, off the one it was filed under.
  void Retag(GameObject& object);
  void Untag(GameObject& object);
  // Makes `tag`'s list, with room, before any object is filed under it (a template's tag).
  void Prepare(std::string_view tag);

  // The first / every active object with `tag` that is not being flushed, creation order.
  GameObject* Find(std::string_view tag) const;
  void FindAll(std::string_view tag, std::vector<GameObject*>& out) const;
  // The objects filed under `tag` (active or not), or null when no object or template ever
  // had it.
  const std::vector<GameObject*>* Tagged(std::string_view tag) const;

 private:
  struct TagList {
    std::string tag;
    std::vector<GameObject*> objects;
  };
  static constexpr std::size_t kListRoom = 256;

  std::vector<GameObject*>& ListOf(std::string_view tag);  // made when missing

  static bool CreatedEarlier(const GameObject* a, const GameObject* b);
  static bool Findable(const GameObject& o);
  static bool FindableUntagged(const GameObject& o);

  const std::vector<std::shared_ptr<GameObject>>& objects_;
  std::vector<TagList> tags_;
};

}  // namespace sc
