/*
 * Runs the menu's sound switches, links, power buttons, video offer and leaderboard panel. Start
 * applies the stored sound settings, puts the panel away, requests the banner and asks for the
 * local player's score, which comes back through a callback. The operations in the table act on
 * stored preferences, on other components or on outside services. Update polls for the world
 * standing while that page is open and answers the end of a game. Both leaderboard pages fill the
 * same rows, and worldPage_ says which of them is current.
 */
#include "menus/ui_manager.h"

#include "flow/conversions.h"
#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "flow/screen_steps.h"
#include "menus/ad_service_manager.h"
#include "menus/share_intent.h"
#include "menus/store_link.h"
#include "menus/watch_video.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "presentation/power_sound_manager.h"

namespace sc {

namespace {
constexpr NamedOp kOps[] = {
    Op<&UIManager::purchaseDPower>("purchaseDPower"),
    Op<&UIManager::purchaseDestroyerPower>("purchaseDestroyerPower"),
    Op<&UIManager::purchaseMagnetPower>("purchaseMagnetPower"),
    Op<&UIManager::ShowAd>("ShowAd"),
    Op<&UIManager::soundMute>("soundMute"),
    Op<&UIManager::SFXMute>("SFXMute"),
    Op<&UIManager::RateUs>("RateUs"),
    Op<&UIManager::ShareUs>("ShareUs"),
    Op<&UIManager::ShareScore>("ShareScore"),
    Op<&UIManager::adOpenSnake2>("adOpenSnake2"),
    Op<&UIManager::RequestBanner>("RequestBanner"),
    Op<&UIManager::ShowLeaderboard>("ShowLeaderboard"),
    Op<&UIManager::HideLeaderboard>("HideLeaderboard"),
    Op<&UIManager::ShowWorldPage>("ShowWorldPage"),
    Op<&UIManager::ShowLocalPage>("ShowLocalPage"),
};
// Rating and sharing wait this long after the press, so its click is heard first.
constexpr float kLinkDelay = 0.2f;
// The game-over routine's wait; it asks for nothing afterwards.
constexpr float kGameoverAdWait = 0.7f;
// The switches' looks: a speaker for every sound, a note for the music, struck out when off.
constexpr std::string_view kSoundOn = "switch_sound_on", kSoundOff = "switch_sound_off";
constexpr std::string_view kMusicOn = "switch_music_on", kMusicOff = "switch_music_off";

void Enable(const Ref<AudioSource>& source, bool on) {
  if (source) source->SetEnabled(on);
}

// Texts that are unset or already gone are skipped, so callers can fill a row or a label without
// testing each reference.
void SetText(const Ref<UiText>& text, std::string value) {
  if (text) text->text = std::move(value);
}
}  // namespace

// The table has static storage, so the returned span stays valid after the call.
std::span<const NamedOp> UIManager::Operations() const { return kOps; }

// ---- start-up and the frame ------------------------------------------------------------

void UIManager::Start() {
  _instace = Ref<UIManager>(this);
  const PrefsStore& prefs = world().prefs();
  const bool sound = Get(prefs, keys::Sound) == 1;
  Enable(audSrc, sound);
  SetLooks(SoundBtn, PauseSoundBtn, sound ? kSoundOn : kSoundOff);
  const bool sfx = Get(prefs, keys::SFX) == 1;
  Enable(BgAudioSource, sfx);
  SetLooks(MusicBtn, PauseMusicBtn, sfx ? kMusicOn : kMusicOff);
  HideLeaderboard();
  // The second network's banner along the bottom of the menu: the same one every time.
  RequestBanner();

  // The menu has started: the leaderboard's answer comes in a later frame. The routine
  // runs on this component, so it ends with the scene if that goes first.
  world().external().leaderboard().LoadLocalUserScore(
      *this, [this](const std::string& name, const std::optional<LeaderboardEntry>& entry) {
        // A missing entry travels on as an empty optional, which keeps "no score" apart from a
        // score of 0.
        OnLocalUserScoreLoaded(name, entry ? std::optional<std::int64_t>(entry->score) : std::nullopt);
      });
}

void UIManager::Update() {
  // Polling depends on worldPage_, so an answer that arrives after the player has closed the panel
  // or gone back is not drawn over the local rows. It comes before the game-over test, whose early
  // return would otherwise skip it.
  if (worldPage_)
    if (WorldBoard* board = world().external().worldBoard())
      if (const std::optional<WorldStanding> standing = board->Poll()) ShowWorldStanding(*standing);
  if (GameController::gameState != GameController::GameState::GAMEOVER || isGameoverAd) return;
  StartCoroutine(showfullAd());
  // Update comes here again on the next frame with the game still over. Without this flag each
  // frame would start another routine and restart the game-over sound.
  isGameoverAd = true;
  if (gameOverSource && Get(world().prefs(), keys::Sound) == 1) gameOverSource->Play();
}

Routine UIManager::showfullAd() { co_await WaitForSeconds{kGameoverAdWait}; }

// ---- the sound switches ----------------------------------------------------------------
// The stored keys keep their old names: "Sound" is every sound, "SFX" the music loop.

void UIManager::SetLooks(Ref<UiButton>& menuButton, Ref<UiButton>& pauseButton, std::string_view look) {
  // The images are given the sprite's address, not a copy, so the asset has to outlive their use
  // of it.
  const Sprite& sprite = world().assets().GetSprite(look);
  for (Ref<UiButton>* button : {&menuButton, &pauseButton})
    if (*button)
      if (auto* image = (*button)->gameObject().GetComponent<UiImage>()) image->overrideSprite = &sprite;
}

// Takes the music along in both directions. With Sound at 1 and SFX at 0, one press stores 0 and
// 0, and the next stores 1 and 1, so an earlier choice to have the music off is not remembered.
void UIManager::soundMute() {
  PrefsStore& prefs = world().prefs();
  if (Get(prefs, keys::Sound) != 0) {
    prefs.SetInt(keys::Sound, 0);
    prefs.SetInt(keys::SFX, 0);
    SetLooks(SoundBtn, PauseSoundBtn, kSoundOff);
    Enable(BgAudioSource, false);
  } else {
    SetLooks(SoundBtn, PauseSoundBtn, kSoundOn);
    prefs.SetInt(keys::Sound, 1);
    Enable(BgAudioSource, true);
    prefs.SetInt(keys::SFX, 1);
  }
}

// Flips the music loop alone: its source, the looks of both music buttons and the SFX key change
// together, while Sound keeps its value.
void UIManager::SFXMute() {
  PrefsStore& prefs = world().prefs();
  if (Get(prefs, keys::SFX) != 0) {
    Enable(BgAudioSource, false);
    SetLooks(MusicBtn, PauseMusicBtn, kMusicOff);
    prefs.SetInt(keys::SFX, 0);
  } else {
    SetLooks(MusicBtn, PauseMusicBtn, kMusicOn);
    Enable(BgAudioSource, true);
    prefs.SetInt(keys::SFX, 1);
  }
}

void UIManager::PlayClick() {
  // soundMute stores the new setting but leaves audSrc's enabled state as it was, so without the
  // stored check a click would still be heard after muting.
  if (audSrc && audSrc->enabled && clickSound && Get(world().prefs(), keys::Sound) == 1)
    audSrc->PlayOneShot(*clickSound);
}

// ---- links, sharing and the banner -------------------------------------------------------

void UIManager::RateUs() {
  world().prefs().SetInt(keys::Rate, 1);
  StartCoroutine(OpenStoreLater());
}

Routine UIManager::OpenStoreLater() {
  co_await WaitForSeconds{kLinkDelay};
  // An identifier that is not a package name gives no link, and then no page is opened.
  if (const auto link = StoreLink(appIdentifier)) world().OpenUrl(*link);
}

void UIManager::ShareUs() { StartCoroutine(ShareLater()); }

Routine UIManager::ShareLater() {
  co_await WaitForSeconds{kLinkDelay};
  // The reference is read after the wait, so a share component that went away in the meantime is
  // skipped.
  if (ShareIntent* share = shareIntent.get()) share->shareApp();
}

// Shares at once, without the delay ShareLater has, and takes the score as it stands at the press.
void UIManager::ShareScore() {
  if (ShareIntent* share = shareIntent.get()) share->ShareScore(GameController::SCORE);
}

void UIManager::adOpenSnake2() {
  if (const auto link = StoreLink(otherGameIdentifier)) world().OpenUrl(*link);
}

// The network keeps one banner per unit id, so a second press shows the same banner again.
void UIManager::RequestBanner() {
  BannerView& banner = world().external().banners().Banner(bannerUnitId, BannerSize::Standard(), AdPosition::Bottom);
  banner.LoadAd(AdRequest{});
  banner.Show();
}

// ---- the power use operations and the video offer ----------------------------------------

void UIManager::purchaseDPower() {
  // Spends one at the press: a stored count of 3 becomes 2 and the switch is set to 1. With none
  // left it returns before anything is stored, played or flagged.
  PrefsStore& prefs = world().prefs();
  const int count = Get(prefs, keys::DPowerCount);
  if (count <= 0) return;
  prefs.SetInt(keys::DPowerCount, Get(prefs, keys::DPowerCount) - 1);
  prefs.SetInt(keys::Dpower, 1);
  if (Get(prefs, keys::Sound) == 1)
    if (powerSoundManager* player = powerSoundManager::_instance.get()) player->playSound();
  isDpwer = true;
}

// Needs a count above zero but does not lower it here; the press only sets the stored switch and
// isSpower. purchaseMagnetPower works the same way with its own key and flag.
void UIManager::purchaseDestroyerPower() {
  PrefsStore& prefs = world().prefs();
  if (Get(prefs, keys::DestroyerPowerCount) <= 0) return;
  prefs.SetInt(keys::DestroyerPower, 1);
  isSpower = true;
}

void UIManager::purchaseMagnetPower() {
  PrefsStore& prefs = world().prefs();
  if (Get(prefs, keys::MagnetPowerCount) <= 0) return;
  isMpower = true;
  prefs.SetInt(keys::MagnetPower, 1);
}

void UIManager::ShowAd() {
  WatchVideo* offer = WatchVideo::_instance.get();
  PrefsStore& prefs = world().prefs();
  // Clearing the key first means that, with no offer present, it reads as its default of 2 and not
  // as the value an earlier offer left behind.
  prefs.DeleteKey(keys::SnakeLength);
  if (offer) {
    // The time is read before ResetDisplay is called, so the reset cannot affect the stored value.
    // OnAdsDidFinish reads this key back when it confirms the reward.
    prefs.SetInt(keys::SnakeLength, TruncateToInt32(offer->timeToDisapear));
    offer->ResetDisplay();
  }
  if (AdServiceManager* ads = AdServiceManager::Instance()) {
    // The type has to be set before the video ends, since OnAdsDidFinish confirms the reward only
    // for REWARDED. The routine is started on the ad manager, so it belongs to that component and
    // not to this one.
    ads->currentType = ADType::REWARDED;
    ads->StartCoroutine(ads->ShowAdWhenReady(true));
  }
}

// ---- the leaderboard -------------------------------------------------------------------

void UIManager::OnLocalUserScoreLoaded(const std::string& leaderboardName, std::optional<std::int64_t> score) {
  GameController::StoreLeaderboardScore(world().prefs(), leaderboardName, score);
  if (!score) return;
  // The best score is read back from the preferences after the answer has been handed over for
  // storing, so both texts show the stored value and not the raw answer. An empty answer leaves
  // the texts alone.
  GameController::BESTSCORE = TruncateToInt64(Get(world().prefs(), keys::BestScore));
  if (GameController* gc = GameController::_instance.get()) {
    SetText(gc->BestScoreText, std::to_string(GameController::BESTSCORE));
    // The menu shows the best score too: it shows the answer as well.
    SetText(gc->MenuScoreText, std::to_string(GameController::BESTSCORE));
  }
}

void UIManager::ShowLeaderboard() {
  worldPage_ = false;
  screen::SetActive(localPageButton, false);
  // The button to the world page appears only when there is a world board to ask.
  screen::SetActive(worldPageButton, world().external().worldBoard() != nullptr);
  if (thirdHead) thirdHead->text = "LENGTH";
  if (worldStatus) worldStatus->gameObject().SetActive(false);
  const std::vector<LeaderboardEntry> top = world().external().leaderboard().Top(kTopRows);
  // Walks the rows, not the entries, so that leftover rows are hidden. With 3 entries and 5 rows,
  // the first three show ranks 1 to 3 and the last two disappear; entries beyond the last row are
  // not shown.
  for (std::size_t i = 0; i < leaderboardRows.size(); ++i) {
    LeaderboardRow& row = leaderboardRows[i];
    if (row.root) row.root->SetActive(i < top.size());
    if (i >= top.size()) continue;
    const LeaderboardEntry& e = top[i];
    SetText(row.rank, std::to_string(i + 1));
    SetText(row.score, std::to_string(e.score));
    SetText(row.length, e.length ? std::to_string(*e.length) : "-");
    SetText(row.date, e.playedAt ? LeaderboardDate(*e.playedAt) : "-");
  }
  if (leaderboardEmpty) leaderboardEmpty->gameObject().SetActive(top.empty());
  if (leaderboardPanel) leaderboardPanel->SetActive(true);
}

void UIManager::HideLeaderboard() {
  worldPage_ = false;
  if (leaderboardPanel) leaderboardPanel->SetActive(false);
}

// Going back rebuilds the local page from a new Top call, because the world page has reused the
// same rows.
void UIManager::ShowLocalPage() { ShowLeaderboard(); }

// The world page opens empty with a line saying it is being asked for; the answer fills it
// in a later frame (Update).
void UIManager::ShowWorldPage() {
  WorldBoard* board = world().external().worldBoard();
  // With no board to ask, the page on screen stays exactly as it is.
  if (!board) return;
  worldPage_ = true;
  screen::SetActive(worldPageButton, false);
  screen::SetActive(localPageButton, true);
  if (thirdHead) thirdHead->text = "NAME";
  // The old rows go before the answer is there; otherwise local scores would stand under the world
  // page's heading while it waits.
  for (LeaderboardRow& row : leaderboardRows)
    if (row.root) row.root->SetActive(false);
  if (leaderboardEmpty) leaderboardEmpty->gameObject().SetActive(false);
  if (worldStatus) {
    worldStatus->text = "Asking the world leaderboard...";
    worldStatus->gameObject().SetActive(true);
  }
  board->Request();
}

void UIManager::ShowWorldStanding(const WorldStanding& standing) {
  // A board that was not reached counts as zero rows, which hides them all. Otherwise the smaller
  // size keeps both indexes in range: 20 standings on 10 rows show 10.
  const std::size_t shown = standing.reached ? std::min(standing.top.size(), leaderboardRows.size()) : 0;
  for (std::size_t i = 0; i < leaderboardRows.size(); ++i) {
    LeaderboardRow& row = leaderboardRows[i];
    if (row.root) row.root->SetActive(i < shown);
    if (i >= shown) continue;
    const WorldRow& w = standing.top[i];
    SetText(row.rank, std::to_string(w.rank));
    SetText(row.score, std::to_string(w.score));
    // The third column holds the name here, under the "NAME" heading that ShowWorldPage sets; the
    // local page uses the same text for the length.
    SetText(row.length, w.name);
    SetText(row.date, w.date);
  }
  if (!worldStatus) return;
  std::string line;
  // The order of the tests matters: a failure comes first, then the player's own place, which
  // needs both rank and best, and only then whether the board is empty. Rank 12 with a best of 340
  // reads "You: #12 with 340".
  if (!standing.reached)
    line = "The world leaderboard cannot be reached";
  else if (standing.rank && standing.best)
    line = "You: #" + std::to_string(*standing.rank) + " with " + std::to_string(*standing.best);
  else
    line = standing.top.empty() ? "No world scores yet" : "You have no world score yet";
  worldStatus->text = line;
  worldStatus->gameObject().SetActive(true);
}

}  // namespace sc
