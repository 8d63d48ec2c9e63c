// The menu around the game in the built scene: the music and effects switches and every
// sound's rule, rating and the store links, sharing with its copied note, the second
// banner, the one social object, the leaderboard's answer and the top-10 panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/pref_keys.h"
#include "game_fixture.h"
#include "menus/facebook_manager.h"
#include "menus/share_intent.h"
#include "menus/ui_manager.h"
#include "platform/media/audio.h"
#include "platform/services/link_opener.h"
#include "recording_audio.h"
#include "services/clipboard_share_sheet.h"
#include "services/local_banner_network.h"
#include "services/local_social_sdk.h"
#include "services/sqlite_leaderboard.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;
using State = GameController::GameState;

class MenuTest : public GameFixture {
 protected:
  void Configure(WorldServices& services) override {
    auto audio = std::make_unique<RecordingAudio>();
    audio_ = audio.get();
    services.audio = std::move(audio);
    auto links = std::make_unique<LoggingLinkOpener>();
    links_ = links.get();
    services.external.Set(std::unique_ptr<LinkOpener>(std::move(links)));
    auto share = std::make_unique<ClipboardShareSheet>();
    share_ = share.get();
    services.external.Set(std::unique_ptr<ShareSheet>(std::move(share)));
    auto banners = std::make_unique<LocalBannerNetwork>();
    banners_ = banners.get();
    services.external.Set(std::unique_ptr<BannerNetwork>(std::move(banners)));
    auto social = std::make_unique<LocalSocialSdk>();
    social_ = social.get();
    services.external.Set(std::unique_ptr<SocialSdk>(std::move(social)));
    if (board_) services.external.Set(std::move(board_));
  }
  void TearDown() override {
    world_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A leaderboard database in this test's own folder, opened with the stored best.
  void UseLeaderboard(std::int64_t storedBest) {
    fs::create_directories(dir_);
    auto board = std::make_unique<SqliteLeaderboard>(dir_ / "leaderboard.db", storedBest);
    sqlite_ = board.get();
    board_ = std::move(board);
  }

  // A new process's state and an empty store, for the next case of a table.
  void Fresh() {
    world_.reset();
    ResetClassWideState();
    prefs_ = std::make_unique<MemoryPrefsStore>();
  }
  UIManager& menu() { return *UIManager::_instace; }
  // The text of a label, shown or hidden.
  std::string FindText(const std::string& name) {
    for (const auto& o : world_->objects())
      if (o->name == name)
        if (const auto* text = o->GetComponent<UiText>()) return text->text;
    return "";
  }
  // The look a switch shows.
  static std::string Look(const Ref<UiButton>& button) {
    const UiImage* image = button->gameObject().GetComponent<UiImage>();
    return image->shownSprite() ? image->shownSprite()->name : "";
  }
  std::map<std::string, std::string> Looks() {
    return {{"SoundBtn", Look(menu().SoundBtn)},
            {"PauseSoundBtn", Look(menu().PauseSoundBtn)},
            {"MusicBtn", Look(menu().MusicBtn)},
            {"PauseMusicBtn", Look(menu().PauseMusicBtn)}};
  }
  // The looks by the switches' states: true is on.
  static std::map<std::string, std::string> LooksOf(bool sound, bool music) {
    const std::string s = sound ? "switch_sound_on" : "switch_sound_off";
    const std::string m = music ? "switch_music_on" : "switch_music_off";
    return {{"SoundBtn", s}, {"PauseSoundBtn", s}, {"MusicBtn", m}, {"PauseMusicBtn", m}};
  }
  void SetStored(std::optional<int> sound, std::optional<int> sfx) {
    if (sound) prefs().SetInt(keys::Sound, *sound);
    if (sfx) prefs().SetInt(keys::SFX, *sfx);
  }

  fs::path dir_ = fs::temp_directory_path() / ("snake-menu-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  RecordingAudio* audio_ = nullptr;
  LoggingLinkOpener* links_ = nullptr;
  ClipboardShareSheet* share_ = nullptr;
  LocalBannerNetwork* banners_ = nullptr;
  LocalSocialSdk* social_ = nullptr;
  SqliteLeaderboard* sqlite_ = nullptr;
  std::unique_ptr<Leaderboard> board_;
};

// The scene start applies the stored switches: looks, sources, and the music loop.
TEST_F(MenuTest, StartUpAppliesTheStoredSwitches) {
  const struct {
    std::optional<int> sound, sfx;
    bool soundLook, musicLook;
    bool audSrc, musicPlays;
  } cases[] = {
      {std::nullopt, std::nullopt, true, true, true, true},  // a fresh install
      {1, 1, true, true, true, true},
      {0, 1, false, true, false, true},
      {1, 0, true, false, true, false},
      {0, 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sound.value_or(-1)) + "/" + std::to_string(c.sfx.value_or(-1)));
    Fresh();
    SetStored(c.sound, c.sfx);
    Start();
    EXPECT_EQ(Looks(), LooksOf(c.soundLook, c.musicLook));
    EXPECT_EQ(menu().audSrc->enabled, c.audSrc);
    EXPECT_EQ(menu().BgAudioSource->enabled, c.musicPlays);
    EXPECT_EQ(audio_->Sounding("music"), c.musicPlays);
    // Every clip of the scene is decoded before the first frame plays one.
    world_->SetAudio(std::make_unique<RecordingAudio>());
    auto* fresh = static_cast<RecordingAudio*>(&world_->audio());
    for (const char* clip : {"music", "click", "food", "pickup", "hit", "spent", "bomb", "power_loop", "gameover"})
      EXPECT_NE(std::find(fresh->preloaded.begin(), fresh->preloaded.end(), clip), fresh->preloaded.end()) << clip;
  }
}

// Presses of the switches (menu or pause copies alike): stored keys, looks and the music.
TEST_F(MenuTest, SwitchPressesStoreBothKeysAndLeaveTheRestToTheNextStart) {
  const struct {
    const char* name;
    std::optional<int> sound, sfx;
    std::vector<const char*> presses;
    int storedSound, storedSfx;
    bool soundLook, musicLook;
    bool musicPlays;
  } cases[] = {
      // The sound switch writes both keys and leaves the music switch's look as it was.
      {"sound off", 1, 1, {"Sound Switch"}, 0, 0, false, true, false},
      {"sound on", 0, 0, {"Sound Switch"}, 1, 1, true, false, true},
      {"sound twice", 1, 1, {"Sound Switch", "Sound Switch"}, 1, 1, true, true, true},
      // The music switch writes "SFX" alone: the music loop.
      {"music off", 1, 1, {"Music Switch"}, 1, 0, true, false, false},
      {"music twice", 1, 1, {"Music Switch", "Music Switch"}, 1, 1, true, true, true},
      {"music on with sound off", 0, 0, {"Music Switch"}, 0, 1, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetStored(c.sound, c.sfx);
    Start();
    const bool audSrcBefore = menu().audSrc->enabled;
    for (const char* name : c.presses) ClickNamed(name);
    EXPECT_EQ(prefs().GetInt(keys::Sound, -1), c.storedSound);
    EXPECT_EQ(prefs().GetInt(keys::SFX, -1), c.storedSfx);
    EXPECT_EQ(Looks(), LooksOf(c.soundLook, c.musicLook));
    EXPECT_EQ(audio_->Sounding("music"), c.musicPlays);
    EXPECT_EQ(menu().audSrc->enabled, audSrcBefore) << "audSrc follows at the next scene start";
  }
  // The pause screen's copies call the same switches.
  prefs_ = std::make_unique<MemoryPrefsStore>();
  Start();
  ClickNamed("Start");
  ClickNamed("Pause");
  ClickNamed("Pause Music Switch");
  EXPECT_EQ(prefs().GetInt(keys::SFX, -1), 0);
  EXPECT_EQ(Looks(), LooksOf(true, false));
  ClickNamed("Pause Sound Switch");
  EXPECT_EQ(prefs().GetInt(keys::Sound, -1), 0);
  EXPECT_EQ(Looks(), LooksOf(false, false));
  // Each switch is labelled with what it silences, on the pause screen as on the menu.
  for (const char* name : {"Sound Switch", "Pause Sound Switch"})
    EXPECT_EQ(FindText(std::string(name) + " Label"), "SOUND") << name;
  for (const char* name : {"Music Switch", "Pause Music Switch"})
    EXPECT_EQ(FindText(std::string(name) + " Label"), "MUSIC") << name;
}

// Which sounds play under each setting.
TEST_F(MenuTest, EverySoundObeysItsSwitch) {
  const struct {
    int sound, sfx;
    bool music, clicks, bomb, gameOver, pause;
  } cases[] = {
      {1, 1, true, true, true, true, true},
      {1, 0, false, true, true, true, false},
      {0, 1, true, false, false, false, true},
      {0, 0, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sound) + "/" + std::to_string(c.sfx));
    Fresh();
    SetStored(c.sound, c.sfx);
    Start();
    EXPECT_EQ(audio_->Sounding("music"), c.music);
    ClickNamed("Start");  // a click
    EXPECT_EQ(audio_->Started("click") > 0, c.clicks);
    prefs().SetInt(keys::DPowerCount, 1);
    menu().purchaseDPower();  // the bomb fires either way
    EXPECT_TRUE(UIManager::isDpwer);
    EXPECT_EQ(audio_->Started("bomb"), c.bomb ? 1 : 0);
    const int clicksBefore = audio_->Started("click");
    gc().gamePause();  // the pause sound is the menu manager's own source
    EXPECT_EQ(audio_->Started("click") > clicksBefore, c.pause);
    gc().GameResume();
    gc().SetGameover();
    Frame(3);
    EXPECT_EQ(audio_->Started("gameover"), c.gameOver ? 1 : 0) << "once per game over";
    EXPECT_TRUE(UIManager::isGameoverAd);
  }
}

TEST_F(MenuTest, RatingAndTheOtherGameOpenTheirStorePages) {
  Start();
  ClickNamed("Rate");
  EXPECT_EQ(prefs().GetInt(keys::Rate, 0), 1);
  EXPECT_TRUE(links_->opened().empty()) << "the link waits 0.2 s";
  FramesFor(0.25);
  ClickNamed("Other Game");
  EXPECT_EQ(links_->opened(),
            (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.snakeclimb.game&hl=en",
                                      "https://play.google.com/store/apps/details?id=com.snakeclimb.snake2&hl=en"}));
}

