#include "platform/core/recycler.h"

#include <typeinfo>
#include <utility>

#include "platform/core/block_pool.h"
#include "platform/core/game_object.h"

namespace sc {

Recycler::Recycler(World& world, std::shared_ptr<BlockPool> blocks)
    : world_(world), blocks_(std::move(blocks)), spares_(std::make_shared<Spares>()) {}

Recycler::~Recycler() = default;

void Recycler::ReturnToSpares::operator()(GameObject* object) const { Return(*spares, object); }

// Back to its part's spares, or away when the part is no longer recycled.
void Recycler::Return(Spares& spares, GameObject* object) {
  if (!object) return;  // a control block made ahead of need
  std::unique_ptr<GameObject> owned(object);
  const auto it = spares.byPart.find(object->origin_);
  if (it != spares.byPart.end()) it->second.push_back(std::move(owned));
}

std::size_t Recycler::Recycle(const GameObject& templ, std::size_t spares) {
  const std::size_t made = MakeSpares(templ, spares);
  // Their owners' control blocks too: made and let go, they wait in the pool.
  std::vector<std::shared_ptr<GameObject>> owners;
  owners.reserve(made);
  for (std::size_t i = 0; i < made; ++i)
    owners.emplace_back(static_cast<GameObject*>(nullptr), ReturnToSpares{spares_}, PoolAllocator<GameObject>(blocks_));
  owners.clear();
  return made;
}

// Copies of the part's components (as Clone makes them: nothing registered) in spare
// objects, for it and each child part; returns how many objects were made.
std::size_t Recycler::MakeSpares(const GameObject& part, std::size_t spares) {
  auto& list = spares_->byPart[&part];
  list.reserve(list.size() + 2 * spares);
  for (std::size_t i = 0; i < spares; ++i) {
    auto spare = std::make_unique<GameObject>(world_, part.name, false);
    spare->children_.reserve(part.children_.size());
    spare->components_.reserve(part.components_.size());
    for (const auto& c : part.components_) {
      spare->components_.push_back(c->Clone());
      spare->components_.back()->owner_ = spare.get();
    }
    list.push_back(std::move(spare));
  }
  std::size_t made = spares;
  for (const GameObject* child : part.children_) made += MakeSpares(*child, spares);
  return made;
}

std::shared_ptr<GameObject> Recycler::NewCopy(const GameObject& original) {
  const auto found = spares_->byPart.find(&original);
  if (found == spares_->byPart.end()) return nullptr;
  auto& spares = found->second;
  std::unique_ptr<GameObject> object;
  while (!spares.empty() && !object) {
    std::unique_ptr<GameObject> spare = std::move(spares.back());
    spares.pop_back();
    if (Refit(*spare, original)) object = std::move(spare);
  }
  if (!object) object = std::make_unique<GameObject>(world_, original.name, false);
  object->origin_ = &original;
  return std::shared_ptr<GameObject>(object.release(), ReturnToSpares{spares_}, PoolAllocator<GameObject>(blocks_));
}

// Remakes a flushed copy as a new one of `original`, keeping the memory of its component
// objects, its lists and its strings. A spare whose components no longer match (one was
// added in its life) does not fit.
bool Recycler::Refit(GameObject& spare, const GameObject& original) {
  if (spare.components_.size() != original.components_.size()) return false;
  for (std::size_t i = 0; i < original.components_.size(); ++i) {
    const Component& had = *spare.components_[i];
    const Component& wanted = *original.components_[i];
    if (typeid(had) != typeid(wanted)) return false;
  }
  auto components = std::move(spare.components_);
  auto children = std::move(spare.children_);
  // The tag is left "Untagged" (tags are short, no memory to keep): the copy's tag is set
  // once the object has its creation number, so the tag index files it in its place.
  std::string name = std::move(spare.name);
  std::destroy_at(&spare);  // every field back to a new object's, whatever fields it has
  std::construct_at(&spare, world_, std::move(name), false);
  spare.name = original.name;
  children.clear();
  spare.children_ = std::move(children);
  for (std::size_t i = 0; i < original.components_.size(); ++i) components[i]->Recopy(*original.components_[i]);
  spare.components_ = std::move(components);
  return true;
}

void Recycler::Clear() {
  for (auto& [part, spares] : spares_->byPart) spares.clear();
  spares_->byPart.clear();
}

}  // namespace sc
