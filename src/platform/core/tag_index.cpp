#include "platform/core/tag_index.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace sc {

namespace {
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

bool TagIndex::CreatedEarlier(const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; }

// The finders see live objects, active in the hierarchy and not being flushed. Templates
// are never filed under a tag (their tags are not tracked): only the walk for "Untagged"
// has to pass them by.
bool TagIndex::Findable(const GameObject& o) { return !o.flushed_ && o.activeInHierarchy(); }
bool TagIndex::FindableUntagged(const GameObject& o) {
  return !o.template_ && !o.flushed_ && o.tag == kUntagged && o.activeInHierarchy();
}

const std::vector<GameObject*>* TagIndex::Tagged(std::string_view tag) const {
  for (const TagList& list : tags_)
    if (list.tag == tag) return &list.objects;
  return nullptr;
}

void TagIndex::Untag(GameObject& o) {
  if (!o.tagIndexed_) return;
  o.tagIndexed_ = false;
  for (TagList& list : tags_)
    if (list.tag == o.indexedTag_) {
      auto it = std::lower_bound(list.objects.begin(), list.objects.end(), &o, CreatedEarlier);
      if (it != list.objects.end() && *it == &o) list.objects.erase(it);
      return;
    }
}

std::vector<GameObject*>& TagIndex::ListOf(std::string_view tag) {
  auto list = std::find_if(tags_.begin(), tags_.end(), [&](const TagList& l) { return l.tag == tag; });
  if (list != tags_.end()) return list->objects;
  tags_.push_back(TagList{std::string(tag), {}});
  // Room for more objects of one tag than the field holds (but a long snake's segments),
  // so a tag's count passing an earlier high in play does not grow its list.
  tags_.back().objects.reserve(kListRoom);
  return tags_.back().objects;
}

void TagIndex::Prepare(std::string_view tag) {
  if (tag != kUntagged) ListOf(tag);
}

void TagIndex::Retag(GameObject& o) {
  Untag(o);
  if (o.tag == kUntagged) return;
  auto& objects = ListOf(o.tag);
  if (objects.empty() || objects.back()->serial_ < o.serial_)
    objects.push_back(&o);
  else
    objects.insert(std::upper_bound(objects.begin(), objects.end(), &o, CreatedEarlier), &o);
  o.indexedTag_ = o.tag;
  o.tagIndexed_ = true;
}

GameObject* TagIndex::Find(std::string_view tag) const {
  if (tag == kUntagged) {
    for (const auto& o : objects_)
      if (FindableUntagged(*o)) return o.get();
    return nullptr;
  }
  if (const auto* objects = Tagged(tag))
    for (GameObject* o : *objects)
      if (Findable(*o)) return o;
  return nullptr;
}

void TagIndex::FindAll(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  if (tag == kUntagged) {
    for (const auto& o : objects_)
      if (FindableUntagged(*o)) out.push_back(o.get());
    return;
  }
  if (const auto* objects = Tagged(tag))
    for (GameObject* o : *objects)
      if (Findable(*o)) out.push_back(o);
}

}  // namespace sc
