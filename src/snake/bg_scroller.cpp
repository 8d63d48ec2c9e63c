#include "snake/bg_scroller.h"

#include <cmath>
#include <string>

#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/render/camera.h"

namespace sc {

float BGScroller::OffsetAt(double time, float speed) {
  const double o = time * static_cast<double>(speed);
  if (!std::isfinite(o)) return 0;
  const float wrapped = static_cast<float>(o - std::floor(o));
  return wrapped < 1.0f ? wrapped : 0.0f;  // a value just below 1 may round up to it
}

void BGScroller::Awake() {
  FitToView();
  const Vec3 s = gameObject().localScale;
  log::Error(std::to_string(s.x) + " : " + std::to_string(s.y));
}

// The quad covers the whole window, the bands beside the play area included.
void BGScroller::FitToView() {
  const Camera* camera = world().mainCamera();
  const int sw = world().screenWidth(), sh = world().screenHeight();
  if (!camera || sh <= 0) return;
  const Vec2 view = camera->ViewSize();
  const float w = view.x, h = view.y;
  gameObject().localScale = {w, h, 1};
  fittedWidth_ = sw;
  fittedHeight_ = sh;
  if (tilesAcross <= 0) return;
  if (QuadRenderer* quad = renderer ? renderer.get() : gameObject().GetComponent<QuadRenderer>()) {
    const Sprite* texture = quad->sharedMaterial ? quad->sharedMaterial->mainTexture() : nullptr;
    const float aspect = texture && texture->height > 0 ? static_cast<float>(texture->width) / texture->height : 1;
    // tilesAcross copies span the play area; the bands beside it continue the pattern at
    // the same size.
    const PlayArea& area = world().playArea();
    const float field = area.height > 0 ? 2 * camera->orthographicSize * static_cast<float>(area.width) /
                                              static_cast<float>(area.height)
                                        : w;
    const float across = field > 0 ? tilesAcross * (w / field) : tilesAcross;
    const float up = w > 0 ? across * h / w * aspect : 1;
    quad->material().SetTextureScale(Material::kMainTexture, {across, up});
  }
}

void BGScroller::Start() {
  renderer = gameObject().GetComponent<QuadRenderer>();
  ShowTexture(Get(world().prefs(), keys::SnakeId));
  FitToView();  // the tiling follows the texture now shown
}

void BGScroller::ShowTexture(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= gameBG.size() || !renderer) return;
  renderer->material().SetTexture(Material::kMainTexture, gameBG[static_cast<std::size_t>(id)]);
}

void BGScroller::SetNewTexture(int id) {
  world().prefs().SetInt(keys::SnakeId, id);
  ShowTexture(id);
}

void BGScroller::Update() {
  // A resized window gets a quad that covers it again.
  if (world().screenWidth() != fittedWidth_ || world().screenHeight() != fittedHeight_) FitToView();
  const GameController* gc = GameController::_instance.get();
  if (gc && gc->paused()) return;
  if (!renderer) return;
  renderer->material().SetTextureOffset(Material::kMainTexture, {0, OffsetAt(world().time().time, scrollSpeed)});
}

}  // namespace sc
