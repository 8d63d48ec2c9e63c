// The fill savings of a GL window (SdlRenderer::Saving): the same frame with fewer pixels
// filled. The ground of a picture laid over the whole frame first goes into the clear, and
// a black dim laid over it all into the world's colours; a large, mostly clear picture is
// drawn as the parts of it that show, an untinted one's solid rectangle without blending;
// what the world draws under an opaque picture drawn later is left out.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/backend/sdl/sdl_draw.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/backend/sdl/texture_coverage.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"

namespace sc {

namespace {

using sdl_draw::kWholeUv;
using sdl_draw::Quad;
using sdl_draw::ToSdl;

// Whether a quad's corners (top-left, top-right, bottom-right, bottom-left) and texture
// rectangle stand upright on screen, so pieces of it are rectangles in both.
bool Upright(const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4]) {
  return at[0].y == at[1].y && at[1].x == at[2].x && at[2].y == at[3].y && at[3].x == at[0].x && uv[0].y == uv[1].y &&
         uv[1].x == uv[2].x && uv[2].y == uv[3].y && uv[3].x == uv[0].x;
}

// Pieces of a quad sample where the whole quad would, up to float rounding: a filtered
// picture's colours agree, but a nearest-sampled one (text) could pick the texel beside
// where a sample falls on a texel's edge, so it is never cut.
bool Filtered(SDL_Texture* texture) {
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  return !texture || (SDL_GetTextureScaleMode(texture, &mode) == 0 && mode != SDL_ScaleModeNearest);
}

// What a UI subtree draws first, as DrawUi walks it.
struct FirstDrawn {
  enum class Kind { Nothing, Image, Other } kind = Kind::Nothing;
  const UiImage* image = nullptr;
  float alpha = 0;
  bool masked = false;  // clipped by a mask above it
};

FirstDrawn FirstDrawnIn(const World& world, const GameObject& object, float alpha, bool masked) {
  if (!object.activeSelf() || object.isTemplate() || object.uiPartsInTree() == 0) return {};
  alpha = UiSystem::DrawnAlpha(object, alpha);
  if (alpha <= 0) return {};
  for (const auto& c : object.components()) {
    float x, y, w, h;
    if (auto* image = ComponentCast<UiImage>(c.get()); image && image->enabled) {
      if (UiSystem::ScreenRect(world, object, image->size, x, y, w, h))
        return {FirstDrawn::Kind::Image, image, alpha, masked};
    } else if (auto* raw = ComponentCast<UiRawImage>(c.get()); raw && raw->enabled) {
      if (UiSystem::ScreenRect(world, object, raw->size, x, y, w, h)) return {FirstDrawn::Kind::Other};
    } else if (auto* text = ComponentCast<UiText>(c.get()); text && text->enabled && !text->text.empty()) {
      if (UiSystem::ScreenRect(world, object, text->size, x, y, w, h)) return {FirstDrawn::Kind::Other};
    }
  }
  if (const auto* mask = object.GetComponent<UiRectMask>(); mask && mask->enabled) masked = true;
  for (const GameObject* child : object.children()) {
    if (UiSystem::DrawnApart(*child)) continue;
    if (FirstDrawn first = FirstDrawnIn(world, *child, alpha, masked); first.kind != FirstDrawn::Kind::Nothing)
      return first;
  }
  return {};
}

}  // namespace

const UiImage* SdlRenderer::DimOverAll(const World& world, std::uint8_t& keep) const {
  for (const UiSystem::DrawRoot& root : uiOrder_) {
    const FirstDrawn first = FirstDrawnIn(world, *root.object, root.alpha, false);
    if (first.kind == FirstDrawn::Kind::Nothing) continue;
    if (first.kind != FirstDrawn::Kind::Image || first.masked) return nullptr;
    const UiImage& image = *first.image;
    const SDL_Color c = ToSdl(image.color, first.alpha);
    if (image.shownSprite() || image.radialFill || c.r != 0 || c.g != 0 || c.b != 0 || c.a == 0) return nullptr;
    float x, y, w, h;
    if (!UiSystem::ScreenRect(world, image.gameObject(), image.size, x, y, w, h) || x > 0 || y > 0 ||
        x + w < static_cast<float>(frameWidth_) || y + h < static_cast<float>(frameHeight_))
      return nullptr;
    keep = static_cast<std::uint8_t>(255 - c.a);
    return &image;
  }
  return nullptr;
}

SDL_Color SdlRenderer::Dimmed(SDL_Color c) const {
  if (worldKeep_ == 255) return c;
  const auto scale = [this](Uint8 v) { return static_cast<Uint8>((v * worldKeep_ + 127) / 255); };
  return {scale(c.r), scale(c.g), scale(c.b), c.a};
}