TEST_F(MenuTest, SharingPutsTheExactTextOnTheClipboardWithANote) {
  Start();
  ClickNamed("Share");
  EXPECT_EQ(share_->shares(), 0) << "sharing waits 0.2 s";
  FramesFor(0.25);
  EXPECT_EQ(share_->memoryClipboard(),
            "Download Snake Climb from https://play.google.com/store/apps/details?id=com.snakeclimb.game&hl=en");
  GameObject* note = world_->Find("Copied Note");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->activeSelf());
  FramesFor(2);
  EXPECT_FALSE(note->activeSelf());
  EXPECT_EQ(ShareIntent::ScoreText(120, "com.snakeclimb.game"),
            "I got score 120. Beat me at https://play.google.com/store/apps/details?id=com.snakeclimb.game&hl=en");
}

// One banner for the unit id however often it is asked for, and across scene loads; one
// social object, which reports each scene's activation.
TEST_F(MenuTest, OneBannerAndOneSocialObjectAcrossSceneLoads) {
  Start();
  menu().RequestBanner();
  menu().RequestBanner();
  EXPECT_EQ(banners_->bannersCreated(), 1);
  world_->LoadScene(kGameScene);
  Frame(2);
  EXPECT_EQ(banners_->bannersCreated(), 1);
  ASSERT_NE(world_->Find("Second Banner"), nullptr);
  EXPECT_TRUE(world_->Find("Second Banner")->activeInHierarchy());
  int socials = 0;
  for (const auto& o : world_->objects())
    if (!o->destroyPending() && o->GetComponent<FacebookManager>()) ++socials;
  EXPECT_EQ(socials, 1);
  EXPECT_EQ(social_->initCalls(), 1);
  EXPECT_EQ(social_->activations(), 2);
}

