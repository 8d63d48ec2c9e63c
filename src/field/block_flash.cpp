#include "field/block_flash.h"

#include "field/auto_destroy.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"

namespace sc {

void BlockFlash::Start() {
  block_ = gameObject().GetComponent<AutoDestroy>();
  for (GameObject* child : gameObject().children())
    if (child->name == kChildName) flash = child->GetComponent<SpriteRenderer>();
  if (block_) lastLife_ = block_->life;
}

// Awake only while a flash fades or the block's life has just changed (the block wakes it).
void BlockFlash::Update() {
  if (!block_ || !flash) return;
  const std::int64_t life = block_->life;
  if (life < lastLife_) left_ = length;
  lastLife_ = life;
  if (left_ <= 0) {
    EnableUpdate(false);
    return;
  }
  left_ -= world().time().deltaTime;
  // A spent block hides at once; its burst takes over.
  const bool lit = left_ > 0 && life > 0 && length > 0;
  flash->enabled = lit;
  if (lit)
    flash->color = Color{1, 1, 1, strength * left_ / length};
  else
    left_ = 0;
}

}  // namespace sc