const std::array<std::uint8_t, 4>* SdlRenderer::GroundUnderAll(const Camera& camera) {
  if (items_.empty()) return nullptr;
  const WorldItem& first = items_.front();
  const GameObject& o = first.component->gameObject();
  SDL_Texture* texture = nullptr;
  SDL_Color colour{};
  Vec2 size;
  if (first.kind == ItemKind::Quad) {
    const Material& m = *static_cast<const QuadRenderer&>(*first.component).sharedMaterial;
    texture = SpriteTexture(m.mainTexture());
    colour = ToSdl(m.color);
    size = o.lossyScale().xy();
  } else if (first.kind == ItemKind::Sprite) {
    const auto& sprite = static_cast<const SpriteRenderer&>(*first.component);
    texture = SpriteTexture(sprite.sprite);
    colour = ToSdl(sprite.color);
    size = sprite.worldSize();
  } else {
    return nullptr;
  }
  const auto it = texture ? grounds_.find(texture) : grounds_.end();
  if (it == grounds_.end() || o.rotation() != 0 || colour.r != 255 || colour.g != 255 || colour.b != 255 ||
      colour.a != 255)
    return nullptr;
  // Its corners, the pixels it reaches; every pixel of the frame must lie inside.
  const Vec3 p = o.position();
  const Vec2 a = camera.DrawnScreenPoint({p.x - size.x / 2, p.y - size.y / 2, 0});
  const Vec2 b = camera.DrawnScreenPoint({p.x + size.x / 2, p.y + size.y / 2, 0});
  if (std::min(a.x, b.x) > 0 || std::min(a.y, b.y) > 0 || std::max(a.x, b.x) < static_cast<float>(frameWidth_) ||
      std::max(a.y, b.y) < static_cast<float>(frameHeight_))
    return nullptr;
  return &it->second.ground;
}

const TextureCoverage* SdlRenderer::Coverage(SDL_Texture* texture) const {
  if (!texture || !Saving()) return nullptr;
  const auto it = coverage_.find(texture);
  return it != coverage_.end() ? &it->second : nullptr;
}

void SdlRenderer::DrawPicture(SDL_Texture* texture, const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4],
                              SDL_Color colour, bool world) {
  if (!Saving()) return Quad(batch_, texture, at, uv, colour);
  const auto blended = [&](const SDL_FPoint(&corners)[4], const SDL_FPoint(&in)[4]) {
    Piece(texture, corners, in, colour, false, world);
  };
  const auto opaque = [&](const SDL_FPoint(&corners)[4], const SDL_FPoint(&in)[4]) {
    Piece(texture, corners, in, colour, true, world);
  };
  if (!texture) return Piece(texture, at, uv, colour, colour.a == 255, world);
  const TextureCoverage* cover = Coverage(texture);
  if (!cover) return blended(at, uv);
  SDL_FPoint solidAt[4], solidUv[4];
  if (colour.a != 255 || !SolidPart(*cover, at, uv, solidAt, solidUv)) {
    if (!cover->ForEachShowingPart(at, uv, blended)) blended(at, uv);
    return;
  }
  // Untinted, the solid rectangle paints its pixels whole and needs no blending; the bands
  // around it are drawn as before.
  opaque(solidAt, solidUv);
  const float u0 = uv[0].x, v0 = uv[0].y, u1 = uv[2].x, v1 = uv[2].y;
  const float su0 = solidUv[0].x, sv0 = solidUv[0].y, su1 = solidUv[2].x, sv1 = solidUv[2].y;
  const bool cut = cover->cuts() && TextureCoverage::Covers(at, TextureCoverage::kMinPixels);
  const float bands[4][4] = {{u0, v0, u1, sv0}, {u0, sv1, u1, v1}, {u0, sv0, su0, sv1}, {su1, sv0, u1, sv1}};
  for (const auto& b : bands) {
    if (!(b[2] > b[0]) || !(b[3] > b[1])) continue;
    SDL_FPoint bandAt[4], bandUv[4];
    SubQuad(at, uv, b[0], b[1], b[2], b[3], bandAt, bandUv);
    if (!cut || !TextureCoverage::ForEachPart(cover->parts(), bandAt, bandUv, blended)) blended(bandAt, bandUv);
  }
}

