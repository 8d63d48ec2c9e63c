#pragma once
// The game controller: the state of play, the score and best score, the screens, the back
// key, the pause, the slow speed-up of the snake and the power-up inventory.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flow/display_links.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/io/prefs_store.h"
#include "platform/media/video_player.h"
#include "platform/ui/ui.h"

namespace sc {

struct PowerKind;

class SnakeMovement;
class BlocksManager;
class AdServiceManager;
class PrefsStore;

class GameController final : public ComponentOf<GameController> {
 public:
  enum class GameState : std::int32_t { MENU = 0, GAME = 1, REVIVE = 2, GAMEOVER = 3 };

  // Class-wide: one copy a thread (a world runs on one), kept across scene loads.
  static inline thread_local GameState gameState = GameState::MENU;
  static inline thread_local std::int64_t SCORE = 0;
  static inline thread_local std::int64_t BESTSCORE = 0;
  static inline thread_local Ref<GameController> _instance;
  static inline thread_local Ref<GameController> _gc;
  // SCORE += points, held at the largest (or smallest) value instead of overflowing.
  static void AddScore(std::int64_t points) {
    std::int64_t sum;
    SCORE = __builtin_add_overflow(SCORE, points, &sum)
                ? (points > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min())
                : sum;
  }

  // Scene references and designer values, in declaration order.
  Ref<SnakeMovement> SM;
  Ref<BlocksManager> BM;
  Ref<CanvasGroup> MENU_CG, GAME_CG;
  Ref<GameObject> scoreBG;
  Ref<UiText> ScoreText, MenuScoreText, BestScoreText;
  // The held counts on screen; the per-kind data of every power field is in power_kinds.h.
  Ref<UiText> Dpower;  // the bomb's count
  Ref<UiText> MPower;
  Ref<UiText> SPower;  // the destroyer's count
  float setMagnetTimer = 0, setDestroyerTime = 0, set2xSpeedTime = 0, set2xScoreTime = 0;
  float orignalTimer = 0;  // the magnet's full length
  float origanDestroyerTime = 0, origan2xSpeedTime = 0, origan2xScoreTime = 0;
  Ref<GameObject> pauseInGameBttn;
  Ref<GameObject> MagnetPowerSliderImge;
  Ref<GameObject> ShieldPowerSliderImge;  // the destroyer's display
  Ref<GameObject> ScorePowerSliderImge;
  Ref<GameObject> DistroyerPowerSliderImge;  // the bomb's display
  Ref<GameObject> SpeedPowerSliderImage;
  Ref<GameObject> PuaseText;
  float reMatchTime = 15;
  bool isReMatch = false;
  float timer = 10;
  float oriTimer = 10;
  bool isSpeedPower = false;
  bool isClickeOnHome = false;
  std::int32_t gameoverCount1 = 0;
  Ref<GameObject> gameoverCanvas;
  Ref<UiText> HighScore, CurrentScore;
  Ref<GameObject> VideoButton;
  Ref<AdServiceManager> AdManager;
  float tempSpeed = 0;
  Ref<GameObject> ReviveCanvas, ReviveButton;
  Ref<UiText> reviveText;
  // SplashScreen, MenuPanel, rawImgForVideo, videoPlayer and blackBGforVideo are left unset
  // by the game scene: only Splash() uses them, and nothing starts it (the app's splash is
  // the splash scene's).
  Ref<GameObject> SplashScreen, MenuPanel;
  Ref<GameObject> quitPanel;
  Ref<UiRawImage> rawImgForVideo;
  Ref<VideoPlayer> videoPlayer;
  Ref<GameObject> blackBGforVideo;
  float splashPrepareTimeout = 3;  // seconds Splash() waits for the video to be ready
  float TotalNumTimeSteps = 0;

