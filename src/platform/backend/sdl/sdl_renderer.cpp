#include "platform/backend/sdl/sdl_renderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/backend/sdl/sdl_draw.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/core/log.h"
#include "platform/core/portable_math.h"
#include "platform/core/text_escape.h"
#include "platform/core/world.h"
#include "platform/io/atomic_file.h"
#include "platform/io/file_checks.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_cover.h"

namespace sc {

namespace {

constexpr std::uint64_t kTextKeepFrames = 60;  // a string not drawn for this long is dropped
constexpr std::size_t kTextCacheSoftLimit = 512;
// Texts and pictures of hidden UI made ahead per frame: a text costs up to a millisecond on
// a software GL, so a panel's worth spread over frames keeps every frame near its median.
constexpr int kWarmPerFrame = 1;
constexpr int kMaxFontPixels = 512;
constexpr float kPi = 3.14159265358979f;

using sdl_draw::Byte;
using sdl_draw::kWholeUv;
using sdl_draw::Quad;
using sdl_draw::ToSdl;

void ScreenRectQuad(QuadBatch& r, SDL_Texture* texture, float x, float y, float w, float h, SDL_Color c) {
  const SDL_FPoint at[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  Quad(r, texture, at, kWholeUv, c);
}

// The part of a rectangle swept clockwise from 12 o'clock through `amount` of a full turn,
// as a fan of triangles from the centre to the rectangle's edge.
void RadialQuad(QuadBatch& r, SDL_Texture* texture, float x, float y, float w, float h, float amount, SDL_Color c) {
  if (amount <= 0) return;
  if (amount >= 1) return ScreenRectQuad(r, texture, x, y, w, h, c);
  const float hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh;
  const float end = amount * 2 * kPi;
  const float corner = portable::Atan2(hw, hh);  // angle of the top-right corner
  // At most the centre, the top, four corners and the sweep's end.
  SDL_Vertex v[7];
  int n = 0;
  auto add = [&](float px, float py) {
    v[n++] = {{px, py}, c, {w != 0 ? (px - x) / w : 0, h != 0 ? (py - y) / h : 0}};
  };
  add(cx, cy);
  add(cx, y);
  const float corners[4] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner};
  const SDL_FPoint cornerAt[4] = {{x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
  for (int i = 0; i < 4; ++i)
    if (corners[i] < end) add(cornerAt[i].x, cornerAt[i].y);
  const float dx = portable::Sin(end), dy = -portable::Cos(end);
  const float tx = std::abs(dx) > 1e-6f ? hw / std::abs(dx) : INFINITY;
  const float ty = std::abs(dy) > 1e-6f ? hh / std::abs(dy) : INFINITY;
  const float t = std::min(tx, ty);
  add(cx + dx * t, cy + dy * t);
  int indices[3 * 5];
  int ni = 0;
  for (int i = 1; i + 1 < n; ++i) {
    indices[ni++] = 0;
    indices[ni++] = i;
    indices[ni++] = i + 1;
  }
  r.Add(texture, std::span<const SDL_Vertex>(v, static_cast<std::size_t>(n)),
        std::span<const int>(indices, static_cast<std::size_t>(ni)));
}

// One span of a wrapped texture coordinate: the local part [l0, l1] of the quad shows the
// texture part [t0, t1].
struct Span {
  float l0, l1, t0, t1;
};
constexpr int kMaxSpans = 64;  // per axis; a tiling beyond this is drawn stretched

// Cuts the texture coordinate offset + scale x l, for l over [0, 1], where it crosses a
// whole number, so each span maps into one copy of the texture.
int WrapSpans(float offset, float scale, Span (&out)[kMaxSpans]) {
  if (!(scale > 0) || !std::isfinite(offset) || scale > kMaxSpans - 1) {
    out[0] = {0, 1, 0, 1};
    return 1;
  }
  int n = 0;
  float l = 0;
  float t = offset - std::floor(offset);
  while (l < 1 && n < kMaxSpans) {
    const float room = (1 - t) / scale;  // quad length until the texture's end
    const float l1 = std::min(1.0f, l + room);
    const float t1 = l1 >= 1 ? t + (1 - l) * scale : 1;
    if (l1 > l) out[n++] = {l, l1, t, std::min(t1, 1.0f)};
    l = l1;
    t = 0;
  }
  return n;
}

}  // namespace

std::array<std::uint8_t, 4> RgbaImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

SdlRenderer::TtfSession::TtfSession() { ok = TTF_Init() == 0; }
SdlRenderer::TtfSession::~TtfSession() {
  if (ok) TTF_Quit();
}

std::size_t SdlRenderer::TextKeyHash::operator()(const TextKey& k) const {
  std::size_t h = std::hash<std::string>{}(k.text);
  h ^= (static_cast<std::size_t>(k.pixels) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
  h ^= (static_cast<std::size_t>(k.rgb) * 0xC2B2AE3D27D4EB4Full) + (h << 6) + (h >> 2);
  h ^= static_cast<std::size_t>(k.align) + (h << 6) + (h >> 2);
  h ^= (static_cast<std::size_t>(k.outline) << 24 ^ k.outlineRgb) + (h << 6) + (h >> 2);
  return h;
}

SdlRenderer::SdlRenderer(SdlWindow& window, Assets& assets, bool vsync) : assets_(assets) {
  const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_.reset(
      SDL_CreateRenderer(window.handle(), -1, SDL_RENDERER_ACCELERATED | sync | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window.handle(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) throw std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
  Init();
}

SdlRenderer::SdlRenderer(int width, int height, Assets& assets) : assets_(assets), offscreen_(true) {
  // A software renderer on a plain surface: no video system, so no display is needed.
  surface_.reset(
      SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface_) throw std::runtime_error(std::string("cannot make the offscreen picture: ") + SDL_GetError());
  renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!renderer_) throw std::runtime_error(std::string("cannot make the offscreen renderer: ") + SDL_GetError());
  Init();
}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::SetFramesReadable(bool readable) { framesReadable_ = readable; }

bool SdlRenderer::vsync() const {
  SDL_RendererInfo info;
  return !offscreen_ && SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
         (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

void SdlRenderer::Init() {
  if (!ttf_.ok) throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
  fontPath_ = assets_.FontPath();  // a missing font stops the start like any missing asset
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
  batch_.SetRenderer(renderer_.get());
  // Only a GL renderer cuts pictures up and clips the world off hidden rows: the software
  // one draws an upright quad as one scaled copy, and pieces or clipped copies of it would
  // each be scaled on their own.
  SDL_RendererInfo info;
  accelerated_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
}

void SdlRenderer::PrepareTarget(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (!target_ || width != targetWidth_ || height != targetHeight_) {
    target_.reset(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!target_) {
      log::Warning(std::string("drawing straight into the window: ") + SDL_GetError());
      targetWidth_ = targetHeight_ = 0;
    } else {
      SDL_SetTextureBlendMode(target_.get(), SDL_BLENDMODE_NONE);
      targetWidth_ = width;
      targetHeight_ = height;
    }
  }
  SDL_SetRenderTarget(renderer_.get(), target_.get());
}

void SdlRenderer::Draw(const World& world) {
  ++frame_;
  if (!offscreen_) {
    if (framesReadable_) {
      PrepareTarget(world.screenWidth(), world.screenHeight());
    } else if (target_) {
      // Straight into the back buffer: the full-window copy of the target is most of a
      // software renderer's frame.
      SDL_SetRenderTarget(renderer_.get(), nullptr);
      target_.reset();
      targetWidth_ = targetHeight_ = 0;
    }
  }
  SDL_Renderer* r = renderer_.get();

  const Camera* camera = world.mainCamera();
  const Color bg = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
  if (SDL_GetRendererOutputSize(r, &frameWidth_, &frameHeight_) != 0) frameWidth_ = frameHeight_ = 0;
  batch_.ResetBlendedArea();
  clip_.reset();
  SetClip(nullptr);

  // The world's drawables are found before the clear, whose colour may take in the first.
  const bool drawsWorld = camera && camera->UnitsPerPixel() > 0;
  // Rows that opaque UI paints over later need none of the world.
  const std::optional<PixelRect> shown =
      drawsWorld && Saving() ? WorldShownRect(world, world.screenWidth(), world.screenHeight()) : std::nullopt;
  items_.clear();
  if (drawsWorld && (!shown || shown->h > 0)) CollectWorldItems(world, WorldView::Of(*camera));
  drawnWorldItems_ = items_.size();
  covers_.clear();
  if (drawsWorld && Saving()) CollectCovers(world, *camera);
  std::array<std::uint8_t, 3> clear{Byte(bg.r), Byte(bg.g), Byte(bg.b)};
  groundFolded_ = false;
  if (drawsWorld && Saving())
    if (const std::array<std::uint8_t, 4>* ground = GroundUnderAll(*camera)) {
      clear = GroundSplit::Over(*ground, clear);
      groundFolded_ = true;
    }
  UiSystem::DrawOrder(world, uiOrder_);  // open modal panels last, over everything else
  worldKeep_ = 255;
  foldedDim_ = Saving() ? DimOverAll(world, worldKeep_) : nullptr;
  if (!foldedDim_) worldKeep_ = 255;
  const SDL_Color shownClear = Dimmed({clear[0], clear[1], clear[2], 255});
  SDL_SetRenderDrawColor(r, shownClear.r, shownClear.g, shownClear.b, 255);
  SDL_RenderClear(r);

  const std::size_t callsBefore = batch_.calls();
  if (drawsWorld) {
    if (!shown) {
      DrawWorldItems(*camera, WorldView::Of(*camera));
    } else if (shown->h > 0) {
      const SDL_Rect clip{shown->x, shown->y, shown->w, shown->h};
      SetClip(&clip);
      DrawWorldItems(*camera, WorldView::Of(*camera));
      SetClip(nullptr);
    }
    ShadeBands(world, *camera);
  }
  for (const UiSystem::DrawRoot& root : uiOrder_) DrawUi(world, *root.object, root.alpha);
  if (world.focus().ringShown()) DrawFocusRing(world, *world.focus().focused());
  if (showProfile) DrawProfile(world);
  batch_.Flush();
  geometryCalls_ = batch_.calls() - callsBefore;
  WarmHiddenUi(world);

  // Strings not drawn for a while go; a crowded cache keeps only what this frame drew.
  const bool crowded = texts_.size() > kTextCacheSoftLimit;
  std::erase_if(texts_, [&](const auto& entry) {
    return crowded ? entry.second.lastUsed != frame_ : entry.second.lastUsed + kTextKeepFrames < frame_;
  });
}

// Only what reaches into the view is drawn (and its text rendered): a field keeps many
// objects far off screen, and each would otherwise cost a draw call every frame.
SdlRenderer::WorldView SdlRenderer::WorldView::Of(const Camera& camera) {
  const Vec3 eye = camera.gameObject().position();
  // The view is the whole window, the bands beside the play area included.
  const Vec2 view = camera.ViewSize();
  return {eye.xy() + camera.drawOffset, 0.5f * view.x, 0.5f * view.y};
}

bool SdlRenderer::WorldView::Reaches(Vec2 centre, float radius) const {
  return std::fabs(centre.x - eye.x) <= halfW + radius && std::fabs(centre.y - eye.y) <= halfH + radius;
}

void SdlRenderer::CollectWorldItems(const World& world, const WorldView& view) {
  // The list keeps its capacity from frame to frame: drawing allocates nothing once warm.
  std::vector<WorldItem>& items = items_;
  items.clear();
  const auto add = [&items](int order, const Component* c, ItemKind kind) {
    items.push_back({order, static_cast<std::uint32_t>(items.size()), c, kind});
  };
  for (const auto& o : world.objects()) {
    if (o->isTemplate() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      if (auto* s = ComponentCast<SpriteRenderer>(c.get()); s && s->enabled) {
        if (ToSdl(s->color).a == 0) continue;  // blends to nothing: each segment's own look is such a sprite
        const Vec2 size = s->worldSize();
        if (view.Reaches(o->position().xy(), 0.5f * portable::Hypot(size.x, size.y)))
          add(s->sortingOrder, s, ItemKind::Sprite);
      } else if (auto* t = ComponentCast<TextMesh>(c.get()); t && t->enabled && !t->text.empty()) {
        // A line is characterSize high and no glyph is wider than that.
        const float reach = t->characterSize * static_cast<float>(t->text.size() + 1);
        if (view.Reaches(o->position().xy(), reach)) add(t->sortingOrder, t, ItemKind::Text);
      } else if (auto* p = ComponentCast<ParticleBurst>(c.get()); p && p->alive() > 0) {
        add(p->sortingOrder, p, ItemKind::Particles);  // its particles are culled one by one
      } else if (auto* q = ComponentCast<QuadRenderer>(c.get()); q && q->enabled && q->sharedMaterial) {
        const Vec3 scale = o->lossyScale();
        if (view.Reaches(o->position().xy(), 0.5f * portable::Hypot(scale.x, scale.y)))
          add(q->sortingOrder, q, ItemKind::Quad);
      } else if (auto* l = ComponentCast<Light>(c.get()); l && l->glows()) {
        add(l->sortingOrder, l, ItemKind::Light);
      }
    }
  }
  drawnWorldItems_ = items.size();
  // Sorting order, then creation order: the sequence makes every key distinct, so the
  // in-place sort gives the stable order without a stable sort's buffer.
  std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
}

void SdlRenderer::DrawWorldItems(const Camera& camera, const WorldView& view) {
  const float upp = camera.UnitsPerPixel();
  for (const WorldItem& item : items_) {
    currentItem_ = static_cast<std::size_t>(&item - items_.data());
    // The first item's ground is in the clear: only its pattern is left to draw.
    const auto shown = [&](SDL_Texture* texture) {
      return groundFolded_ && &item == &items_.front() ? grounds_.at(texture).pattern.get() : texture;
    };
    const GameObject& o = item.component->gameObject();
    const Vec3 p = o.position();
    switch (item.kind) {
      case ItemKind::Sprite: {
        const auto& s = static_cast<const SpriteRenderer&>(*item.component);
        const Vec2 size = s.worldSize();
        WorldQuad(camera, shown(SpriteTexture(s.sprite)), p.xy(), size.x, size.y, o.rotation(), ToSdl(s.color),
                  s.textureOffset);
        break;
      }
      case ItemKind::Text:
        DrawTextMesh(camera, static_cast<const TextMesh&>(*item.component), upp);
        break;
      case ItemKind::Quad: {
        const Material& m = *static_cast<const QuadRenderer&>(*item.component).sharedMaterial;
        const Vec3 scale = o.lossyScale();
        WorldQuad(camera, shown(SpriteTexture(m.mainTexture())), p.xy(), scale.x, scale.y, o.rotation(), ToSdl(m.color),
                  m.mainTextureOffset(), m.mainTextureScale());
        break;
      }
      case ItemKind::Particles: {
        const auto& b = static_cast<const ParticleBurst&>(*item.component);
        SDL_Texture* texture = SpriteTexture(b.sprite);
        for (int i = 0; i < b.alive(); ++i) {
          const auto& particle = b.particles()[i];
          if (!view.Reaches(particle.position, b.size)) continue;
          const float fade = b.lifetime > 0 ? 1 - std::clamp(particle.age / b.lifetime, 0.0f, 1.0f) : 1;
          WorldQuad(camera, texture, particle.position, b.size, b.size, 0, ToSdl(b.color, fade), {});
        }
        break;
      }
      case ItemKind::Light: {
        // Added over what is below: the light's colour times its strength times the falloff.
        const auto& l = static_cast<const Light&>(*item.component);
        if (SDL_Texture* glow = GlowTexture()) {
          const SDL_Color c{Byte(l.color.r), Byte(l.color.g), Byte(l.color.b), Byte(l.strength())};
          WorldQuad(camera, glow, p.xy(), 2 * l.range, 2 * l.range, 0, c, {});
        }
        break;
      }
    }
  }
}

// `upp`: the camera's world units per pixel.
void SdlRenderer::DrawTextMesh(const Camera& camera, const TextMesh& t, float upp) {
  const GameObject& o = t.gameObject();
  const Vec3 p = o.position();
  const float linePixels = t.characterSize / upp;
  const int points = static_cast<int>(std::lround(linePixels / LineRatio()));
  if (points < 1) return;
  const Color opaque{t.color.r, t.color.g, t.color.b, 1};
  const int outline = t.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(t.outlineWidth / upp))) : 0;
  const TextEntry* e = Text(t.text, points, opaque, 1, outline, t.outlineColor);
  if (!e || !e->texture) return;
  if (t.backing) {
    // The backing hugs the digits' line: the font's line is taller than its glyphs.
    const float w = e->width * upp + 2 * t.backingPadding.x;
    const float h = t.characterSize * 0.75f + 2 * t.backingPadding.y;
    WorldQuad(camera, SpriteTexture(t.backing), p.xy(), w, h, o.rotation(), ToSdl(t.backingColor), {});
  }
  WorldQuad(camera, e->texture.get(), p.xy(), e->width * upp, e->height * upp, o.rotation(),
            SDL_Color{255, 255, 255, Byte(t.color.a)}, {});
}

// A w x h world rectangle centred on `centre`, turned by `degrees`, showing the texture
// shifted by `offset` (wrapping) and repeated `tiling` times.
void SdlRenderer::WorldQuad(const Camera& camera, SDL_Texture* texture, Vec2 centre, float w, float h, float degrees,
                            SDL_Color colour, Vec2 offset, Vec2 tiling) {
  colour = Dimmed(colour);
  const float rad = degrees * kPi / 180;
  const float cs = portable::Cos(rad), sn = portable::Sin(rad);
  auto at = [&](float u, float v) {  // u right, v up, 0..1 over the quad
    const float lx = (u - 0.5f) * w, ly = (v - 0.5f) * h;
    const Vec2 s = camera.DrawnScreenPoint({centre.x + lx * cs - ly * sn, centre.y + lx * sn + ly * cs, 0});
    return SDL_FPoint{s.x, s.y};
  };
  Span us[kMaxSpans], vs[kMaxSpans];
  const int nu = texture ? WrapSpans(offset.x, tiling.x, us) : WrapSpans(0, 1, us);
  const int nv = texture ? WrapSpans(offset.y, tiling.y, vs) : WrapSpans(0, 1, vs);
  // Spans that end on a texture edge sample half a texel inside it, so a wrapped seam
  // never reads past the picture.
  int tw = 0, th = 0;
  if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  const auto inset = [](Span& s, int texels) {
    if (texels <= 0) return;
    const float half = 0.5f / static_cast<float>(texels);
    s.t0 = std::clamp(s.t0, half, 1 - half);
    s.t1 = std::clamp(s.t1, half, 1 - half);
  };
  if (nu > 1 || tiling.x != 1)
    for (int i = 0; i < nu; ++i) inset(us[i], tw);
  if (nv > 1 || tiling.y != 1)
    for (int j = 0; j < nv; ++j) inset(vs[j], th);
  const bool split = nu > 1 || nv > 1;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const Span& a = us[i];
      const Span& b = vs[j];
      SDL_FPoint corners[4] = {at(a.l0, b.l1), at(a.l1, b.l1), at(a.l1, b.l0), at(a.l0, b.l0)};
      // Pieces of an upright quad meet on whole pixels: the software renderer draws each
      // as a rectangle and would leave a gap between two that meet inside a pixel.
      if (split && degrees == 0)
        for (SDL_FPoint& c : corners) c = {std::round(c.x), std::round(c.y)};
      const SDL_FPoint uv[4] = {{a.t0, 1 - b.t1}, {a.t1, 1 - b.t1}, {a.t1, 1 - b.t0}, {a.t0, 1 - b.t0}};
      DrawPicture(texture, corners, uv, colour, degrees == 0);
    }
}

// The bands beside the play area hold only the backdrop: a shade over them marks where
// the field ends. Bands above and below (a narrower screen) show more of the field itself
// and stay clear.
void SdlRenderer::ShadeBands(const World& world, const Camera& camera) {
  const PlayArea area = world.playArea();
  const SDL_Color c = Dimmed(ToSdl(camera.bandShade));
  if (c.a == 0 || area.width <= 0 || area.width >= world.screenWidth()) return;
  batch_.Flush();  // the bands go over the field's quads still waiting in the batch
  SDL_Renderer* r = renderer_.get();
  const float h = static_cast<float>(world.screenHeight());
  const float right = static_cast<float>(area.x + area.width);
  const SDL_FRect bands[2] = {{0, 0, static_cast<float>(area.x), h},
                              {right, 0, static_cast<float>(world.screenWidth()) - right, h}};
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectsF(r, bands, 2);
  for (const SDL_FRect& band : bands) batch_.NoteBlendedRect(band);
}

void SdlRenderer::SetClip(const SDL_Rect* rect) {
  batch_.Flush();
  SDL_RenderSetClipRect(renderer_.get(), rect);
  SDL_Rect bounds{0, 0, frameWidth_, frameHeight_};
  if (rect && !SDL_IntersectRect(rect, &bounds, &bounds)) bounds = {0, 0, 0, 0};
  batch_.SetBounds(bounds);
}

double SdlRenderer::overdraw() const {
  const double area = static_cast<double>(frameWidth_) * frameHeight_;
  return area > 0 ? batch_.blendedArea() / area : 0;
}

void SdlRenderer::DrawUi(const World& world, const GameObject& object, float alpha) {
  if (!object.activeSelf() || object.isTemplate()) return;
  // A control that cannot be pressed now shows faded, with its icon and label.
  alpha = UiSystem::DrawnAlpha(object, alpha);
  if (alpha <= 0) return;  // nothing below shows
  SDL_Renderer* r = renderer_.get();
  for (const auto& c : object.components()) {
    float x, y, w, h;
    if (auto* image = ComponentCast<UiImage>(c.get()); image && image->enabled) {
      if (image == foldedDim_) continue;  // drawn into the world's colours
      if (!UiSystem::ScreenRect(world, object, image->size, x, y, w, h)) continue;
      SDL_Texture* texture = SpriteTexture(image->shownSprite());
      const SDL_Color colour = ToSdl(image->color, alpha);
      if (image->radialFill) {
        RadialQuad(batch_, texture, x, y, w, h, image->fillAmount, colour);
      } else {
        const SDL_FPoint at[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        DrawPicture(texture, at, kWholeUv, colour, false);
      }
    } else if (auto* raw = ComponentCast<UiRawImage>(c.get()); raw && raw->enabled) {
      if (!UiSystem::ScreenRect(world, object, raw->size, x, y, w, h)) continue;
      SDL_Texture* texture = nullptr;
      const int id = raw->texture ? VideoTextureId(raw->texture) : raw->textureId;
      if (id >= 0 && id < static_cast<int>(external_.size())) texture = external_[id].get();
      ScreenRectQuad(batch_, texture, x, y, w, h, ToSdl(raw->color, alpha));
    } else if (auto* text = ComponentCast<UiText>(c.get()); text && text->enabled && !text->text.empty()) {
      if (!UiSystem::ScreenRect(world, object, text->size, x, y, w, h)) continue;
      const int points = UiTextPoints(world, *text);
      if (points < 1) continue;
      const int align = static_cast<int>(text->align);
      const Color opaque{text->color.r, text->color.g, text->color.b, 1};
      const TextEntry* e = Text(text->text, points, opaque, align);
      if (!e || !e->texture) continue;
      float left = x + (w - e->width) / 2;
      if (text->align == TextAlign::Left) left = x;
      if (text->align == TextAlign::Right) left = x + w - e->width;
      const SDL_FRect at{std::round(left), std::round(y + (h - e->height) / 2), static_cast<float>(e->width),
                         static_cast<float>(e->height)};
      batch_.Flush();
      SDL_SetTextureAlphaMod(e->texture.get(), Byte(text->color.a * alpha));
      SDL_RenderCopyF(r, e->texture.get(), nullptr, &at);
      batch_.NoteBlendedRect(at);
    }
  }
  // A mask clips everything below it to its rectangle (inside any mask above it).
  const auto* mask = object.GetComponent<UiRectMask>();
  const std::optional<SDL_Rect> outer = clip_;
  if (mask && mask->enabled) {
    float x, y, w, h;
    if (!UiSystem::ScreenRect(world, object, mask->size, x, y, w, h)) return;
    SDL_Rect rect{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), static_cast<int>(std::lround(w)),
                  static_cast<int>(std::lround(h))};
    if (outer && !SDL_IntersectRect(&rect, &*outer, &rect)) return;  // nothing below shows
    if (rect.w <= 0 || rect.h <= 0) return;
    clip_ = rect;
    SetClip(&rect);
  }
  for (const GameObject* child : object.children())
    if (!UiSystem::DrawnApart(*child)) DrawUi(world, *child, alpha);
  if (mask && mask->enabled) {
    clip_ = outer;
    SetClip(outer ? &*outer : nullptr);
  }
}

// A light ring with a dark edge just outside the focused control, readable on any colour;
// its width follows the UI's scale so it keeps its look at any size and pixel density.
void SdlRenderer::DrawFocusRing(const World& world, const UiButton& button) {
  float x, y, w, h;
  if (!UiSystem::ScreenRect(world, button.gameObject(), button.size, x, y, w, h)) return;
  batch_.Flush();
  SDL_Renderer* r = renderer_.get();
  const float unit = std::max(1.0f, UiSystem::Scale(world));
  const float thick = 4 * unit, gap = 3 * unit;
  const auto frame = [&](float inset, float width, SDL_Color c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    const float fx = x - inset, fy = y - inset, fw = w + 2 * inset, fh = h + 2 * inset;
    const SDL_FRect sides[4] = {
        {fx, fy, fw, width}, {fx, fy + fh - width, fw, width}, {fx, fy, width, fh}, {fx + fw - width, fy, width, fh}};
    SDL_RenderFillRectsF(r, sides, 4);
    for (const SDL_FRect& side : sides) batch_.NoteBlendedRect(side);
  };
  frame(gap + thick + unit, thick + 2 * unit, SDL_Color{20, 20, 30, 200});
  frame(gap + thick, thick, SDL_Color{255, 255, 255, 255});
}

void SdlRenderer::DrawProfile(const World& world) {
  const FrameProfile& p = world.profile();
  // One text per line, so a frame renders only the lines whose value changed (the cache
  // keeps the rest) instead of the whole block.
  const std::pair<const char*, double> values[] = {
      {"input", p.input},   {"starts", p.starts},   {"physics", p.physics}, {"contacts", p.contacts},
      {"update", p.update}, {"delayed", p.delayed}, {"flush", p.flush},     {"load", p.load},
      {"render", p.render}, {"total", p.total()}};
  std::array<const TextEntry*, std::size(values)> lines{};
  int width = 0, height = 0;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %6.0f us", values[i].first, values[i].second);
    lines[i] = Text(line, 13, Color{1, 1, 1, 1}, 0);
    if (!lines[i] || !lines[i]->texture) return;
    width = std::max(width, lines[i]->width);
    height += lines[i]->height;
  }
  batch_.Flush();
  SDL_Renderer* r = renderer_.get();
  const SDL_FRect back{4, 4, static_cast<float>(width + 8), static_cast<float>(height + 8)};
  SDL_SetRenderDrawColor(r, 0, 0, 0, 170);
  SDL_RenderFillRectF(r, &back);
  batch_.NoteBlendedRect(back);
  float y = 8;
  for (const TextEntry* e : lines) {
    const SDL_FRect at{8, y, static_cast<float>(e->width), static_cast<float>(e->height)};
    SDL_SetTextureAlphaMod(e->texture.get(), 255);
    SDL_RenderCopyF(r, e->texture.get(), nullptr, &at);
    batch_.NoteBlendedRect(at);
    y += static_cast<float>(e->height);
  }
}

SDL_Texture* SdlRenderer::SpriteTexture(const Sprite* sprite) {
  if (!sprite) return nullptr;
  auto it = sprites_.find(sprite);
  if (it != sprites_.end()) return it->second.get();
  TexturePtr texture;
  if (SurfacePtr loaded{IMG_Load(sprite->path.string().c_str())}) {
    texture.reset(SDL_CreateTextureFromSurface(renderer_.get(), loaded.get()));
    if (texture) {
      SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
      if (accelerated_)
        if (SurfacePtr rgba{SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0)}) {
          const auto* texels = static_cast<const std::uint8_t*>(rgba->pixels);
          NoteCoverage(texture.get(), texels, rgba->w, rgba->h, rgba->pitch);
          NoteGround(texture.get(), texels, rgba->w, rgba->h, rgba->pitch);
        }
    }
  }
  // A picture that cannot be loaded is reported once and drawn as a plain rectangle.
  if (!texture) log::Error("cannot load sprite " + EscapePath(sprite->path) + ": " + SDL_GetError());
  return sprites_.emplace(sprite, std::move(texture)).first->second.get();
}

SDL_Texture* SdlRenderer::GlowTexture() {
  if (glow_ || glowFailed_) return glow_.get();
  // White, with an alpha that falls from 1 in the middle to 0 at the rim as (1 - d^2)^2:
  // a soft glow without a visible edge.
  constexpr int kSize = 128;
  std::vector<std::uint8_t> pixels(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      const float fall = std::max(0.0f, 1 - (dx * dx + dy * dy));
      std::uint8_t* p = pixels.data() + (y * kSize + x) * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = Byte(fall * fall);
    }
  glow_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSize, kSize));
  if (!glow_ || SDL_UpdateTexture(glow_.get(), nullptr, pixels.data(), kSize * 4) != 0) {
    log::Error(std::string("cannot make the light's glow: ") + SDL_GetError());
    glow_.reset();
    glowFailed_ = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(glow_.get(), SDL_BLENDMODE_ADD);
  SDL_SetTextureScaleMode(glow_.get(), SDL_ScaleModeLinear);
  NoteCoverage(glow_.get(), pixels.data(), kSize, kSize, kSize * 4);
  return glow_.get();
}

TTF_Font* SdlRenderer::Font(int points) {
  points = std::clamp(points, 1, kMaxFontPixels);
  if (auto it = fonts_.find(points); it != fonts_.end()) return it->second.get();
  if (fontFailed_) return nullptr;
  FontPtr font(TTF_OpenFont(fontPath_.string().c_str(), points));
  if (!font) {
    log::Error("cannot open font " + EscapePath(fontPath_) + ": " + TTF_GetError());
    fontFailed_ = true;
    return nullptr;
  }
  return fonts_.emplace(points, std::move(font)).first->second.get();
}

float SdlRenderer::LineRatio() {
  if (lineRatio_ <= 0) {
    constexpr int kProbe = 64;
    TTF_Font* font = Font(kProbe);
    lineRatio_ = font ? static_cast<float>(TTF_FontHeight(font)) / kProbe : 1.0f;
  }
  return lineRatio_;
}

void SdlRenderer::KeyText(const std::string& text, int points, Color color, int align, int outline,
                          Color outlineColor) {
  points = std::clamp(points, 1, kMaxFontPixels);
  outline = std::clamp(outline, 0, points);
  const SDL_Color c = ToSdl(color);
  const SDL_Color oc = ToSdl(outlineColor);
  // The look-up key is a member whose string keeps its memory: a long text found in the
  // cache costs no copy of it.
  TextKey& key = lookup_;
  key.text.assign(text);
  key.pixels = points;
  key.rgb = static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
  key.align = align;
  key.outline = outline;
  key.outlineRgb = outline > 0 ? static_cast<std::uint32_t>(oc.r << 16 | oc.g << 8 | oc.b) : 0u;
}

const SdlRenderer::TextEntry* SdlRenderer::CachedText() {
  auto it = texts_.find(lookup_);
  if (it == texts_.end()) return nullptr;
  it->second.lastUsed = frame_;
  return &it->second;
}

const SdlRenderer::TextEntry* SdlRenderer::Text(const std::string& text, int points, Color color, int align,
                                                int outline, Color outlineColor) {
  KeyText(text, points, color, align, outline, outlineColor);
  if (const TextEntry* cached = CachedText()) return cached;
  return RenderText();
}

const SdlRenderer::TextEntry* SdlRenderer::RenderText() {
  const TextKey& key = lookup_;
  const auto bytes = [](std::uint32_t rgb) {
    return SDL_Color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
  };
  const SDL_Color c = bytes(key.rgb);
  const SDL_Color oc = bytes(key.outlineRgb);
  const int outline = key.outline;
  const char* text = key.text.c_str();
  TextEntry entry;
  entry.lastUsed = frame_;
  if (TTF_Font* font = Font(key.pixels)) {
    TTF_SetFontWrappedAlign(font, key.align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : key.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_CENTER);
    ++textRenders_;
    SurfacePtr s{TTF_RenderUTF8_Blended_Wrapped(font, text, c, 0)};
    if (s && outline > 0) {
      // The same text rendered with a thick stroke in the outline colour, and the plain text
      // laid over it: the stroke grows each glyph by `outline` pixels on every side.
      TTF_SetFontOutline(font, outline);
      SurfacePtr ring{TTF_RenderUTF8_Blended_Wrapped(font, text, oc, 0)};
      TTF_SetFontOutline(font, 0);
      if (ring) {
        SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect at{outline, outline, s->w, s->h};
        SDL_BlitSurface(s.get(), nullptr, ring.get(), &at);
        s = std::move(ring);
      }
    }
    if (s) {
      entry.texture.reset(SDL_CreateTextureFromSurface(renderer_.get(), s.get()));
      entry.width = s->w;
      entry.height = s->h;
      if (entry.texture) SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
    }
  }
  return &texts_.emplace(key, std::move(entry)).first->second;
}

int SdlRenderer::UiTextPoints(const World& world, const UiText& text) {
  return static_cast<int>(std::lround(text.fontSize * UiSystem::Scale(world) * text.gameObject().lossyScale().y));
}

void SdlRenderer::WarmHiddenUi(const World& world) {
  int budget = kWarmPerFrame;
  const auto warm = [&](auto& self, const GameObject& o) -> void {
    if (o.isTemplate() || o.destroyPending()) return;
    if (const auto* image = o.GetComponent<UiImage>(); image && budget > 0)
      if (const Sprite* sprite = image->shownSprite(); sprite && !sprites_.contains(sprite)) {
        --budget;
        SpriteTexture(sprite);  // loaded from disk and uploaded: a picture's first show costs as much
      }
    if (const auto* text = o.GetComponent<UiText>(); text && !text->text.empty()) {
      const int points = UiTextPoints(world, *text);
      if (points >= 1) {
        const Color opaque{text->color.r, text->color.g, text->color.b, 1};
        KeyText(text->text, points, opaque, static_cast<int>(text->align));
        if (!CachedText() && budget > 0) {
          --budget;
          RenderText();
        }
      }
    }
    for (const GameObject* child : o.children()) self(self, *child);
  };
  for (const auto& o : world.objects())
    if (!o->parent() && o->uiPartsInTree() != 0) warm(warm, *o);
}

void SdlRenderer::Present() {
  if (offscreen_) return;
  SDL_Renderer* r = renderer_.get();
  if (target_) {
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, target_.get(), nullptr, nullptr);
  }
  SDL_RenderPresent(r);
}