// The leaderboard's answer at menu start replaces the stored best, even when lower.
TEST_F(MenuTest, TheLeaderboardAnswerBecomesTheBest) {
  const struct {
    const char* name;
    std::optional<std::int64_t> answer;
    float expectStored;
  } cases[] = {{"lower answer", 350, 350}, {"missing entry", std::nullopt, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    prefs().SetFloat(keys::BestScore, 500);
    Start();
    Frame(2);  // the start's own request (no leaderboard: a missing entry)
    EXPECT_EQ(GameController::BESTSCORE, 500);
    menu().OnLocalUserScoreLoaded("Best Score", c.answer);
    EXPECT_FLOAT_EQ(Get(prefs(), keys::BestScore), c.expectStored);
    EXPECT_EQ(GameController::BESTSCORE, static_cast<std::int64_t>(c.expectStored));
    EXPECT_EQ(gc().BestScoreText->text, std::to_string(static_cast<int>(c.expectStored)));
    EXPECT_EQ(gc().MenuScoreText->text, std::to_string(static_cast<int>(c.expectStored)));
  }
}

// A new database takes in the stored best, so its answer keeps it.
TEST_F(MenuTest, ANewDatabaseKeepsTheStoredBest) {
  prefs().SetFloat(keys::BestScore, 500);
  UseLeaderboard(500);
  Start();
  Frame(2);
  EXPECT_EQ(GameController::BESTSCORE, 500);
  EXPECT_FLOAT_EQ(Get(prefs(), keys::BestScore), 500);
}

// A damaged database file is set aside; the menu and a game run on and are recorded.
TEST_F(MenuTest, ADamagedDatabaseIsSetAsideAndTheGameRunsOn) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "leaderboard.db", std::ios::binary) << std::string(4096, 'x');
  prefs().SetFloat(keys::BestScore, 40);
  UseLeaderboard(40);
  Start();
  Frame(2);
  EXPECT_TRUE(fs::exists(dir_ / "leaderboard.db.bad"));
  EXPECT_EQ(sqlite_->mode(), SqliteLeaderboard::Mode::File);
  EXPECT_EQ(GameController::BESTSCORE, 40);
  ClickNamed("Start");
  GameController::SCORE = 75;
  gc().SetGameover();
  Frame();
  const auto top = sqlite_->Top(10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].score, 75);
  EXPECT_TRUE(top[0].length.has_value());
  EXPECT_EQ(top[1].score, 40);
  EXPECT_FALSE(top[1].length.has_value()) << "the stored best has no game behind it";
}

