#pragma once
// Memory blocks kept for reuse by size: what a frame frees (a routine's frame, the
// bookkeeping of a recycled object) the next one takes back, so steady play allocates
// nothing. Blocks are freed with the pool.
#include <cstddef>
#include <memory>
#include <vector>

namespace sc {

class BlockPool {
 public:
  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A block of `size` bytes, aligned as operator new aligns.
  void* Take(std::size_t size);
  // Hands back a block taken with the same size.
  void Give(void* block, std::size_t size);
  std::size_t blocksMade() const { return owned_.size(); }

 private:
  struct Bucket {
    std::size_t size;
    std::vector<void*> free;
  };
  std::vector<Bucket> buckets_;  // few sizes: a short list
  std::vector<std::unique_ptr<std::byte[]>> owned_;
};

// An allocator over a shared pool, for the control blocks of objects' owners: a control
// block may outlive the world (a class-wide reference), so it keeps the pool alive.
template <class T>
class PoolAllocator {
 public:
  using value_type = T;
  explicit PoolAllocator(std::shared_ptr<BlockPool> pool) : pool_(std::move(pool)) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) : pool_(other.pool()) {}
  T* allocate(std::size_t n) { return static_cast<T*>(pool_->Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { pool_->Give(p, n * sizeof(T)); }
  const std::shared_ptr<BlockPool>& pool() const { return pool_; }
  template <class U>
  bool operator==(const PoolAllocator<U>& other) const {
    return pool_ == other.pool();
  }

 private:
  std::shared_ptr<BlockPool> pool_;
};

}  // namespace sc