std::optional<RgbaImage> SdlRenderer::ReadFrame() {
  SDL_Renderer* r = renderer_.get();
  RgbaImage image;
  if (offscreen_) {
    image.width = surface_->w;
    image.height = surface_->h;
  } else if (target_) {
    SDL_SetRenderTarget(r, target_.get());
    image.width = targetWidth_;
    image.height = targetHeight_;
  } else if (SDL_GetRendererOutputSize(r, &image.width, &image.height) != 0) {
    return std::nullopt;
  }
  if (image.width <= 0 || image.height <= 0) return std::nullopt;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0)
    return std::nullopt;
  return image;
}

namespace {

// An SDL_RWops that collects what is written into a string, so the PNG encoder's output is
// complete in memory before any file is touched.
struct PngBytes {
  std::string bytes;
  std::size_t at = 0;
};

PngBytes& BytesOf(SDL_RWops* rw) { return *static_cast<PngBytes*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL BytesSize(SDL_RWops* rw) { return static_cast<Sint64>(BytesOf(rw).bytes.size()); }

Sint64 SDLCALL BytesSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  PngBytes& b = BytesOf(rw);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(b.at)
                                              : static_cast<Sint64>(b.bytes.size());
  if (base + offset < 0) return SDL_SetError("seek before the start");
  b.at = static_cast<std::size_t>(base + offset);
  return static_cast<Sint64>(b.at);
}

std::size_t SDLCALL BytesRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }

