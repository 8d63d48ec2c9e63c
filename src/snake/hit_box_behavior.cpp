/*
 * Turns a segment's contacts into the game's outcomes: a solid touch on a block costs segments and
 * pays score, while a trigger touch on food or a pickup adds segments or starts a power. A block
 * contact moves the count label off the head, destroys the head's object, and then lets one hit
 * rule change the block's life, the score and the body. The rules share the snake's BodyParts list
 * through SM, where index 0 is the head, and read power flags and the heavy hit's carry from the
 * prefs store. Dropping entry 0 makes the next segment the head for later contacts.
 */
#include "snake/hit_box_behavior.h"

#include <cmath>
#include <limits>
#include <string>

#include "field/auto_destroy.h"
#include "field/food_manager.h"
#include "flow/game_controller.h"
#include "flow/power_kinds.h"
#include "flow/pref_keys.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/media/audio.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "snake/snake_movement.h"

namespace sc {

namespace {

using State = GameController::GameState;

// A stored count plus one, without running past the largest value the store holds.
void CountUp(PrefsStore& prefs, IntKey key) {
  const int now = Get(prefs, key);
  prefs.SetInt(key, now < std::numeric_limits<int>::max() ? now + 1 : now);
}

}  // namespace

std::int64_t HitBoxBehavior::CarryToInt(float stored) {
  if (!std::isfinite(stored)) return 0;
  // The clamp comes before the cast because converting a float beyond the integer's range is
  // undefined; a stored 3e12 becomes 1e9.
  const float clamped = std::fmax(-kMaxCarry, std::fmin(stored, kMaxCarry));
  return static_cast<std::int64_t>(clamped);  // truncates toward zero
}

// Walks up from this object through its parents until one has a SnakeMovement; an SM set
// beforehand is kept. The search must come first, since SetLive does nothing without SM.
void HitBoxBehavior::Start() {
  for (GameObject* o = &gameObject(); o && !SM; o = o->parent()) SM = o->GetComponent<SnakeMovement>();
  SetLive(true);
}

bool HitBoxBehavior::IsHead() const { return SM && !SM->BodyParts.empty() && SM->BodyParts[0].get() == &gameObject(); }

// ---- live segments ---------------------------------------------------------------------

// Started and active: what the frame's routines once asked of a segment. Destroyed segments
// count until they are flushed, as their routine ran until then.
void HitBoxBehavior::SetLive(bool live) {
  // The flag lets each change reach the snake once: a segment switched off and then destroyed
  // lowers the live count by one, not two.
  if (live_.on == live || !SM) return;
  live_.on = live;
  SM->SegmentLive(live);
}

void HitBoxBehavior::OnActiveChanged(bool active) {
  // Before Start the change is ignored, because Start does the first counting itself.
  if (started()) SetLive(active);
}

void HitBoxBehavior::OnDestroy() { SetLive(false); }

// ---- block contacts --------------------------------------------------------------------

void HitBoxBehavior::OnCollisionEnter2D(const Collision2D& collision) {
  if (!SM || !collision.gameObject) return;
  GameObject& other = *collision.gameObject;
  PrefsStore& prefs = world().prefs();
  AutoDestroy* box = other.GetComponent<AutoDestroy>();
  if (Get(prefs, keys::DestroyerPowerCount) == 1 && box) GameController::AddScore(box->life);
  if (other.tag != "SimpleBox") return;
  if (UIManager::isSpower) world().Destroy(other);
  if (!IsHead()) return;

  if (SM->SnakeParticle) {
    ParticleBurst& effect = *SM->SnakeParticle;
    effect.Stop();
    effect.gameObject().SetPosition({collision.point.x, collision.point.y, 0});
    PlaySnakeSound(block);
    effect.Play();
  } else {
    PlaySnakeSound(block);
  }

  // PlaceLabelOn made the label a child of the head, so it moves before the head is destroyed: to
  // the second segment, or to no parent when the head is the last one.
  auto& parts = SM->BodyParts;
  if (parts.size() >= 2 && parts[1]) {
    SM->PlaceLabelOn(*parts[1]);
  } else if (parts.size() == 1) {
    DetachLabel();
  }

  // Destruction waits for a flush, so this component and the block stay usable for the rules that
  // follow.
  world().Destroy(gameObject());
  if (box) {
    const bool doubleSpeed = Get(prefs, keys::SpeedPowerCount) == 1;
    const bool doubleScore = Get(prefs, keys::ScorePowerCount) == 1;
    if (doubleSpeed || doubleScore)
      PowerHit(*box, doubleSpeed, doubleScore);
    else
      NormalHit(*box);
  }
  // The destroyed head never stays listed, whichever rule stopped early.
  std::erase_if(parts, [this](const Ref<GameObject>& s) { return s.get() == &gameObject(); });
}

// For a block with life 20, both powers pay 40 and leave 0, double speed alone pays 20 and leaves
// 0, and double score alone pays 2 and leaves 19. Each case costs the snake one segment, the head.
void HitBoxBehavior::PowerHit(AutoDestroy& box, bool doubleSpeed, bool doubleScore) {
  if (doubleSpeed && doubleScore) {
    GameController::AddScore(box.life);
    GameController::AddScore(box.life);
    box.life = 0;
  } else if (doubleScore) {
    GameController::AddScore(2);
    box.life -= 1;
    box.UpdateText();
    box.SetBoxColor();
  } else {
    GameController::AddScore(box.life);
    box.life = 0;
  }
  RemoveHead();
}

void HitBoxBehavior::NormalHit(AutoDestroy& box) {
  // Counted ahead of the early returns, so a hit outside the GAME state still adds to the block's
  // tally.
  box.boxLife += 1;
  if (GameController::gameState != State::GAME) return;
  if (SM->BodyParts.empty()) return;
  const std::int64_t B = box.blockLife, B1 = box.blockLife1, C = box.boxLife;
  // The block's blockLife picks the tier and its hit tally picks the kind of hit. With blockLife
  // 75, hits 1 to 10 are single and an eleventh at 65 is heavy, taking 10.
  if (B < 50)
    SingleHit(box, "zero0", false);
  else if (B < 100 && C < 11)
    SingleHit(box, "zero3", true);
  else if (B < 100)
    HeavyHit(box, 10);
  else if (B1 < 150 && C < 11)
    SingleHit(box, nullptr, true);
  else if (B1 < 150)
    HeavyHit(box, 15);
  else if (C < 11)
    SingleHit(box, nullptr, true);
  else
    HeavyHit(box, 25);
}

void HitBoxBehavior::SingleHit(AutoDestroy& box, const char* logLine, bool keepLife) {
  GameController::AddScore(1);
  box.life -= 1;
  box.UpdateText();
  box.SetBoxColor();
  if (logLine) log::Error(logLine);
  RemoveHead();
  // Lets the tier follow the remaining life: a block at 50 drops to 49 here, and its next hit uses
  // the lowest tier. Heavy hits leave blockLife alone, so the tier holds through them.
  if (keepLife) box.blockLife = box.life;
}

void HitBoxBehavior::HeavyHit(AutoDestroy& box, std::int64_t size) {
  auto& parts = SM->BodyParts;
  const auto count = [&parts] { return static_cast<std::int64_t>(parts.size()); };
  PrefsStore& prefs = world().prefs();
  life = box.life - size;
  if (life >= 0) {
    GameController::AddScore(size);
    box.life -= size;
    // At most all segments but one are taken. The loop drops setValue - 1 tails and RemoveHead
    // below takes the last: with size 10, a body of 30 loses 9 tails and the head, and a body of 6
    // loses 4 tails and the head, leaving 1.
    setValue = count() - 1 > size ? size : count() - 1;
    if (count() >= 2 && setValue >= 2)
      for (std::int64_t i = 0; i < setValue - 1; ++i) {
        RemoveTail();
        box.UpdateText();
      }
    // Kept for the finishing hit: a block at 19 hit for 15 stores 4, and the next heavy hit on it
    // takes and pays that 4.
    prefs.SetFloat(keys::CurrentValue, static_cast<float>(box.life));
  } else {
    // The last heavy hit takes what the most recent heavy hit on any block left. The two
    // reads take different defaults while nothing is stored (see keys::CurrentValue).
    const std::int64_t carry = CarryToInt(prefs.GetFloat(keys::CurrentValue, 0.0f));
    box.life -= carry;
    GameController::AddScore(carry);
    const float f = prefs.GetFloat(keys::CurrentValue, 1.0f);
    // The comparison is made on the float, so a huge or NaN value falls to count() - 1. Either way
    // the loop below leaves the head in the list for RemoveHead.
    setValue = f < static_cast<float>(count()) ? CarryToInt(f) : count() - 1;
    if (count() >= 2 && setValue >= 2)
      for (std::int64_t i = 0; i < setValue; ++i)
        if (count() >= 2) {
          RemoveTail();
          DetachLabel();
          box.UpdateText();
        }
  }
  box.SetBoxColor();
  if (!parts.empty() && parts[0]) RemoveHead();
}

// ---- food and pickups ------------------------------------------------------------------

void HitBoxBehavior::OnTriggerEnter2D(const Collision2D& collision) {
  if (!SM || SM->BodyParts.empty() || !collision.gameObject) return;
  GameObject& other = *collision.gameObject;
  PrefsStore& prefs = world().prefs();
  GameController* gc = GameController::_instance.get();
  UIManager* menu = UIManager::_instace.get();

  if (other.tag == "Food" && IsHead()) {
    const auto* pellet = other.GetComponent<FoodBehavior>();
    const int amount = pellet ? pellet->foodAmount : 0;
    for (int i = 0; i < amount && i < kMaxFoodAmount; ++i) SM->AddBodyPart();
    PlaySnakeSound(food);
    world().Destroy(other);
  }
  // A pickup: the kinds a use switches on are counted up and used at once; the double
  // kinds are held once and on from now.
  if (const PowerKind* kind = PowerByTag(other.tag); kind && IsHead()) {
    FoodManager::PickUpCount += 1;
    // The double score starts the snake's countdown only while the sound is on.
    if (kind->id != PowerId::DoubleScore || Get(prefs, keys::Sound) == 1)
      SM->PowerUpTimer = gc ? gc->*kind->countdown : 0;
    // A kind with a use can pile up, so its count grows; a kind without one is a switch that stays
    // at 1 however many are picked up.
    if (kind->use)
      CountUp(prefs, kind->countKey);
    else
      prefs.SetInt(kind->countKey, 1);
    PlaySnakeSound(pickup ? pickup : food);
    world().Destroy(other);
    if (kind->use && menu) (menu->*kind->use)();
  }
  // A zero divisor (a bad setting) would be undefined: no tenth pickup then.
  if (FoodManager::AdsAtPickUpCount != 0 && FoodManager::PickUpCount % FoodManager::AdsAtPickUpCount == 0 && gc)
    gc->OnTenthPickUp();
}

// ---- shared steps ----------------------------------------------------------------------

void HitBoxBehavior::PlaySnakeSound(const AudioClip* clip) {
  if (!SM || !SM->As) return;
  AudioSource& as = *SM->As;
  if (Get(world().prefs(), keys::Sound) != 1) {
    as.SetEnabled(false);
    return;
  }
  // The source goes off before the clip changes and on again after, so each sound begins with a
  // fresh enable on the new clip.
  if (as.gameObject().activeInHierarchy() && as.enabled) as.SetEnabled(false);
  as.clip = clip;
  as.SetEnabled(true);
}

// Only unlists the head; its object was already destroyed in OnCollisionEnter2D. An empty list is
// left as it is.
void HitBoxBehavior::RemoveHead() { SM->RemoveAt(0); }

void HitBoxBehavior::RemoveTail() {
  auto& parts = SM->BodyParts;
  if (parts.empty()) return;
  // The entry may have emptied at a flush, so it is checked before the destroy but popped in
  // either case.
  if (GameObject* tail = parts.back().get()) world().Destroy(*tail);
  parts.pop_back();
}

void HitBoxBehavior::DetachLabel() {
  if (SM && SM->PartsAmountTextMesh) SM->PartsAmountTextMesh->gameObject().SetParent(nullptr, true);
}

}  // namespace sc