void SdlRenderer::SubQuad(const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4], float u0, float v0, float u1, float v1,
                          SDL_FPoint (&subAt)[4], SDL_FPoint (&subUv)[4]) {
  const float du = uv[1].x - uv[0].x, dv = uv[3].y - uv[0].y;
  const SDL_FPoint across{at[1].x - at[0].x, at[1].y - at[0].y}, down{at[3].x - at[0].x, at[3].y - at[0].y};
  const auto point = [&](float u, float v) {
    const float fu = (u - uv[0].x) / du, fv = (v - uv[0].y) / dv;
    return SDL_FPoint{at[0].x + fu * across.x + fv * down.x, at[0].y + fu * across.y + fv * down.y};
  };
  subAt[0] = point(u0, v0);
  subAt[1] = point(u1, v0);
  subAt[2] = point(u1, v1);
  subAt[3] = point(u0, v1);
  subUv[0] = {u0, v0};
  subUv[1] = {u1, v0};
  subUv[2] = {u1, v1};
  subUv[3] = {u0, v1};
}

bool SdlRenderer::SolidPart(const TextureCoverage& cover, const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4],
                            SDL_FPoint (&solidAt)[4], SDL_FPoint (&solidUv)[4]) {
  if (!cover.solid() || !TextureCoverage::Covers(at, TextureCoverage::kMinSolidPixels)) return false;
  // The texture rectangle runs forwards along both of the quad's axes.
  if (!(uv[1].x > uv[0].x) || !(uv[3].y > uv[0].y) || uv[1].y != uv[0].y || uv[3].x != uv[0].x) return false;
  const TextureCoverage::Part& s = *cover.solid();
  const float u0 = std::max(s.u0, uv[0].x), u1 = std::min(s.u1, uv[1].x);
  const float v0 = std::max(s.v0, uv[0].y), v1 = std::min(s.v1, uv[3].y);
  if (!(u1 > u0) || !(v1 > v0)) return false;
  SubQuad(at, uv, u0, v0, u1, v1, solidAt, solidUv);
  return true;
}

void SdlRenderer::Piece(SDL_Texture* texture, const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4], SDL_Color colour,
                        bool opaque, bool world) {
  if (!world || covers_.empty() || !Upright(at, uv) || !Filtered(texture))
    return Quad(batch_, texture, at, uv, colour, opaque);
  // Screen x and y map to u and v along the quad's own axes.
  const float x0 = at[0].x, y0 = at[0].y, dx = at[1].x - at[0].x, dy = at[3].y - at[0].y;
  if (dx == 0 || dy == 0) return;
  const float du = (uv[1].x - uv[0].x) / dx, dv = (uv[3].y - uv[0].y) / dy;
  struct Rect {
    float x0, y0, x1, y1;
  };
  // What is left once the covers above it are cut away, a rectangle at a time; a quad cut
  // into more pieces than these is drawn whole.
  constexpr int kMaxPieces = 32;
  Rect pieces[kMaxPieces], next[kMaxPieces];
  int n = 0;
  pieces[n++] = {std::min(at[0].x, at[1].x), std::min(at[0].y, at[3].y), std::max(at[0].x, at[1].x),
                 std::max(at[0].y, at[3].y)};
  for (const Cover& c : covers_) {
    if (c.before <= currentItem_) continue;
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const Rect p = pieces[i];
      if (c.x1 <= p.x0 || c.x0 >= p.x1 || c.y1 <= p.y0 || c.y0 >= p.y1) {
        if (m == kMaxPieces) return Quad(batch_, texture, at, uv, colour, opaque);
        next[m++] = p;
        continue;
      }
      // The bands above and below the cover, and the parts left and right of it between.
      const float top = std::max(p.y0, c.y0), bottom = std::min(p.y1, c.y1);
      const Rect around[4] = {
          {p.x0, p.y0, p.x1, top}, {p.x0, bottom, p.x1, p.y1}, {p.x0, top, c.x0, bottom}, {c.x1, top, p.x1, bottom}};
      for (const Rect& r : around) {
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        if (m == kMaxPieces) return Quad(batch_, texture, at, uv, colour, opaque);
        next[m++] = r;
      }
    }
    std::copy(next, next + m, pieces);
    n = m;
    if (n == 0) return;
  }
  for (int i = 0; i < n; ++i) {
    const Rect& r = pieces[i];
    const SDL_FPoint corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    const float u0 = uv[0].x + (r.x0 - x0) * du, u1 = uv[0].x + (r.x1 - x0) * du;
    const float v0 = uv[0].y + (r.y0 - y0) * dv, v1 = uv[0].y + (r.y1 - y0) * dv;
    const SDL_FPoint in[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Quad(batch_, texture, corners, in, colour, opaque);
  }
}