std::size_t SDLCALL BytesWrite(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
  PngBytes& b = BytesOf(rw);
  const std::size_t n = size * count;
  if (b.at + n > b.bytes.size()) b.bytes.resize(b.at + n);
  std::copy_n(static_cast<const char*>(data), n, b.bytes.begin() + static_cast<std::ptrdiff_t>(b.at));
  b.at += n;
  return count;
}

int SDLCALL BytesClose(SDL_RWops*) { return 0; }

// The surface as PNG bytes; empty, with the reason in `error`, when encoding fails.
std::string EncodePng(SDL_Surface* surface, std::string& error) {
  PngBytes out;
  const std::unique_ptr<SDL_RWops, decltype(&SDL_FreeRW)> rw(SDL_AllocRW(), &SDL_FreeRW);
  if (!rw) {
    error = SDL_GetError();
    return {};
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = BytesSize;
  rw->seek = BytesSeek;
  rw->read = BytesRead;
  rw->write = BytesWrite;
  rw->close = BytesClose;
  rw->hidden.unknown.data1 = &out;
  if (IMG_SavePNG_RW(surface, rw.get(), 0) != 0 || out.bytes.empty()) {
    error = IMG_GetError();
    return {};
  }
  return std::move(out.bytes);
}

}  // namespace

