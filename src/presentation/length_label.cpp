/*
 * LateUpdate gathers the extents of the block numbers now showing, asks Height for the label's
 * place and moves the label there, centred on the head. DrawnExtent measures the label and the
 * numbers alike, so both are compared in world units.
 */
#include "presentation/length_label.h"

#include <algorithm>

#include "field/auto_destroy.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"

namespace sc {

namespace {
constexpr float kDigitHeight = 0.7f;  // of a line
constexpr float kDigitWidth = 0.6f;   // of a line, for the widest digit
constexpr float kBackingHeight = 0.75f;
}  // namespace

// A two-character text at size 1 without backing reaches 0.6 to each side and 0.35 up and down
// from `at`.
LengthLabel::Extent LengthLabel::DrawnExtent(const TextMesh& text, Vec2 at) {
  const float line = text.characterSize;
  float halfW = 0.5f * kDigitWidth * line * static_cast<float>(text.text.size());
  float halfH = 0.5f * kDigitHeight * line;
  if (text.backing) {
    halfW += text.backingPadding.x;
    // The larger half wins, so thin padding never makes the extent shorter than the digits.
    halfH = std::max(halfH, 0.5f * kBackingHeight * line + text.backingPadding.y);
  }
  return {at.x - halfW, at.x + halfW, at.y - halfH, at.y + halfH};
}

float LengthLabel::Height(Vec2 head, const Extent& labelAtHead, const std::vector<Extent>& numbers) {
  float y = head.y + kLift;
  const float below = (labelAtHead.top - labelAtHead.bottom) / 2 + kGap;  // centre to a number's bottom
  for (const Extent& n : numbers) {
    if (n.right <= labelAtHead.left || n.left >= labelAtHead.right) continue;  // beside the label
    if ((n.bottom + n.top) / 2 <= head.y) continue;                            // behind the head
    // The lowest cap wins, whatever the order of the numbers. With a label 0.7 high, a number
    // whose bottom is at 5 holds the label's centre at 4.61 or lower.
    y = std::min(y, n.bottom - below);
  }
  return y;
}

void LengthLabel::LateUpdate() {
  GameObject& self = gameObject();
  const GameObject* head = self.parent();
  const auto* text = self.GetComponent<TextMesh>();
  if (!head || !text) return;
  const Vec2 at = head->position().xy();
  numbers_.clear();
  world().FindAllWithTag("SimpleBox", found_);
  for (const GameObject* block : found_) {
    const auto* rules = block->GetComponent<AutoDestroy>();
    // A block about to be destroyed no longer holds the label down.
    if (!rules || !rules->thisTextMesh || block->destroyPending()) continue;
    const TextMesh& digits = *rules->thisTextMesh;
    if (!digits.enabled || digits.text.empty() || !digits.gameObject().activeInHierarchy()) continue;
    numbers_.push_back(DrawnExtent(digits, digits.gameObject().position().xy()));
  }
  const float y = Height(at, DrawnExtent(*text, at), numbers_);
  self.SetPosition({at.x, y, head->position().z});
}

}  // namespace sc
