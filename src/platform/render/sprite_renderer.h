#pragma once
// World-space drawables: sprites, text meshes and simple particle bursts.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/io/assets.h"

namespace sc {

// Draws a sprite centred on its object, sized sprite pixels / pixelsPerUnit x the object's
// scale (or `size` when set), tinted by `color`. Higher sortingOrder draws later.
class SpriteRenderer final : public ComponentOf<SpriteRenderer> {
 public:
  const Sprite* sprite = nullptr;
  Color color;
  int sortingOrder = 0;
  bool enabled = true;
  Vec2 size;           // world size; (0, 0) means the sprite's own size
  Vec2 textureOffset;  // scrolls the texture (wraps), for scrolling backgrounds
  Vec2 worldSize() const;
  // The sprite's own size, before the object's scale: `size` when set, else its pixels.
  Vec2 spriteSize() const;
};

// Text drawn in the world, centred on its object. characterSize is the height of a line
// in world units. An outline (outlineWidth world units thick) rings every glyph so the text
// reads on any ground; a backing sprite, when set, is drawn stretched behind the text with
// backingPadding around it (a pill or a plate).
class TextMesh final : public ComponentOf<TextMesh> {
 public:
  std::string text;
  Color color;
  float characterSize = 0.4f;
  int sortingOrder = 10;
  bool enabled = true;
  Color outlineColor{0, 0, 0, 1};  // drawn opaque; the text's own alpha fades both
  float outlineWidth = 0;
  const Sprite* backing = nullptr;
  Color backingColor{0, 0, 0, 1};
  Vec2 backingPadding;
};

// A short burst of small sprites thrown out from the object; Play() starts a new burst.
// Its frame routine runs only while a burst plays.
class ParticleBurst final : public ComponentOf<ParticleBurst> {
 public:
  ParticleBurst() { EnableUpdate(false); }
  const Sprite* sprite = nullptr;
  Color color;
  int count = 12;
  float speed = 3, lifetime = 0.4f, size = 0.15f;
  int sortingOrder = 20;
  void Play();
  void Stop() {
    alive_ = 0;
    EnableUpdate(false);
  }
  bool isStopped() const { return alive_ == 0; }
  void Update() override;
  struct Particle {
    Vec2 position, velocity;
    float age = 0;
  };
  const Particle* particles() const { return particles_; }
  int alive() const { return alive_; }

 private:
  static constexpr int kMax = 32;
  Particle particles_[kMax];
  int alive_ = 0;
  float age_ = 0;
};

}  // namespace sc