std::string SdlRenderer::WriteScreenshot(const std::filesystem::path& file) {
  const std::string failed = "cannot save screenshot " + QuotePath(file) + ": ";
  // A link is followed so that its target is replaced and the link stays; a device, a FIFO
  // or a folder is never replaced.
  const std::filesystem::path target = FollowLinks(file);
  if (const std::string problem = ReplaceableFileProblem(target); !problem.empty())
    return failed + QuotePath(target) + " " + problem;
  const std::optional<RgbaImage> frame = ReadFrame();
  if (!frame) return failed + "the frame cannot be read (" + EscapeText(SDL_GetError()) + ")";
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(frame->pixels.data()), frame->width,
                                                        frame->height, 32, frame->width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface) return failed + EscapeText(SDL_GetError());
  std::string encodeError;
  const std::string png = EncodePng(surface.get(), encodeError);
  if (png.empty()) return failed + "cannot encode the PNG: " + EscapeText(encodeError);
  RemoveStaleTemps(target);  // of runs killed while saving here
  if (const std::string error = WriteFileAtomically(file, png); !error.empty())
    return "cannot write " + QuotePath(file) + ": " + error;
  return {};
}

int SdlRenderer::RegisterTexture(int width, int height) {
  if (width <= 0 || height <= 0) return -1;
  TexturePtr texture(
      SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height));
  if (!texture) {
    log::Error(std::string("cannot make a ") + std::to_string(width) + "x" + std::to_string(height) +
               " texture: " + SDL_GetError());
    return -1;
  }
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  for (std::size_t i = 0; i < external_.size(); ++i)
    if (!external_[i]) {
      external_[i] = std::move(texture);
      return static_cast<int>(i);
    }
  external_.push_back(std::move(texture));
  return static_cast<int>(external_.size() - 1);
}

