/*
 * Keeps texture properties in a list searched by name: reads go through Find and fall back to
 * defaults, writes go through Slot, which adds an absent name. QuadRenderer copies its material
 * when a caller first asks to change it.
 */
#include "platform/render/material.h"

namespace sc {

const Material::Property* Material::Find(std::string_view name) const {
  for (const Property& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

Material::Property& Material::Slot(std::string_view name) {
  for (Property& p : properties_)
    if (p.name == name) return p;
  // Growing the list may move it, so earlier Property pointers and references must not be kept.
  properties_.push_back(Property{std::string(name)});
  return properties_.back();
}

const Sprite* Material::GetTexture(std::string_view property) const {
  const Property* p = Find(property);
  return p ? p->texture : nullptr;
}

Vec2 Material::GetTextureOffset(std::string_view property) const {
  const Property* p = Find(property);
  return p ? p->offset : Vec2{0, 0};
}

Vec2 Material::GetTextureScale(std::string_view property) const {
  const Property* p = Find(property);
  return p ? p->scale : Vec2{1, 1};
}

// ownsMaterial_ is not copied and starts false, so material() clones before handing out a
// reference.
QuadRenderer::QuadRenderer(const QuadRenderer& other)
    : ComponentOf<QuadRenderer>(other),
      sharedMaterial(other.sharedMaterial),
      sortingOrder(other.sortingOrder),
      enabled(other.enabled) {}

Material& QuadRenderer::material() {
  if (!ownsMaterial_) {
    sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return *sharedMaterial;
}

}  // namespace sc