// The top-10 panel shows the best ten games, best first, with score, length and date.
TEST_F(MenuTest, TheTopTenPanelShowsTheBestTenGames) {
  UseLeaderboard(0);
  Start();
  ClickNamed("Top 10");
  EXPECT_TRUE(menu().leaderboardEmpty->gameObject().activeSelf());
  ClickNamed("Close");
  EXPECT_FALSE(menu().leaderboardPanel->activeSelf());
  const std::chrono::sys_seconds day{std::chrono::seconds(1'798'070'400)};  // 2026-12-24
  for (int i = 1; i <= 12; ++i) sqlite_->RecordGame(i * 10, i, day);
  ClickNamed("Top 10");
  ASSERT_EQ(menu().leaderboardRows.size(), 10u);
  EXPECT_EQ(menu().leaderboardRows[0].score->text, "120");
  EXPECT_EQ(menu().leaderboardRows[0].length->text, "12");
  EXPECT_EQ(menu().leaderboardRows[0].date->text, "2026-12-24");
  EXPECT_EQ(menu().leaderboardRows[9].score->text, "30");
  EXPECT_FALSE(menu().leaderboardEmpty->gameObject().activeSelf());
}

// With fewer games than rows, the rows of the games show and the rest hide: three games
// fill rows 1 to 3, rows 4 to 10 stay hidden.
TEST_F(MenuTest, TheTopTenPanelShowsOneRowPerGame) {
  UseLeaderboard(0);
  Start();
  const std::chrono::sys_seconds day{std::chrono::seconds(1'798'070'400)};  // 2026-12-24
  for (int i = 1; i <= 3; ++i) sqlite_->RecordGame(i * 10, i, day);
  ClickNamed("Top 10");
  ASSERT_EQ(menu().leaderboardRows.size(), 10u);
  for (std::size_t i = 0; i < menu().leaderboardRows.size(); ++i) {
    const UIManager::LeaderboardRow& row = menu().leaderboardRows[i];
    EXPECT_EQ(row.root->activeSelf(), i < 3) << "row " << i + 1;
    if (i < 3) {
      EXPECT_EQ(row.score->text, std::to_string(30 - 10 * i)) << "row " << i + 1;
    }
  }
  EXPECT_FALSE(menu().leaderboardEmpty->gameObject().activeSelf());
}

}  // namespace
}  // namespace sc::testing
