#include "flow/game_controller.h"

#include <string>

#include "flow/conversions.h"
#include "flow/pref_keys.h"
#include "menus/ad_service_manager.h"
#include "menus/ui_manager.h"
#include "platform/audio.h"
#include "platform/prefs_store.h"
#include "platform/world.h"
#include "snake/snake_movement.h"

namespace sc {

namespace {

void SetActive(const Ref<GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
bool IsActive(const Ref<GameObject>& object) { return object && object->activeInHierarchy(); }
void SetText(const Ref<UiText>& text, std::int64_t value) {
  if (text) text->text = std::to_string(value);
}
void SetTextActive(const Ref<UiText>& text, bool active) {
  if (text) text->gameObject().SetActive(active);
}

// A power display: its radial image and the button on its first child.
void SetFill(const Ref<GameObject>& display, float fill) {
  if (!display) return;
  if (auto* image = display->GetComponent<UiImage>()) image->fillAmount = fill;
}
void SetButtonInteractable(const Ref<GameObject>& display, bool interactable) {
  if (!display) return;
  if (GameObject* first = display->child(0))
    if (auto* button = first->GetComponent<UiButton>()) button->interactable = interactable;
}

}  // namespace

const char* GameStateName(GameController::GameState state) {
  switch (state) {
    case GameController::GameState::MENU: return "MENU";
    case GameController::GameState::GAME: return "GAME";
    case GameController::GameState::REVIVE: return "REVIVE";
    case GameController::GameState::GAMEOVER: return "GAMEOVER";
  }
  return "UNKNOWN";
}

std::span<const NamedOp> GameController::Operations() const {
  static constexpr NamedOp ops[] = {
      Op<&GameController::SetGame>("SetGame"),         Op<&GameController::gamePause>("gamePause"),
      Op<&GameController::GameResume>("GameResume"),   Op<&GameController::gotoHome>("gotoHome"),
      Op<&GameController::quiteYesBtn>("quiteYesBtn"), Op<&GameController::SetGameover>("SetGameover"),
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
  for (std::string_view key : keys::PowerCounts) prefs.DeleteKey(key);
  SetText(Dpower, 0);
  SetText(MPower, 0);
  SetText(SPower, 0);
  SetActive(scoreBG, false);
  SetTextActive(ScoreText, false);
  for (const auto* display : {&MagnetPowerSliderImge, &ShieldPowerSliderImge, &ScorePowerSliderImge,
                              &DistroyerPowerSliderImge, &SpeedPowerSliderImage})
    SetActive(*display, false);
  if (gameState == GameState::GAME) ShowInventory();  // the counts were just deleted: all five read 0
  orignalTimer = setMagnetTimer;
  origanDestroyerTime = setDestroyerTime;
  origan2xSpeedTime = set2xSpeedTime;
  origan2xScoreTime = set2xScoreTime;
  _gc = Ref<GameController>(this);
  const float storedBest = prefs.GetFloat(keys::BestScore);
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
  for (std::string_view key : keys::PowerCounts) world().prefs().DeleteKey(key);
  setMagnetTimer = orignalTimer;
  setDestroyerTime = origanDestroyerTime;
  set2xSpeedTime = origan2xSpeedTime;
  set2xScoreTime = origan2xScoreTime;
  gameState = GameState::GAME;
  if (GAME_CG) EnableCG(*GAME_CG);
  if (MENU_CG) DisableCG(*MENU_CG);
  SetActive(gameoverCanvas, false);
  SCORE = 0;
  UIManager::isGameoverAd = false;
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
  ShowInventory();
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
  const PrefsStore& prefs = world().prefs();
  SetText(Dpower, prefs.GetInt(keys::DPowerCount, 0));
  SetText(MPower, prefs.GetInt(keys::MagnetPowerCount, 0));
  SetText(SPower, prefs.GetInt(keys::DestroyerPowerCount, 0));
  const std::pair<std::string_view, const Ref<GameObject>*> kinds[] = {
      {keys::MagnetPowerCount, &MagnetPowerSliderImge},  {keys::DestroyerPowerCount, &ShieldPowerSliderImge},
      {keys::ScorePowerCount, &ScorePowerSliderImge},    {keys::SpeedPowerCount, &SpeedPowerSliderImage},
      {keys::DPowerCount, &DistroyerPowerSliderImge},
  };
  for (const auto& [key, display] : kinds) {
    if (prefs.GetInt(key, 0) == 0) {
      SetFill(*display, 1);
      SetButtonInteractable(*display, false);
    } else {
      SetButtonInteractable(*display, true);
    }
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
  const int sfx = world().prefs().GetInt(keys::SFX, 1);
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
  for (std::string_view key : {keys::Dpower, keys::DestroyerPower, keys::MagnetPower, keys::ScorePowerCount,
                               keys::SpeedPowerCount})
    prefs.SetInt(key, 0);
  isClickeOnHome = true;
  if (SM) SM->speed = tempSpeed;
  if (AdManager) AdManager->ShowBannerAd();
  world().LoadScene(1);
}

void GameController::quiteYesBtn() {
  world().prefs().SetInt(keys::HomePressed, 1);
  world().Quit();
}

void GameController::OnApplicationFocus(bool focused) { world().prefs().SetInt(keys::HomePressed, focused ? 0 : 1); }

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
  gameState = GameState::REVIVE;
  SetActive(ReviveCanvas, true);
}

void GameController::SetGameover() {
  gameState = GameState::GAMEOVER;
  SetActive(ReviveCanvas, false);
  SetActive(gameoverCanvas, true);
  SetText(HighScore, BESTSCORE);
  SetText(CurrentScore, SCORE);
}

}  // namespace sc