  float AvgTimeStep() const { return avgTimeStep_; }
  GameState _GameState() const { return gameState; }
  bool paused() const;

  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void SetMenu();
  void SetGame();
  void gamePause();
  void GameResume();
  void gotoHome();
  void quiteYesBtn();
  static void EnableCG(CanvasGroup& group);
  static void DisableCG(CanvasGroup& group);
  void OnTenthPickUp() {}
  // The end of a game and what follows it.
  // The snake has no segment left and a rewarded video is ready: the revive offer.
  void OpenRevieveScreen();
  void ShowReviveAd();
  // A video was watched to the end: a new snake, and play goes on 0.1 s later. Only while
  // the revive offer is open and no revive is on its way.
  void CheckForRevive();
  void StartGameAgain();
  // Ends the game: state GAMEOVER, the game-over screen, the field cleared, a new snake.
  void SetGameover();
  // The rematch: 0.5 s later play goes on with the score kept and the bought length.
  void startGame();
  // The restart: play from score 0 with the snake game over has rebuilt.
  void SetGame1();
  void notNowClickRating();
  // The leaderboard's answer: the player's score entry becomes the stored best score, even
  // when it is lower; a missing entry changes nothing.
  void OnLocalUserScoreLoaded(const std::string& leaderboardName, std::optional<std::int64_t> score);
  // Those steps on a store, shared with the menu manager's handler.
  static void StoreLeaderboardScore(PrefsStore& prefs, const std::string& leaderboardName,
                                    std::optional<std::int64_t> score);
  // The splash inside the game scene: plays the video, then swaps SplashScreen for MenuPanel.
  Routine Splash();
  // The largest "SnakeLength" the game writes: the video offer's start value.
  static constexpr int kMaxSnakeLength = 10;

  std::span<const NamedOp> Operations() const override;

 private:
  std::vector<GameObject*> found_;  // the finders' list, kept for its capacity
  void BackKey();
  void ShowInventory();
  void ShowScore();
  void SpeedUp(float dt);
  void DeletePowerCounts();
  void ResetPowerTimers();
  void EnterGame();

  // Power steps (power_steps.cpp)
  // The power steps, only in GAME: magnet, destroyer, bomb (one-shot), double speed,
  // double score, in this order.
  void PowerSteps(float dt);
  void MagnetStep(float dt);
  void DestroyerStep(float dt);
  void BombStep();
  void DoubleSpeedStep(float dt);
  void DoubleScoreStep(float dt);
  // The kind is on: its stored switch reads 1 and, for the kinds a use switches on, the menu
  // manager's flag is set. The stored switches are read again only when the store changed.
  bool PowerRuns(const PowerKind& kind);
  // The head (the snake's first segment) whose overlay the powers show; null without one.
  GameObject* PowerHead() const;
  static constexpr float kBombReach = 5;   // blocks nearer the head than this are emptied
  static constexpr float kSpeedBoost = 2;  // double speed adds this to the snake's speed

  Routine Rematch(std::uint64_t restart);
  void RematchCountdown(float dt);

  void RecordGame();

  float avgTimeStep_ = 0;
  int longest_ = 0;              // segments, for the leaderboard's row of this game
  bool revivePending_ = false;   // a revive's StartGameAgain is on its way
  bool rematchPending_ = false;  // a rematch's delayed step is on its way
  std::uint64_t restarts_ = 0;   // raised by every restart, so a pending rematch knows it is stale
  // The inventory row, written every frame: the held counts are read again only when the
  // store changed, the displays' parts are found once.
  static constexpr std::size_t kInventorySlots = 5;
  PrefsWatch inventoryWatch_;
  std::array<int, kInventorySlots> held_{};
  std::array<DisplayLinks, kInventorySlots> displayLinks_;
  PrefsWatch runWatch_;
  std::array<bool, kInventorySlots> runStored_{};  // by kind, in table order
};

// "MENU", "GAME", "REVIVE" or "GAMEOVER".
const char* GameStateName(GameController::GameState state);

}  // namespace sc