bool SdlRenderer::UpdateTexture(int id, const std::uint8_t* rgba, int pitch) {
  if (id < 0 || id >= static_cast<int>(external_.size()) || !external_[id] || !rgba) return false;
  int w = 0, h = 0;
  SDL_QueryTexture(external_[id].get(), nullptr, nullptr, &w, &h);
  if (pitch < w * 4) return false;  // rows shorter than the picture would be read past their end
  batch_.Flush();                   // quads collected earlier show the picture they were given
  return SDL_UpdateTexture(external_[id].get(), nullptr, rgba, pitch) == 0;
}

void SdlRenderer::ReleaseTexture(int id) {
  batch_.Flush();  // it may still be waiting in the batch
  if (id >= 0 && id < static_cast<int>(external_.size())) external_[id].reset();
}

int SdlRenderer::VideoTextureId(const std::shared_ptr<const VideoTexture>& video) {
  // Textures of players that have gone are let go first.
  std::erase_if(videos_, [this](const Streamed& s) {
    if (!s.source.expired()) return false;
    ReleaseTexture(s.id);
    return true;
  });
  if (!video || video->serial == 0 || video->width <= 0 || video->height <= 0 ||
      video->pixels.size() < static_cast<std::size_t>(video->pitch()) * video->height)
    return -1;
  auto it = std::find_if(videos_.begin(), videos_.end(), [&](const Streamed& s) { return s.source.lock() == video; });
  if (it == videos_.end()) it = videos_.insert(videos_.end(), Streamed{video});
  if (it->id < 0 || it->width != video->width || it->height != video->height) {
    ReleaseTexture(it->id);
    it->id = RegisterTexture(video->width, video->height);
    it->width = video->width;
    it->height = video->height;
    it->serial = 0;
    if (it->id < 0) return -1;
  }
  if (it->serial != video->serial) {
    if (!UpdateTexture(it->id, video->pixels.data(), video->pitch())) return -1;
    it->serial = video->serial;
  }
  return it->id;
}

}  // namespace sc
