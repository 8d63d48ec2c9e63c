#pragma once
// Materials: named texture properties, each with an offset and a scale (tiling) that move
// and repeat the texture over the surface it covers, and a tint. The main texture is the
// property "_MainTex"; the renderers draw that one.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/io/assets.h"

namespace sc {

class Material {
 public:
  static constexpr std::string_view kMainTexture = "_MainTex";

  Color color;  // multiplies the texture

  void SetTexture(std::string_view property, const Sprite* texture) { Slot(property).texture = texture; }
  const Sprite* GetTexture(std::string_view property) const;
  void SetTextureOffset(std::string_view property, Vec2 offset) { Slot(property).offset = offset; }
  Vec2 GetTextureOffset(std::string_view property) const;
  void SetTextureScale(std::string_view property, Vec2 scale) { Slot(property).scale = scale; }
  Vec2 GetTextureScale(std::string_view property) const;

  const Sprite* mainTexture() const { return GetTexture(kMainTexture); }
  Vec2 mainTextureOffset() const { return GetTextureOffset(kMainTexture); }
  Vec2 mainTextureScale() const { return GetTextureScale(kMainTexture); }

 private:
  struct Property {
    std::string name;
    const Sprite* texture = nullptr;
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
  };
  Property& Slot(std::string_view name);
  const Property* Find(std::string_view name) const;
  std::vector<Property> properties_;
};

// A flat quad of 1 x 1 units centred on its object, sized by the object's scale and turned
// with it, showing its material's main texture (wrapping). Higher sortingOrder draws later.
//
// `sharedMaterial` may be shared by many renderers; material() gives this renderer a copy of
// its own on first use, so a change through it leaves the others as they are. A copied
// renderer (from a template) shares the original's material until it asks for its own.
class QuadRenderer final : public ComponentOf<QuadRenderer> {
 public:
  QuadRenderer() = default;
  QuadRenderer(const QuadRenderer& other);
  QuadRenderer& operator=(const QuadRenderer&) = delete;

  std::shared_ptr<Material> sharedMaterial;
  int sortingOrder = 0;
  bool enabled = true;

  Material& material();

 private:
  bool ownsMaterial_ = false;
};

}  // namespace sc
