#pragma once
// Draws the world with SDL's 2D renderer: into the window, or offscreen into a software
// surface (headless screenshots and tests; needs no display).
//
// Per frame: clear with the main camera's background, the world-space drawables (sprites,
// text meshes, particle bursts, the glows of lights and textured quads, of active objects)
// sorted by sortingOrder then creation order through the main camera, then the UI in
// UiSystem::DrawOrder (hierarchy order, open modal panels last) at the rectangles the hit
// test uses (UiSystem::ScreenRect), faded by the canvas groups above it (and faded on a
// control that is not interactable), clipped by the masks above it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/quad_batch.h"
#include "platform/backend/sdl/texture_coverage.h"
#include "platform/core/math.h"
#include "platform/render/renderer.h"
#include "platform/render/video_texture.h"
#include "platform/ui/ui.h"

namespace sc {

class Assets;
class Camera;
class Component;
class GameObject;
class SdlWindow;
class TextMesh;
class UiButton;
struct Sprite;

// A frame read back from the renderer: RGBA bytes, rows top to bottom, no padding.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::array<std::uint8_t, 4> At(int x, int y) const;
};

class SdlRenderer final : public Renderer {
 public:
  // Draws into the window, presenting in step with the display when `vsync` (if the
  // driver can); throws std::runtime_error when no renderer can be made for it.
  SdlRenderer(SdlWindow& window, Assets& assets, bool vsync = true);
  // Draws offscreen into a width x height picture.
  SdlRenderer(int width, int height, Assets& assets);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void Draw(const World& world) override;
  void Present() override;
  std::string WriteScreenshot(const std::filesystem::path& file) override;
  // Whether presenting waits for the display's refresh.
  bool vsync() const;
  // The last drawn frame; empty when it cannot be read.
  std::optional<RgbaImage> ReadFrame();
  // A window's frames are drawn into an off-screen target so they can still be read after
  // presenting (screenshots), at the cost of a full-window copy each frame; with false
  // they go straight into the back buffer, readable only before presenting. Default true.
  void SetFramesReadable(bool readable);
  // A GL renderer fills fewer pixels for the same frame (on by default): see Saving().
  // Off, every quad is drawn whole and blended, as the software renderer draws them: the
  // same picture, to compare with.
  void SetFillSaving(bool on) { fillSaving_ = on; }

  // Pictures fed from outside (video frames) for UiRawImage::textureId. RegisterTexture
  // returns the id, or -1 when the texture cannot be made; UpdateTexture copies a whole
  // picture of RGBA bytes with `pitch` bytes per row.
  int RegisterTexture(int width, int height);
  bool UpdateTexture(int id, const std::uint8_t* rgba, int pitch);
  void ReleaseTexture(int id);
  // The id of the one streaming texture that shows `video`, its newest picture uploaded;
  // -1 while it holds no picture. Pictures only go up when their serial changed.
  int VideoTextureId(const std::shared_ptr<const VideoTexture>& video);

  // The text cache: rendered strings kept while they are drawn, and how many strings
  // have been rendered since the start.
  std::size_t cachedTextCount() const { return texts_.size(); }
  std::size_t textRenderCount() const { return textRenders_; }
  // World-space drawables the last frame drew: only those that reach into the camera's view.
  std::size_t drawnWorldItems() const { return drawnWorldItems_; }
  // Geometry calls the last frame sent: consecutive quads of one texture share a call.
  std::size_t geometryCalls() const { return geometryCalls_; }
  // The last frame's blended fill: the screen area of everything drawn with blending,
  // clipped to where it could land (the clear is not counted), in pixels and in window
  // areas. Blending reads each pixel it writes, so this is what a frame's fill costs.
  double blendedArea() const { return batch_.blendedArea(); }
  double overdraw() const;

