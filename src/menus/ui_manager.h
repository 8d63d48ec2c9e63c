#pragma once
// The menu manager: the sound and music switches, rating, sharing, the other game's
// store page, the rewarded-video offer, the second network's banner, the local top 10,
// the leaderboard's answer, the class-wide power-use flags and the power use operations.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/media/audio.h"
#include "platform/services/world_board.h"
#include "platform/ui/ui.h"

namespace sc {

class ShareIntent;

class UIManager final : public ComponentOf<UIManager> {
 public:
  static inline thread_local Ref<UIManager> _instace;
  static inline thread_local bool isGameoverAd = false;  // the game-over interstitial has been asked for
  static inline thread_local bool isDpwer = false;       // a bomb was switched on and has not fired yet
  static inline thread_local bool isSpower = false;      // the destroyer runs
  static inline thread_local bool isMpower = false;      // the magnet runs

  // Sound: audSrc sounds the button clicks, BgAudioSource is the music loop.
  Ref<AudioSource> audSrc, BgAudioSource;
  // The switches on the menu and the pause screen: SOUND (soundMute: every sound, the
  // stored "Sound" and "SFX") and MUSIC (SFXMute: the music loop and the pause sound, "SFX").
  Ref<UiButton> SoundBtn, PauseSoundBtn, MusicBtn, PauseMusicBtn;
  const AudioClip* clickSound = nullptr;
  // Played once in the first frame of each game over, when "Sound" is 1.
  Ref<AudioSource> gameOverSource;

  // Designer-set, from the settings.
  std::string appIdentifier;        // this app's package name
  std::string otherGameIdentifier;  // the maker's other game
  std::string bannerUnitId;         // the second ad network's banner
  Ref<ShareIntent> shareIntent;

  // The top-10 panel: its root and one row per place, best first.
  struct LeaderboardRow {
    Ref<GameObject> root;
    Ref<UiText> rank, score, length, date;  // the world page shows the name where the length stands
  };
  Ref<GameObject> leaderboardPanel;
  std::vector<LeaderboardRow> leaderboardRows;
  Ref<UiText> leaderboardEmpty;
  // The world page, built only when there is a world leaderboard: the page switches, the
  // third column's head (LENGTH or NAME) and the line under the rows (the player's rank,
  // or why the server cannot be shown).
  Ref<GameObject> worldPageButton, localPageButton;
  Ref<UiText> thirdHead, worldStatus;
  static constexpr int kTopRows = 10;

  void Awake() override { _instace = Ref<UIManager>(this); }
  // The sound start-up, then asks the leaderboard for the player's score entry.
  void Start() override;
  // The game-over flag: set in the first frame of each game over.
  void Update() override;

  void soundMute();
  void SFXMute();
  void RateUs();
  void ShareUs();
  void adOpenSnake2();
  void RequestBanner();
  // Switch a collected power on; nothing is sold.
  void purchaseDPower();
  void purchaseDestroyerPower();
  void purchaseMagnetPower();
  // Takes the video offer: its countdown value becomes the rematch's extra length, and a
  // rewarded video is asked for.
  void ShowAd();
  // The game-over screen's share control: the game's score with the store link.
  void ShareScore();
  // The leaderboard's answer: stored, and shown as the best score.
  void OnLocalUserScoreLoaded(const std::string& leaderboardName, std::optional<std::int64_t> score);
  // The top-10 panel, filled from the leaderboard when it opens.
  void ShowLeaderboard();
  void HideLeaderboard();
  // The panel's two pages: the world's best (asked for as it opens) and the player's own.
  void ShowWorldPage();
  void ShowLocalPage();
  bool worldPage() const { return worldPage_; }
  // A button was pressed: its click, while audSrc is on and "Sound" is 1.
  void PlayClick();

  Routine showfullAd();
  std::span<const NamedOp> Operations() const override;

 private:
  void ShowWorldStanding(const WorldStanding& standing);
  bool worldPage_ = false;
  Routine OpenStoreLater();
  Routine ShareLater();
  void SetLooks(Ref<UiButton>& menuButton, Ref<UiButton>& pauseButton, std::string_view look);
};

}  // namespace sc
