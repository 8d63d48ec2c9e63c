#include "flow/game_controller.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field/blocks_manager.h"
#include "field/food_manager.h"
#include "flow/class_wide_state.h"
#include "flow/conversions.h"
#include "flow/power_kinds.h"
#include "flow/pref_keys.h"
#include "flow/screen_steps.h"
#include "game/layers.h"
#include "menus/ad_service_manager.h"
#include "menus/ui_manager.h"
#include "menus/watch_video.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/media/audio.h"
#include "platform/render/sprite_renderer.h"
#include "snake/snake_movement.h"

namespace sc {

namespace {

using screen::SetActive;
using screen::SetButtonInteractable;
using screen::SetFill;

bool IsActive(const Ref<GameObject>& object) { return object && object->activeInHierarchy(); }
// Written every frame: the digits are compared with what shows, so an unchanged number
// costs no new string.
void SetText(const Ref<UiText>& text, std::int64_t value) {
  UiText* t = text.get();
  if (!t) return;
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const std::string_view shown(digits, static_cast<std::size_t>(end - digits));
  if (t->text != shown) t->text.assign(shown);
}
void SetTextActive(const Ref<UiText>& text, bool active) {
  if (text) text->gameObject().SetActive(active);
}

}  // namespace

const char* GameStateName(GameController::GameState state) {
  switch (state) {
    case GameController::GameState::MENU:
      return "MENU";
    case GameController::GameState::GAME:
      return "GAME";
    case GameController::GameState::REVIVE:
      return "REVIVE";
    case GameController::GameState::GAMEOVER:
      return "GAMEOVER";
  }
  return "UNKNOWN";
}

std::span<const NamedOp> GameController::Operations() const {
  static constexpr NamedOp ops[] = {
      Op<&GameController::SetGame>("SetGame"),
      Op<&GameController::gamePause>("gamePause"),
      Op<&GameController::GameResume>("GameResume"),
      Op<&GameController::gotoHome>("gotoHome"),
      Op<&GameController::quiteYesBtn>("quiteYesBtn"),
      Op<&GameController::SetGameover>("SetGameover"),
      Op<&GameController::ShowReviveAd>("ShowReviveAd"),
      Op<&GameController::CheckForRevive>("CheckForRevive"),
      Op<&GameController::StartGameAgain>("StartGameAgain"),
      Op<&GameController::startGame>("startGame"),
      Op<&GameController::SetGame1>("SetGame1"),
      Op<&GameController::notNowClickRating>("notNowClickRating"),
  };
  return ops;
}

bool GameController::paused() const { return IsActive(PuaseText); }

// ---- start-up ------------------------------------------------------------------------

void GameController::Start() {
  PrefsStore& prefs = world().prefs();
  _instance = Ref<GameController>(this);
  gameoverCount1 = 0;
  reMatchTime = 15;
  oriTimer = timer;
  DeletePowerCounts();
  for (const PowerKind& kind : kPowerKinds)
    if (kind.countText) SetText(this->*kind.countText, 0);
  SetActive(scoreBG, false);
  SetTextActive(ScoreText, false);
  for (const PowerKind& kind : kPowerKinds) SetActive(this->*kind.display, false);
  if (gameState == GameState::GAME) ShowInventory();  // the counts were just deleted: all five read 0
  for (const PowerKind& kind : kPowerKinds)
    if (kind.timed()) this->*kind.full = this->*kind.timer;
  _gc = Ref<GameController>(this);
  const float storedBest = Get(prefs, keys::BestScore);
  SetText(MenuScoreText, TruncateToInt64(storedBest));
  SetMenu();
  SCORE = 0;
  BESTSCORE = TruncateToInt64(storedBest);
  SetText(BestScoreText, BESTSCORE);
  SetActive(PuaseText, false);
  SetActive(quitPanel, false);
  SetActive(pauseInGameBttn, false);
}

void GameController::SetMenu() {
  gameState = GameState::MENU;
  if (MENU_CG) EnableCG(*MENU_CG);
  if (GAME_CG) DisableCG(*GAME_CG);
  SetActive(gameoverCanvas, false);
}

void GameController::SetGame() {
  SetActive(scoreBG, true);
  SetTextActive(ScoreText, true);
  SetActive(pauseInGameBttn, true);
  if (SM) SM->setGame();
  DeletePowerCounts();
  ResetPowerTimers();
  EnterGame();
  ResetClassWideForNewGame();
  longest_ = 0;
}

void GameController::DeletePowerCounts() {
  for (std::string_view key : keys::PowerCounts) world().prefs().DeleteKey(key);
}

void GameController::ResetPowerTimers() {
  for (const PowerKind& kind : kPowerKinds)
    if (kind.timed()) this->*kind.timer = this->*kind.full;
}

// State GAME with the in-game screen up, the menu and the game-over screen away.
void GameController::EnterGame() {
  gameState = GameState::GAME;
  if (GAME_CG) EnableCG(*GAME_CG);
  if (MENU_CG) DisableCG(*MENU_CG);
  SetActive(gameoverCanvas, false);
}

// ---- the frame -----------------------------------------------------------------------

void GameController::Update() {
  const float dt = world().time().deltaTime;
  if (dt > 0) {
    avgTimeStep_ = (avgTimeStep_ * TotalNumTimeSteps + dt) / (TotalNumTimeSteps + 1);
    TotalNumTimeSteps += 1;
  }
  if (world().input().backDown) BackKey();
  if (paused()) return;
  RematchCountdown(dt);
  ShowInventory();
  if (gameState == GameState::GAME) PowerSteps(dt);
  if (gameState == GameState::GAME && SM)
    longest_ = std::max(longest_, static_cast<int>(std::min<std::size_t>(SM->BodyParts.size(), 1u << 30)));
  ShowScore();
  SpeedUp(dt);
}

void GameController::BackKey() {
  switch (gameState) {
    case GameState::GAMEOVER:
      world().LoadScene(world().sceneIndex());
      break;
    case GameState::GAME:
      if (IsActive(ReviveCanvas))
        SetGameover();
      else if (!paused())
        gamePause();
      break;
    case GameState::MENU:
      if (IsActive(quitPanel)) {
        SetActive(quitPanel, false);
      } else {
        SetActive(quitPanel, true);
        if (AdManager) AdManager->ShowInterstitial();
      }
      break;
    case GameState::REVIVE:
      break;
  }
}

void GameController::ShowInventory() {
  static_assert(kPowerKinds.size() == kInventorySlots);
  const PrefsStore& prefs = world().prefs();
  if (inventoryWatch_.Changed(prefs))
    for (std::size_t i = 0; i < kInventorySlots; ++i) held_[i] = Get(prefs, kPowerKinds[i].countKey);
  for (std::size_t i = 0; i < kInventorySlots; ++i) {
    const PowerKind& kind = kPowerKinds[i];
    const int held = held_[i];
    if (kind.countText) SetText(this->*kind.countText, held);
    // With none held the display shows full and its button is off.
    const Ref<GameObject>& display = this->*kind.display;
    if (held == 0)
      if (UiImage* image = displayLinks_[i].image(display)) image->fillAmount = 1;
    if (UiButton* button = displayLinks_[i].button(display)) button->interactable = held != 0;
  }
}

void GameController::ShowScore() {
  SetText(ScoreText, SCORE);
  if (BESTSCORE < SCORE) {
    SetText(MenuScoreText, SCORE);
    BESTSCORE = SCORE;
  }
  SetText(BestScoreText, BESTSCORE);
}

void GameController::SpeedUp(float dt) {
  timer -= dt;
  if (gameState == GameState::GAME && timer <= 0) {
    timer = oriTimer;
    if (SM) SM->speed += 0.05f;
  }
}

// ---- pause, home, quit ---------------------------------------------------------------

void GameController::gamePause() {
  const int sfx = Get(world().prefs(), keys::SFX);
  if (UIManager* manager = UIManager::_instace.get())
    if (auto* source = manager->gameObject().GetComponent<AudioSource>()) {
      source->enabled = true;
      if (sfx == 1)
        source->Play();
      else
        source->Stop();
    }
  // Pausing again while paused must not save the stopped speed over the real one, or the
  // resumed snake would never move again.
  const bool alreadyPaused = paused();
  SetActive(PuaseText, true);
  if (AdManager) {
    AdManager->HideBannerAd();
    AdManager->ShowInterstitial();
  }
  if (SM && !alreadyPaused) {
    tempSpeed = SM->speed;
    SM->speed = 0;
  }
}

void GameController::GameResume() {
  if (SM) SM->speed = tempSpeed;
  if (AdManager) AdManager->ShowBannerAd();
  SetActive(PuaseText, false);
}

void GameController::gotoHome() {
  PrefsStore& prefs = world().prefs();
  for (const PowerKind& kind : kPowerKinds) prefs.SetInt(kind.runKey(), 0);
  isClickeOnHome = true;
  ResetClassWideForHome();
  if (SM) SM->speed = tempSpeed;
  if (AdManager) AdManager->ShowBannerAd();
  world().LoadScene(kGameScene);
}

void GameController::quiteYesBtn() {
  world().prefs().SetInt(keys::HomePressed, 1);
  world().Quit();
}

void GameController::OnApplicationFocus(bool focused) { world().prefs().SetInt(keys::HomePressed, focused ? 0 : 1); }

// Sent to the background in play: the game pauses as the pause button would, so the snake
// does not run on unseen; it stays paused when it comes back. A revive offer waits as it is.
void GameController::OnApplicationPause(bool paused) {
  if (paused && gameState == GameState::GAME && !this->paused() && !IsActive(ReviveCanvas)) gamePause();
}

void GameController::OnApplicationQuit() { world().prefs().SetInt(keys::Counter, 0); }

void GameController::EnableCG(CanvasGroup& group) {
  group.alpha = 1;
  group.blocksRaycasts = true;
  group.interactable = true;
}

void GameController::DisableCG(CanvasGroup& group) {
  group.alpha = 0;
  group.interactable = false;
  group.blocksRaycasts = false;
}

// ---- game over -----------------------------------------------------------------------

void GameController::OpenRevieveScreen() {
  log::Error("REVVE");
  SetActive(ReviveCanvas, true);
  SetActive(ReviveButton, true);
  if (reviveText) reviveText->text = "Do You Want To Revive?";
  gameState = GameState::REVIVE;
}

void GameController::ShowReviveAd() {
  AdServiceManager* ads = AdServiceManager::Instance();
  if (ads && ads->isRewardVideoAvailable()) {
    ads->ShowRewardedVideoAd(ADType::REWARDED);
    return;
  }
  SetActive(ReviveButton, false);
  if (reviveText) reviveText->text = "Video Is not Available";
}

// Any finished ad lands here, interstitials included: only an open revive offer turns it
// into a new snake, once, so a live snake never gets a second body.
void GameController::CheckForRevive() {
  if (gameState != GameState::REVIVE || revivePending_) {
    log::Info("a finished ad outside the revive offer changes nothing");
    return;
  }
  revivePending_ = true;
  if (SM) SM->SpawnBodyParts();
  if (BM) BM->SetPreviousSnakePosAfterGameover();
  Invoke("StartGameAgain", 0.1f);
}

void GameController::StartGameAgain() {
  const bool pending = std::exchange(revivePending_, false);
  // The offer was declined meanwhile (game over): play does not come back under that screen.
  if (!pending || gameState != GameState::REVIVE) return;
  SetActive(ReviveCanvas, false);
  gameState = GameState::GAME;
}

void GameController::SetGameover() {
  PrefsStore& prefs = world().prefs();
  // The hit that emptied the snake may have scored after this frame's score display: the
  // best takes it in before it is shown and stored.
  ShowScore();
  gameState = GameState::GAMEOVER;
  SetActive(ReviveCanvas, false);
  world().time().timeScale = 1;
  const int counter = Get(prefs, keys::Counter);
  prefs.SetInt(keys::Counter, counter < std::numeric_limits<int>::max() ? counter + 1 : counter);
  SetText(HighScore, BESTSCORE);
  SetText(CurrentScore, SCORE);
  for (const PowerKind& kind : kPowerKinds)
    if (!kind.onKey.name.empty()) prefs.SetInt(kind.onKey, 0);
  // The in-memory switches go off with the stored ones (a destroyer left on would go on
  // destroying every block touched in every later game of the process), and the pickup
  // count starts again.
  ResetClassWideForGameOver();
  for (const PowerKind& kind : kPowerKinds)  // the double score's display keeps its fill, as the rule stands
    if (kind.id != PowerId::DoubleScore) SetFill(this->*kind.display, 1);
  isSpeedPower = false;
  if (GAME_CG) DisableCG(*GAME_CG);
  const bool offer = AdManager && AdManager->isRewardVideoAvailable();
  if (gameoverCount1 >= 2) {
    SetActive(VideoButton, false);
  } else if (gameoverCount1 == 1) {
    SetActive(VideoButton, false);
    log::Info("fghhf");
    gameoverCount1 = 0;
  } else {
    SetActive(VideoButton, offer);
  }
  SetActive(gameoverCanvas, true);
  if (AdManager) {
    AdManager->HideBannerAd();
    AdManager->ShowInterstitial();
  }

  // The length label rides on the head: it stays in the scene for the next snake.
  if (SM && SM->PartsAmountTextMesh) SM->PartsAmountTextMesh->gameObject().SetParent(nullptr, true);
  static constexpr std::string_view kCleared[] = {"Snake",
                                                  "SimpleBox",
                                                  "Bar",
                                                  "Food",
                                                  Power(PowerId::DoubleScore).tag,
                                                  Power(PowerId::Bomb).tag,
                                                  Power(PowerId::Destroyer).tag,
                                                  Power(PowerId::DoubleSpeed).tag,
                                                  Power(PowerId::Magnet).tag};
  std::vector<GameObject*>& found = found_;
  for (std::string_view tag : kCleared) {
    world().FindAllWithTag(tag, found);
    for (GameObject* o : found) world().Destroy(*o);
  }
  if (SM) {
    SM->BodyParts.clear();  // every segment was just destroyed
    // A declined revive already has a body on its way: that one is the next snake.
    if (!revivePending_) SM->SpawnBodyParts();
  }
  if (BM) BM->SetPreviousSnakePosAfterGameover();
  if (SM) SM->speed = 4;
  prefs.SetFloat(keys::BestScore, static_cast<float>(BESTSCORE));
  prefs.SetInt(keys::NotLoad, 1);
  RecordGame();
  world().CollectMemory();
}

// Each game over is one row of the leaderboard, dated by the wall clock (a date to show,
// never a rule of play).
void GameController::RecordGame() {
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const auto& recordOf = world().hooks().gameOver;
  std::string record = recordOf ? recordOf(SCORE, longest_) : std::string();
  world().external().leaderboard().RecordGame(SCORE, longest_, now, std::move(record));
}

void GameController::startGame() {
  log::Info("Start New Game...");
  // A second press, or one after the restart, would pay the length twice.
  if (rematchPending_ || gameState != GameState::GAMEOVER) return;
  rematchPending_ = true;
  StartCoroutine(Rematch(restarts_));
}

Routine GameController::Rematch(std::uint64_t restart) {
  co_await WaitForSeconds{0.5f};
  rematchPending_ = false;
  // A restart or the home control came first: the rematch is off.
  if (restart != restarts_ || gameState != GameState::GAMEOVER) co_return;
  EnterGame();
  DeletePowerCounts();
  if (SM) {
    const auto& children = SM->gameObject().children();
    for (std::size_t i = 0; i < children.size() && i < static_cast<std::size_t>(std::max(0, SM->initialAmount)); ++i)
      children[i]->SetActive(true);
  }
  // "SnakeLength" is outside input: read within what the offer itself can store.
  const auto length = [this] { return std::clamp(Get(world().prefs(), keys::SnakeLength), 0, kMaxSnakeLength); };
  for (int added = 0; length() > 4 && added < length() - 4; ++added)
    if (SM) SM->AddBodyPart();
  isReMatch = true;
}

void GameController::RematchCountdown(float dt) {
  if (!isReMatch) return;
  reMatchTime -= dt;
  if (reMatchTime < 0) {
    isReMatch = false;
    reMatchTime = 15;
  }
}

void GameController::SetGame1() {
  ++restarts_;
  PrefsStore& prefs = world().prefs();
  log::Info("Over..." + std::to_string(Get(prefs, keys::Counter)));
  DeletePowerCounts();
  // The pending pickup flags and the bomb's and magnet's generate flags cleared, the score
  // back to 0, the game-over ad flag down.
  ResetClassWideForRestart();
  for (const PowerKind& kind : kPowerKinds) SetActive(this->*kind.display, false);
  ResetPowerTimers();
  if (SM) SM->gameObject().SetActive(true);
  if (WatchVideo* offer = WatchVideo::_instance.get()) offer->ResetDisplay();
  EnterGame();
  if (SM) SM->speed = 4;
  longest_ = 0;
}

void GameController::OnLocalUserScoreLoaded(const std::string& leaderboardName, std::optional<std::int64_t> score) {
  StoreLeaderboardScore(world().prefs(), leaderboardName, score);
}

void GameController::StoreLeaderboardScore(PrefsStore& prefs, const std::string& leaderboardName,
                                           std::optional<std::int64_t> score) {
  if (!score) {
    log::Info("You don't have any score reported to leaderboard " + leaderboardName);
    return;
  }
  prefs.SetFloat(keys::BestScore, static_cast<float>(*score));
  log::Info("Your score is: " + std::to_string(*score));
}

void GameController::notNowClickRating() {
  if (isClickeOnHome)
    gotoHome();
  else
    SetGame1();
}

}  // namespace sc
