/*
 * Recycles blocks through free lists matched by exact size; owned_ keeps each block until the pool
 * goes.
 */
#include "platform/core/block_pool.h"

namespace sc {

void* BlockPool::Take(std::size_t size) {
  for (Bucket& b : buckets_)
    if (b.size == size && !b.free.empty()) {
      void* block = b.free.back();
      b.free.pop_back();
      return block;
    }
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  owned_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
#else
  owned_.push_back(std::make_unique<std::byte[]>(size));  // zeroed: the browser build's library has no other
#endif
  return owned_.back().get();
}

void BlockPool::Give(void* block, std::size_t size) {
  for (Bucket& b : buckets_)
    if (b.size == size) {
      // A size other than the one taken would let Take hand this block out as larger than it is.
      b.free.push_back(block);
      return;
    }
  buckets_.push_back({size, {}});
  buckets_.back().free.reserve(16);
  buckets_.back().free.push_back(block);
}

}  // namespace sc
