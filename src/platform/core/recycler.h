#pragma once
// Flushed copies of recycled template parts, kept for the next copy of the same part: for
// objects made over and over in play (blocks, food), so play allocates nothing once warm.
//
// A recycled copy's owner hands the object back here when the world lets go of it (its Refs
// expire as for any flushed object); the next copy of that part takes it and is remade, in
// the same memory, as a new copy would be. The spares end with the scene.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sc {

class BlockPool;
class GameObject;
class World;

class Recycler {
 public:
  // `blocks`: where recycled copies' control blocks come from.
  Recycler(World& world, std::shared_ptr<BlockPool> blocks);
  ~Recycler();
  Recycler(const Recycler&) = delete;
  Recycler& operator=(const Recycler&) = delete;

  // Copies of `templ` (and of each of its children) are recycled from now on; `spares`
  // copies' memory is made now, with their owners' control blocks (nothing of them runs,
  // wakes or collides). Returns how many objects that made.
  std::size_t Recycle(const GameObject& templ, std::size_t spares);
  // An owner for a new, not yet adopted copy of `original`: a spare of its part remade when
  // one fits, a fresh object otherwise. Null when copies of `original` are not recycled.
  std::shared_ptr<GameObject> NewCopy(const GameObject& original);
  // Drops every spare and recycles nothing more (the scene ends).
  void Clear();

 private:
  // Shared with the owners of recycled copies, whose control blocks live as long as a Ref
  // to the copy does, so past the scene and the world.
  struct PartSpares {
    std::vector<std::unique_ptr<GameObject>> objects;
    std::size_t made = 0;  // copies of the part ever made: at most this many come back
  };
  struct Spares {
    std::unordered_map<const GameObject*, PartSpares> byPart;
  };
  struct ReturnToSpares {
    std::shared_ptr<Spares> spares;
    void operator()(GameObject* object) const;
  };
  static void Return(Spares& spares, GameObject* object);

  std::size_t MakeSpares(const GameObject& part, std::size_t spares);
  bool Refit(GameObject& spare, const GameObject& original);

  World& world_;
  std::shared_ptr<BlockPool> blocks_;
  std::shared_ptr<Spares> spares_;
};

}  // namespace sc
