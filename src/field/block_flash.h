#pragma once
// A block's flash at each hit: a white copy of its shape over its look, lit when its life
// falls and fading within a moment. Its frame routine sleeps while no flash shows.
#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace sc {

class AutoDestroy;
class SpriteRenderer;

class BlockFlash final : public ComponentOf<BlockFlash> {
 public:
  static constexpr std::string_view kChildName = "Hit Flash";  // the child drawn as the flash

  Ref<SpriteRenderer> flash;  // found at start; switched off while no flash shows
  float length = 0.12f;       // seconds the flash fades over
  float strength = 0.8f;      // its opacity at the hit

  // Finds its block and the flash child; nothing flashes without either.
  void Start() override;
  // A fall of the life since the last look lights the flash, which fades over `length`; a
  // spent block hides it at once. Sleeps while none shows, until the block's life changes.
  void Update() override;

 private:
  Ref<AutoDestroy> block_;
  std::int64_t lastLife_ = 0;
  float left_ = 0;
};

}  // namespace sc