 private:
  struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };
  struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
  };
  using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
  using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
  using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
  using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

  struct TtfSession {
    TtfSession();
    ~TtfSession();
    TtfSession(const TtfSession&) = delete;
    TtfSession& operator=(const TtfSession&) = delete;
    bool ok = false;
  };

  struct TextKey {
    std::string text;
    int pixels;
    std::uint32_t rgb;
    int align;
    int outline;  // outline thickness in pixels, 0 for none
    std::uint32_t outlineRgb;
    bool operator==(const TextKey&) const = default;
  };
  struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const;
  };
  struct TextEntry {
    TexturePtr texture;  // null when the string cannot be rendered
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
  };

  // A world-space drawable of this frame, in the order it is drawn.
  // What a world item is, found once by the scan so drawing needs no second look-up.
  enum class ItemKind : std::uint8_t { Sprite, Text, Particles, Quad, Light };
  struct WorldItem {
    int order;               // sorting order
    std::uint32_t sequence;  // position in the scan: creation order among equal orders
    const Component* component;
    ItemKind kind;
  };
  // What the main camera sees of the world, around the point it looks at.
  struct WorldView {
    Vec2 eye;
    float halfW, halfH;
    static WorldView Of(const Camera& camera);
    // Whether something within `radius` of `centre` shows.
    bool Reaches(Vec2 centre, float radius) const;
  };

  // Whether this frame saves fill: only a GL renderer does, as the software one draws an
  // upright quad as one scaled copy and pieces of it would each be scaled on their own.
  // Saving draws a large, mostly clear picture as the parts that show, clips the world off
  // rows that opaque UI paints over, and folds the ground of a picture laid over the
  // whole frame first into the clear.
  bool Saving() const { return accelerated_ && fillSaving_; }
  // The ground of the first world item when it is a picture over a ground laid over the
  // whole frame, untinted and upright (the skin's background): the clear gives it.
  const std::array<std::uint8_t, 4>* GroundUnderAll(const Camera& camera);
  // A black dim laid over the whole frame before any other UI (the menu's, over the field):
  // returns it with the share of the world's light it lets through, 0..255, or null. Saving,
  // the world is drawn that much darker instead (blending is linear in both colours, so a
  // black layer over it is the same as its colours scaled), and the dim is not drawn.
  const UiImage* DimOverAll(const World& world, std::uint8_t& keep) const;
  // A world colour with the folded dim's darkening.
  SDL_Color Dimmed(SDL_Color c) const;
  void Init();
  void PrepareTarget(int width, int height);
  // The world's drawables in view, into items_ in the order they are drawn; then drawing them.
  void CollectWorldItems(const World& world, const WorldView& view);
  void DrawWorldItems(const Camera& camera, const WorldView& view);
  void DrawTextMesh(const Camera& camera, const TextMesh& text, float unitsPerPixel);
  void WorldQuad(const Camera& camera, SDL_Texture* texture, Vec2 centre, float w, float h, float degrees,
                 SDL_Color colour, Vec2 offset, Vec2 tiling = {1, 1});
  // A picture's quad (corners top-left, top-right, bottom-right, bottom-left, showing the
  // texture rectangle `uv`). Saving, a large mostly clear picture is drawn as the parts
  // that show, an untinted one's solid parts without blending, and in the `world` what
  // the covers above hide is left out.
  void DrawPicture(SDL_Texture* texture, const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4], SDL_Color colour,
                   bool world);
  void Piece(SDL_Texture* texture, const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4], SDL_Color colour, bool opaque,
             bool world);
  const TextureCoverage* Coverage(SDL_Texture* texture) const;
  // The part of a quad that shows the texture rectangle u0..u1, v0..v1, on its own mapping.
  static void SubQuad(const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4], float u0, float v0, float u1, float v1,
                      SDL_FPoint (&subAt)[4], SDL_FPoint (&subUv)[4]);
  // The part of a quad that shows its picture's solid rectangle; false when it has none
  // there or the quad is too small to be worth splitting.
  static bool SolidPart(const TextureCoverage& cover, const SDL_FPoint (&at)[4], const SDL_FPoint (&uv)[4],
                        SDL_FPoint (&solidAt)[4], SDL_FPoint (&solidUv)[4]);
  // The covers of this frame: rectangles that opaque pictures drawn later paint whole.
  void CollectCovers(const World& world, const Camera& camera);
  void CollectUiCovers(const World& world, const GameObject& object, float alpha, const std::optional<SDL_Rect>& clip);
  // A cover over the solid parts of a picture's quad (or all of it, for a plain colour)
  // that hides what items before `before` draw, clipped to `clip`.
  void AddCovers(SDL_Texture* texture, const SDL_FPoint (&at)[4], std::size_t before, const SDL_Rect* clip);
  void ShadeBands(const World& world, const Camera& camera);
  // Flushes the batch, then clips drawing (and the fill meter) to `rect`, or not at all.
  void SetClip(const SDL_Rect* rect);
  void DrawUi(const World& world, const GameObject& object, float alpha);
  void DrawFocusRing(const World& world, const UiButton& button);
  void DrawProfile(const World& world);
  SDL_Texture* SpriteTexture(const Sprite* sprite);
  SDL_Texture* GlowTexture();  // the lights' falloff, made on first use
  void NoteCoverage(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height, int pitch);
  void NoteGround(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height, int pitch);
  TTF_Font* Font(int pixels);
  float LineRatio();
  // A text's texture from the cache, rendered into it when missing; the key is lookup_,
  // which KeyText fills and CachedText finds (touched, so it is kept) or RenderText renders.
  const TextEntry* Text(const std::string& text, int pixels, Color color, int align, int outline = 0,
                        Color outlineColor = {});
  void KeyText(const std::string& text, int pixels, Color color, int align, int outline = 0, Color outlineColor = {});
  const TextEntry* CachedText();
  const TextEntry* RenderText();
  // A UI text's font size in pixels, as drawn.
  static int UiTextPoints(const World& world, const UiText& text);
  // The texts and pictures of UI that is built but not shown (a closed panel, a faded group)
  // are made ahead, one per frame, and the texts kept while they stay hidden: the frame that
  // opens a panel draws from textures already made instead of making all of them at once.
  void WarmHiddenUi(const World& world);

  Assets& assets_;
  TtfSession ttf_;
  SurfacePtr surface_;  // the offscreen picture
  RendererPtr renderer_;
  TexturePtr target_;  // the window's frame, kept so it can be read after presenting
  int targetWidth_ = 0, targetHeight_ = 0;
  bool offscreen_ = false;
  bool framesReadable_ = true;
  std::unordered_map<const Sprite*, TexturePtr> sprites_;
  // Large, mostly clear pictures by texture, drawn as the parts that show (GL only).
  std::unordered_map<const SDL_Texture*, TextureCoverage> coverage_;
  // Pictures over a uniform ground by texture: the ground and the pattern without it.
  struct Grounded {
    std::array<std::uint8_t, 4> ground;
    TexturePtr pattern;
  };
  std::unordered_map<const SDL_Texture*, Grounded> grounds_;
  bool groundFolded_ = false;           // this frame's clear gives the first world item's ground
  const UiImage* foldedDim_ = nullptr;  // this frame's dim drawn into the world's colours
  std::uint8_t worldKeep_ = 255;        // the share of the world's light it lets through
  bool fillSaving_ = true;
  bool accelerated_ = false;  // a GL renderer, not SDL's software one
  std::map<int, FontPtr> fonts_;
  std::filesystem::path fontPath_;
  bool fontFailed_ = false;
  float lineRatio_ = 0;  // line height / point size of the font
  std::unordered_map<TextKey, TextEntry, TextKeyHash> texts_;
  TextKey lookup_{};  // the key Text looks up with
  std::size_t textRenders_ = 0;
  std::vector<TexturePtr> external_;
  std::optional<SDL_Rect> clip_;  // while a masked UI subtree is drawn
  TexturePtr glow_;
  bool glowFailed_ = false;
  struct Streamed {
    std::weak_ptr<const VideoTexture> source;
    int id = -1, width = 0, height = 0;
    std::uint64_t serial = 0;
  };
  std::vector<Streamed> videos_;
  std::uint64_t frame_ = 0;
  std::size_t drawnWorldItems_ = 0;
  std::vector<WorldItem> items_;             // the frame's world drawables, kept for their capacity
  std::vector<UiSystem::DrawRoot> uiOrder_;  // the UI's drawing order, kept for its capacity
  QuadBatch batch_;
  std::size_t geometryCalls_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;  // the frame's target
  // Whole pixels that an opaque picture paints: what world items before `before` draw
  // there is never seen.
  struct Cover {
    float x0, y0, x1, y1;
    std::size_t before;
  };
  std::vector<Cover> covers_;
  std::size_t currentItem_ = 0;  // the world item being drawn
};

}  // namespace sc
