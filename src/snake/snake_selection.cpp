/*
 * Dresses one segment in the stored skin: Awake finds the sprite renderers on the segment's second
 * and third children, then LoadSnakeSkin swaps their sprites.
 */
#include "snake/snake_selection.h"

#include "flow/pref_keys.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"

namespace sc {

namespace {
SpriteRenderer* LookOf(GameObject& segment, std::size_t child) {
  GameObject* look = segment.child(child);
  return look ? look->GetComponent<SpriteRenderer>() : nullptr;
}
}  // namespace

// A copied segment's looks are its own children, not the template's.
void SnakeSelection::Awake() {
  headRef = LookOf(gameObject(), 1);
  bodyRef = LookOf(gameObject(), 2);
  LoadSnakeSkin();
}

void SnakeSelection::LoadSnakeSkin() {
  const int id = Get(world().prefs(), keys::SnakeId);
  if (id < 0) return;
  const auto index = static_cast<std::size_t>(id);
  // Both arrays must hold the number before either look changes. A null entry leaves its own look
  // as it was, while the other may still change.
  if (index >= headVerity.size() || index >= bodyVerity.size()) return;
  if (bodyRef && bodyVerity[index]) bodyRef->sprite = bodyVerity[index];
  if (headRef && headVerity[index]) headRef->sprite = headVerity[index];
}

void SnakeSelection::OnlyHead() {
  if (headRef) headRef->gameObject().SetActive(true);
  if (bodyRef) bodyRef->gameObject().SetActive(false);
}

}  // namespace sc
