#include "bot/bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "field/auto_destroy.h"
#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/game_controller.h"
#include "menus/watch_video.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "scenes/control_names.h"
#include "services/ad_controls.h"
#include "snake/snake_movement.h"

namespace sc {

namespace {
using State = GameController::GameState;
constexpr float kFingerY = 0.8f;    // the finger rests at 80 % of the play area's height
constexpr float kMaxSideSpeed = 5;  // world units a second the finger moves at most
}  // namespace

// The look-up lists at more than the field ever shows, so a crowded frame does not grow them.
Bot::Bot() {
  for (auto* list : {&boxes_, &food_, &bars_}) list->reserve(128);
  barsBeside_.reserve(32);
}

void Bot::Step(const World& world, Input& input) {
  // The clock as of the frame before this step: the time this step's input will follow.
  clock_ += world.time().unscaledDeltaTime;
  GameController* gc = GameController::_instance.get();
  if (!gc) return;
  if (clickPending_) {  // finish a click: release where it was pressed
    input.Release();
    clickPending_ = pressing_ = false;
    return;
  }
  switch (GameController::gameState) {
    case State::MENU:
      if (GameObject* start = world.Find(control::kStart); start && gc->SM && !gc->SM->BodyParts.empty())
        ClickObject(world, *start, input);
      break;
    case State::GAME:
      if (gc->paused()) {
        if (GameObject* resume = world.Find(control::kResume)) ClickObject(world, *resume, input);
      } else {
        Steer(world, input);
      }
      break;
    default:
      if (pressing_) {
        input.Release();
        pressing_ = false;
        return;
      }
      EndScreens(world, input);
      break;
  }
  if (GameController::gameState == State::GAME) watched_ = false;
}

void Bot::EndScreens(const World& world, Input& input) {
  if (clock_ < waitUntil_) return;
  // An ad plays out; in a window its card waits for a player to close it once the
  // countdown has run down, which the bot does like a player who watched it.
  if (GameObject* card = world.Find(adcard::kCard); card && card->activeInHierarchy()) {
    const GameObject* countdown = world.Find(adcard::kCountdown);
    const auto* text = countdown ? countdown->GetComponent<UiText>() : nullptr;
    if (text && text->text == adcard::kCountdownOver && ClickIfShown(world, adcard::kClose, input))
      waitUntil_ = clock_ + kAfterClose;
    return;
  }
  if (GameController::gameState == State::REVIVE) {
    if (ClickIfShown(world, control::kReviveButton, input) || ClickIfShown(world, control::kNoThanks, input))
      waitUntil_ = clock_ + kSettle;
    return;
  }
  // The offer pays a length above the four segments while its countdown is above 5 (it
  // stores the whole seconds left).
  const WatchVideo* offer = WatchVideo::_instance.get();
  if (!watched_ && offer && offer->watchVideoBtn && offer->watchVideoBtn->activeInHierarchy() &&
      offer->timeToDisapear > 5 && ClickIfShown(world, control::kWatchVideo, input)) {
    watched_ = true;
    waitUntil_ = clock_ + kSettle;
    return;
  }
  if (ClickIfShown(world, watched_ ? control::kContinue : control::kRestart, input)) waitUntil_ = clock_ + kSettle;
}

bool Bot::ClickIfShown(const World& world, std::string_view name, Input& input) {
  GameObject* control = world.Find(name);
  if (!control || !control->activeInHierarchy()) return false;
  ClickObject(world, *control, input);
  return true;
}

void Bot::ClickObject(const World& world, const GameObject& object, Input& input) {
  const auto* button = object.GetComponent<UiButton>();
  float x, y, w, h;
  if (!button || !UiSystem::ScreenRect(world, object, button->size, x, y, w, h)) return;
  if (pressing_) input.Release();
  input.Press({x + w / 2, y + h / 2});
  pressing_ = clickPending_ = true;
}

void Bot::Steer(const World& world, Input& input) {
  const GameController* gc = GameController::_instance.get();
  const SnakeMovement* snake = gc ? gc->SM.get() : nullptr;
  GameObject* head = snake ? snake->head() : nullptr;
  const Camera* camera = world.mainCamera();
  // The finger steers over the play area, where the field and its lanes are.
  const PlayArea area = world.playArea();
  if (!head || !camera || area.height <= 0) {
    if (pressing_) input.Release();
    pressing_ = false;
    return;
  }
  const float u = BlocksManager::ColumnUnit(camera->orthographicSize, area.width, area.height);
  const Vec3 at = head->position();
  lane_ = ChooseLane(world, at, u, static_cast<int>(snake->BodyParts.size()));

  // The head follows the finger about 1:1 and comes to rest v / damping beyond where it
  // is now: move the finger a share of the way from that resting place to the lane's
  // middle, at most kMaxSideSpeed a second, so the head glides over without swinging.
  const auto* body = head->GetComponent<RigidBody2D>();
  const float vx = body ? body->velocity().x : 0;
  const float damping = body ? body->linearDamping : 0;
  const float rest = at.x + (damping > 0 ? vx / damping : 0);
  const float dt = world.time().deltaTime;
  const float reach = kMaxSideSpeed * dt;
  const float moveWorld = std::clamp(std::min(1.0f, 10 * dt) * (2 * lane_ * u - rest), -reach, reach);
  const float pixelsPerUnit = 1 / std::max(camera->UnitsPerPixel(), 1e-6f);
  const float left = static_cast<float>(area.x), width = static_cast<float>(area.width);
  const float y = static_cast<float>(area.y) + kFingerY * static_cast<float>(area.height);

  if (!pressing_) {
    fingerX_ = left + width / 2;
    input.Press({fingerX_, y});
    pressing_ = true;
    return;
  }
  const float next = fingerX_ + moveWorld * pixelsPerUnit;
  if (next < left + 10 || next > left + width - 10) {  // the finger reached the play area's edge: lift it
    input.Release();
    pressing_ = false;
    return;
  }
  fingerX_ = next;
  input.Move({fingerX_, y});
}

int Bot::ChooseLane(const World& world, Vec3 head, float u, int segments) {
  // The cost of each lane: the life of its next live block ahead, less the food in it.
  float cost[5] = {0, 0, 0, 0, 0};
  float food[5] = {0, 0, 0, 0, 0};
  bool deadly[5] = {false, false, false, false, false};
  float nearest[5];
  std::fill(std::begin(nearest), std::end(nearest), std::numeric_limits<float>::max());
  // The blocks, the food and the bars in one pass over the scene: nothing changes it here.
  world.FindAllWithTags({{"SimpleBox", &boxes_}, {"Food", &food_}, {"Bar", &bars_}});
  for (GameObject* o : boxes_) {
    // Where it is first: most blocks are out of reach, and their rules need not be found.
    if (o->destroyPending()) continue;
    const Vec3 p = o->position();
    const float ahead = p.y - head.y;
    if (ahead < -0.3f || ahead > kLookahead) continue;
    const int lane = static_cast<int>(std::lround(p.x / (2 * u)));
    if (lane < -2 || lane > 2) continue;
    const auto* box = o->GetComponent<AutoDestroy>();
    if (!box || box->life <= 0) continue;
    const int i = lane + 2;
    if (ahead < nearest[i]) {
      nearest[i] = ahead;
      cost[i] = static_cast<float>(box->life);
    }
  }
  for (GameObject* o : food_) {
    const Vec3 p = o->position();
    const float ahead = p.y - head.y;
    if (ahead < 0 || ahead > kLookahead) continue;
    const int lane = static_cast<int>(std::lround(p.x / (2 * u)));
    if (lane < -2 || lane > 2) continue;
    if (ahead > nearest[lane + 2]) continue;  // behind a block: reached only through it
    const auto* pellet = o->GetComponent<FoodBehavior>();
    food[lane + 2] += static_cast<float>(pellet ? pellet->foodAmount : 1);
  }
  // What a lane costs is what its block takes less what its food gives first.
  for (int i = 0; i < 5; ++i) {
    deadly[i] = cost[i] >= static_cast<float>(segments) + food[i];
    cost[i] -= food[i];
  }

  // The bars level with the head, once: each lane boundary below looks only at these.
  barsBeside_.clear();
  for (GameObject* bar : bars_) {
    if (bar->destroyPending()) continue;
    const Vec3 p = bar->position();
    // A bar's object sits at its middle; its length reaches well past the head's reach.
    if (std::fabs(p.y - head.y) < 2.0f) barsBeside_.push_back(p.x);
  }

  // Lanes reachable from the head's lane without crossing a bar beside the head.
  const int here = std::clamp(static_cast<int>(std::lround(head.x / (2 * u))), -2, 2);
  bool reachable[5] = {false, false, false, false, false};
  reachable[here + 2] = true;
  for (int c = here + 1; c <= 2 && !BarBetween((2 * c - 1) * u, u); ++c) reachable[c + 2] = true;
  for (int c = here - 1; c >= -2 && !BarBetween((2 * c + 1) * u, u); --c) reachable[c + 2] = true;

  int best = lane_;
  float bestScore = std::numeric_limits<float>::max();
  for (int c = -2; c <= 2; ++c) {
    const int i = c + 2;
    if (!reachable[i]) continue;
    // Deadly blocks come last; then the cheapest; ties go to the nearer lane.
    const float score =
        (deadly[i] ? 1e6f : 0) + cost[i] + 0.05f * static_cast<float>(std::abs(c - here)) + (c == lane_ ? -0.2f : 0);
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

bool Bot::BarBetween(float boundaryX, float u) const {
  for (float x : barsBeside_)
    if (!(std::fabs(x - boundaryX) > 0.3f * u)) return true;
  return false;
}

}  // namespace sc
