/*
 * Works out sprite sizes and runs particle bursts: Play fills the particle array and turns the
 * frame routine on, Update moves the particles, and Stop turns it off once the lifetime is over.
 */
#include "platform/render/sprite_renderer.h"

#include <cmath>

#include "platform/core/portable_math.h"
#include "platform/core/world.h"

namespace sc {

Vec2 SpriteRenderer::spriteSize() const {
  // Both sides must be zero to fall back on the sprite; (2, 0) is returned unchanged.
  if (size.x == 0 && size.y == 0 && sprite)
    return {sprite->width / sprite->pixelsPerUnit, sprite->height / sprite->pixelsPerUnit};
  return size;
}

Vec2 SpriteRenderer::worldSize() const {
  const Vec3 s = gameObject().lossyScale();
  const Vec2 base = spriteSize();
  return {base.x * s.x, base.y * s.y};
}

void ParticleBurst::Play() {
  alive_ = count < kMax ? count : kMax;
  age_ = 0;
  Random& rng = world().random();
  const Vec3 at = gameObject().position();
  for (int i = 0; i < alive_; ++i) {
    const float angle = rng.Range(0.0f, 6.2831853f);
    // Varied speeds fill a disc instead of a ring: speed 3 gives 1.2 to 3.
    const float v = speed * rng.Range(0.4f, 1.0f);
    particles_[i] = {{at.x, at.y}, {portable::Cos(angle) * v, portable::Sin(angle) * v}, 0};
  }
  EnableUpdate(alive_ != 0);
}

void ParticleBurst::Update() {
  if (alive_ == 0) return;
  const float dt = world().time().deltaTime;
  age_ += dt;
  for (int i = 0; i < alive_; ++i) {
    particles_[i].position = particles_[i].position + particles_[i].velocity * dt;
    particles_[i].age = age_;
  }
  if (age_ >= lifetime) Stop();
}

}  // namespace sc