void SdlRenderer::CollectCovers(const World& world, const Camera& camera) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind != ItemKind::Sprite) continue;
    const auto& s = static_cast<const SpriteRenderer&>(*items_[i].component);
    const GameObject& o = s.gameObject();
    // Upright and untinted, showing its picture once: drawn as one quad on its own mapping.
    if (o.rotation() != 0 || ToSdl(s.color).a != 255 || s.textureOffset.x != 0 || s.textureOffset.y != 0) continue;
    const Vec2 size = s.worldSize(), p = o.position().xy();
    const Vec2 a = camera.DrawnScreenPoint({p.x - size.x / 2, p.y + size.y / 2, 0});
    const Vec2 b = camera.DrawnScreenPoint({p.x + size.x / 2, p.y - size.y / 2, 0});
    const SDL_FPoint at[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    AddCovers(SpriteTexture(s.sprite), at, i, nullptr);
  }
  for (const auto& o : world.objects())
    if (!o->parent() && !o->isTemplate()) CollectUiCovers(world, *o, 1, std::nullopt);
}

// Walks the UI as DrawUi draws it, with the same fading and masks.
void SdlRenderer::CollectUiCovers(const World& world, const GameObject& object, float alpha,
                                  const std::optional<SDL_Rect>& clip) {
  if (!object.activeSelf() || object.isTemplate()) return;
  alpha = UiSystem::DrawnAlpha(object, alpha);
  if (alpha <= 0) return;
  for (const auto& c : object.components()) {
    const auto* image = ComponentCast<UiImage>(c.get());
    if (!image || !image->enabled || image->radialFill || ToSdl(image->color, alpha).a != 255) continue;
    float x, y, w, h;
    if (!UiSystem::ScreenRect(world, object, image->size, x, y, w, h)) continue;
    const SDL_FPoint at[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    AddCovers(SpriteTexture(image->shownSprite()), at, items_.size(), clip ? &*clip : nullptr);
  }
  std::optional<SDL_Rect> inner = clip;
  if (const auto* mask = object.GetComponent<UiRectMask>(); mask && mask->enabled) {
    float x, y, w, h;
    if (!UiSystem::ScreenRect(world, object, mask->size, x, y, w, h)) return;
    SDL_Rect rect{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), static_cast<int>(std::lround(w)),
                  static_cast<int>(std::lround(h))};
    if (clip && !SDL_IntersectRect(&rect, &*clip, &rect)) return;
    if (rect.w <= 0 || rect.h <= 0) return;
    inner = rect;
  }
  for (const GameObject* child : object.children()) CollectUiCovers(world, *child, alpha, inner);
}

void SdlRenderer::AddCovers(SDL_Texture* texture, const SDL_FPoint (&at)[4], std::size_t before, const SDL_Rect* clip) {
  // Only pixels whose centres lie inside: the rectangle shrunk to whole pixels.
  constexpr float kMinSide = 16;  // smaller covers save less than they cost to cut around
  const auto add = [&](const SDL_FPoint(&corners)[4], const SDL_FPoint(&)[4]) {
    float x0 = std::ceil(std::min(corners[0].x, corners[1].x)), x1 = std::floor(std::max(corners[0].x, corners[1].x));
    float y0 = std::ceil(std::min(corners[0].y, corners[3].y)), y1 = std::floor(std::max(corners[0].y, corners[3].y));
    if (clip) {
      x0 = std::max(x0, static_cast<float>(clip->x));
      y0 = std::max(y0, static_cast<float>(clip->y));
      x1 = std::min(x1, static_cast<float>(clip->x + clip->w));
      y1 = std::min(y1, static_cast<float>(clip->y + clip->h));
    }
    if (x1 - x0 >= kMinSide && y1 - y0 >= kMinSide) covers_.push_back({x0, y0, x1, y1, before});
  };
  if (!texture) return add(at, kWholeUv);
  // The solid rectangle of an untinted picture is drawn opaque (DrawPicture).
  SDL_FPoint solidAt[4], solidUv[4];
  if (const TextureCoverage* cover = Coverage(texture); cover && SolidPart(*cover, at, kWholeUv, solidAt, solidUv))
    add(solidAt, solidUv);
}

void SdlRenderer::NoteGround(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height, int pitch) {
  std::optional<GroundSplit> split = GroundSplit::Of(rgba, width, height, pitch);
  if (!split) return;
  TexturePtr pattern(
      SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height));
  if (!pattern || SDL_UpdateTexture(pattern.get(), nullptr, split->pattern().data(), width * 4) != 0) return;
  SDL_SetTextureBlendMode(pattern.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(pattern.get(), SDL_ScaleModeLinear);
  NoteCoverage(pattern.get(), split->pattern().data(), width, height, width * 4);
  grounds_.insert_or_assign(texture, Grounded{split->ground(), std::move(pattern)});
}

void SdlRenderer::NoteCoverage(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height, int pitch) {
  if (!accelerated_) return;
  if (TextureCoverage cover = TextureCoverage::Of(rgba, width, height, pitch); cover.cuts() || cover.solid())
    coverage_.insert_or_assign(texture, std::move(cover));
}

}  // namespace sc
