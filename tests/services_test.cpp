// The desktop's outside services and the game's social and sharing components: store links,
// link opening, share texts and the clipboard, the second network's banner, and the social
// SDK's start-up through FacebookManager. Headless, on the fixed clock.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/class_wide_state.h"
#include "menus/facebook_manager.h"
#include "menus/share_intent.h"
#include "menus/store_link.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/services/external_services.h"
#include "platform/ui/ui.h"
#include "services/clipboard_share_sheet.h"
#include "services/local_banner_network.h"
#include "services/local_social_sdk.h"
#include "services/sdl_link_opener.h"

namespace sc::testing {
namespace {

using namespace std::string_literals;
// One frame at 60 a second. ShareIntentTest::Seconds multiplies by the same 60, so the two must
// change together.
constexpr float kDt = 1.0f / 60.0f;
// The link and share-text tests both compare against this exact string, so a change in the link's
// form, the trailing hl=en included, shows up in each of them.
constexpr std::string_view kLink = "https://play.google.com/store/apps/details?id=com.snakeclimb.game&hl=en";

// A world with the given outside services in place of the null ones.
std::unique_ptr<World> MakeWorld(ExternalServices external = {}) {
  WorldServices services;
  // Each world gets a fresh store, so nothing saved in one test reaches the next.
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.external = std::move(external);
  return std::make_unique<World>(std::move(services));
}

// ---- store links and opening them -----------------------------------------------------

TEST(StoreLinkTest, OnlyPackageNamesMakeLinks) {
  struct Case {
    std::string identifier;
    std::optional<std::string> link;
  };
  const std::string page = "https://play.google.com/store/apps/details?id=";
  // The s suffix on the NUL row matters: it keeps all seven characters of the literal. A plain
  // literal would end at the NUL and leave "com.x", which is a valid name.
  const Case cases[] = {
      {"com.snakeclimb.game", std::string(kLink)},
      {"a.b", page + "a.b&hl=en"},
      {"Com.Maker_2.Game9", page + "Com.Maker_2.Game9&hl=en"},
      {"com.x_", page + "com.x_&hl=en"},
      {"", std::nullopt},
      {"com", std::nullopt},   // one segment
      {"com.", std::nullopt},  // empty segment
      {".com.x", std::nullopt},
      {"com..x", std::nullopt},
      {"1com.x", std::nullopt},  // a segment starts with a letter
      {"com.1x", std::nullopt},
      {"com._x", std::nullopt},
      {"com.x-y", std::nullopt},
      {"com.x y", std::nullopt},
      {"com.x&hl=de", std::nullopt},  // query injection
      {"com.x#top", std::nullopt},
      {"com.x/../../evil", std::nullopt},
      {"com.x%26id=1", std::nullopt},
      {"com.x\n", std::nullopt},
      {"com.x\0y"s, std::nullopt},  // a NUL inside
      {"com.x;rm -rf ~", std::nullopt},
      {"com.\xc3\xa9t\xc3\xa9", std::nullopt},  // non-ASCII letters
      {"https://evil.example/?id=com.x", std::nullopt},
  };
  // One table drives both functions, so the check and the link builder cannot come to disagree
  // about which identifiers are valid.
  for (const Case& c : cases) {
    SCOPED_TRACE("identifier \"" + c.identifier + "\"");
    EXPECT_EQ(IsPackageName(c.identifier), c.link.has_value());
    EXPECT_EQ(StoreLink(c.identifier), c.link);
  }
}

TEST(StoreLinkTest, QueryValuesArePercentEncoded) {
  struct Case {
    std::string value, encoded;
  };
  // Encoding works on bytes, not characters: the two-byte UTF-8 letter becomes %C3%A9. The NUL row
  // again needs the s suffix, or it would repeat the empty row.
  const Case cases[] = {
      {"com.x_y-z~", "com.x_y-z~"},
      {"a b&c=d", "a%20b%26c%3Dd"},
      {"#?/+%", "%23%3F%2F%2B%25"},
      {"\xc3\xa9\n", "%C3%A9%0A"},
      {"\0"s, "%00"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeQueryValue(c.value), c.encoded) << c.encoded;
}

TEST(LinkOpenerTest, OnlyHttpsLinksAreHandedOn) {
  struct Case {
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      {std::string(kLink), true},
      {"HTTPS://play.google.com/store/apps/details?id=a.b&hl=en", true},
      {"http://play.google.com/store/apps/details?id=a.b", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help https://a.b", false},
      {"https://a.b/x y", false},
      {"https://a.b/\"$(reboot)\"", false},
      {"https://a.b/`id`", false},
      {"https://a.b/\n", false},
      {"https://a.b/<script>", false},
      {"https://a.b/\\x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsOpenableHttpsUrl(c.url), c.opens);
    // A new opener for each row, so its record holds this URL or nothing.
    LoggingLinkOpener logging;
    EXPECT_EQ(logging.Open(c.url), c.opens);
    EXPECT_EQ(logging.opened(), c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    // The real opener refuses the same ones before reaching the system (the good ones
    // would start a browser, so they are left to the logging one).
    if (!c.opens) {
      EXPECT_FALSE(SdlLinkOpener().Open(c.url));
    }
  }
}

// ---- share texts and the clipboard ------------------------------------------------------

TEST(ShareTextTest, ExactTexts) {
  EXPECT_EQ(ShareIntent::AppText("Snake Climb", "com.snakeclimb.game"), "Download Snake Climb from "s.append(kLink));
  struct Case {
    std::int64_t score;
    std::string text;
  };
  // The largest 64-bit score shows that the number is printed in full and not narrowed on the way.
  const Case cases[] = {
      {120, "I got score 120. Beat me at "s.append(kLink)},
      {0, "I got score 0. Beat me at "s.append(kLink)},
      {std::numeric_limits<std::int64_t>::max(), "I got score 9223372036854775807. Beat me at "s.append(kLink)},
  };
  for (const Case& c : cases) EXPECT_EQ(ShareIntent::ScoreText(c.score, "com.snakeclimb.game"), c.text);
  // Without a valid identifier there is no link, and then no text at all rather than a text with
  // its end missing.
  EXPECT_EQ(ShareIntent::AppText("Snake Climb", "com.x&hl=de"), std::nullopt);
  EXPECT_EQ(ShareIntent::ScoreText(5, ""), std::nullopt);
}

class ShareIntentTest : public ::testing::Test {
 protected:
  ShareIntentTest() {
    ExternalServices external;
    auto sheet = std::make_unique<ClipboardShareSheet>();
    // Taken before the move: the sheet then belongs to the world's services, but the object itself
    // stays where it is, so the pointer holds.
    sheet_ = sheet.get();
    external.Set(std::move(sheet));
    world_ = MakeWorld(std::move(external));
    GameObject& menu = world_->CreateObject("Menu");
    share_ = &menu.AddComponent<ShareIntent>();
    share_->productName = "Snake Climb";
    share_->appIdentifier = "com.snakeclimb.game";
    note_ = &world_->CreateObject("Copied Note", &menu);
    // Hidden from the start, so a visible note can only come from a share.
    note_->SetActive(false);
    share_->copiedNote = Ref<GameObject>(note_);
    // 1.5 seconds are 90 frames of kDt; the waits in the tests are chosen around this.
    share_->noteSeconds = 1.5f;
    world_->Frame(kDt);
  }
  // Adding 0.5 rounds to the nearest frame: 0.6 s gives 36. A bare cast would lose a frame
  // whenever the float product fell just below a whole number.
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) world_->Frame(kDt);
  }

  // Owns everything the three raw pointers below refer to; they are valid only while it lives.
  std::unique_ptr<World> world_;
  ClipboardShareSheet* sheet_ = nullptr;
  ShareIntent* share_ = nullptr;
  GameObject* note_ = nullptr;
};

TEST_F(ShareIntentTest, HeadlessSharesGoToTheMemoryClipboardWithANote) {
  // The sheet uses its memory clipboard only while SDL video is down, so a test that left video
  // running would spoil this one.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_TRUE(share_->shareApp());
  EXPECT_EQ(sheet_->memoryClipboard(), "Download Snake Climb from "s.append(kLink));
  EXPECT_TRUE(note_->activeSelf());
  Seconds(1.0f);
  // A second share while the note shows: it stays up for its own full time.
  EXPECT_TRUE(share_->ShareScore(120));
  EXPECT_EQ(sheet_->memoryClipboard(), "I got score 120. Beat me at "s.append(kLink));
  // Now 2 seconds after the first share but 1 after the second. The first share's 1.5 seconds are
  // over, so the note is still up only because the second share restarted its time.
  Seconds(1.0f);
  EXPECT_TRUE(note_->activeSelf());
  // 1.6 seconds after the second share, just past its 1.5.
  Seconds(0.6f);
  EXPECT_FALSE(note_->activeSelf());
  EXPECT_EQ(sheet_->shares(), 2);
}

TEST_F(ShareIntentTest, ABadIdentifierSharesNothing) {
  // Changed after the component has already run a frame: the identifier is read at each share, not
  // kept from the start.
  share_->appIdentifier = "com.x&hl=de";
  EXPECT_FALSE(share_->shareApp());
  EXPECT_FALSE(share_->ShareScore(7));
  EXPECT_EQ(sheet_->shares(), 0);
  EXPECT_FALSE(note_->activeSelf());
}

TEST_F(ShareIntentTest, ThePressOperationSharesTheApp) {
  // The operation is found by its text name, so renaming the method alone is not enough to keep
  // this lookup working.
  const NamedOp* op = share_->FindOperation("shareApp");
  ASSERT_NE(op, nullptr);
  op->call(*share_);
  EXPECT_EQ(sheet_->memoryClipboard(), "Download Snake Climb from "s.append(kLink));
}

TEST(ClipboardShareSheetTest, WithVideoTheTextIsOnTheSystemClipboard) {
  // The dummy driver needs no display. SDL reads the hint when video starts, so it has to be set
  // first.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  ClipboardShareSheet sheet;
  const std::string text = "I got score 120. Beat me at "s.append(kLink);
  EXPECT_EQ(sheet.Share(text), ShareOutcome::Copied);
  // SDL hands over an allocated string that the caller must free. The null check below is needed
  // because a std::string cannot be built from a null pointer.
  char* clip = SDL_GetClipboardText();
  EXPECT_EQ(std::string(clip ? clip : ""), text);
  SDL_free(clip);
  // The text goes to one clipboard, not both: with video up the memory one stays empty.
  EXPECT_EQ(sheet.memoryClipboard(), "");
  // Gives back the start above, so the headless tests find video down whatever order they run in.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(ExternalServicesTest, NullVersionsByDefault) {
  auto world = MakeWorld();
  ExternalServices& s = world->external();
  EXPECT_EQ(s.shareSheet().Share("x"), ShareOutcome::Unavailable);
  EXPECT_FALSE(s.leaderboard().LocalUserScore());
  EXPECT_FALSE(s.leaderboard().RecordGame(10, 4, {}));
  BannerView& banner = s.banners().Banner("unit", BannerSize::Standard(), AdPosition::Bottom);
  banner.LoadAd({});
  banner.Show();
  EXPECT_FALSE(banner.shown());
  // Unlike the other defaults here, the default link opener accepts a good link and reports
  // success.
  EXPECT_TRUE(s.links().Open(kLink));
  EXPECT_FALSE(s.social().IsInitialized());
  s.Set(std::unique_ptr<ShareSheet>());  // an empty one keeps the service
  EXPECT_EQ(s.shareSheet().Share("x"), ShareOutcome::Unavailable);
}

// ---- the second network's banner ------------------------------------------------------

TEST(BannerTest, OneBannerPerUnitShownAgainOnEveryRequest) {
  ExternalServices external;
  auto network = std::make_unique<LocalBannerNetwork>();
  LocalBannerNetwork& banners = *network;
  external.Set(std::move(network));
  auto world = MakeWorld(std::move(external));
  // An empty scene is enough: loading it again later is what takes the strip away.
  world->SetSceneBuilder(1, [](World&) {});
  world->LoadScene(1);
  const std::string unit = "ca-app-pub-0000000000000000/0000000000";
  // One request as a press makes it: look up the unit's banner, load, show. The address is
  // returned so that callers can check they got the same object.
  auto request = [&](const std::string& id) {
    BannerView& banner = world->external().banners().Banner(id, BannerSize::Standard(), AdPosition::Bottom);
    banner.LoadAd(AdRequest{});
    banner.Show();
    return &banner;
  };
  // Objects marked for destruction can still be in the list, so they are left out of the count.
  auto strips = [&] {
    std::size_t n = 0;
    for (const auto& o : world->objects())
      if (o->name == "Second Banner" && !o->destroyPending()) ++n;
    return n;
  };

  BannerView* first = request(unit);
  for (int press = 0; press < 3; ++press) {
    EXPECT_EQ(request(unit), first);
    world->Frame(kDt);
  }
  EXPECT_EQ(banners.bannersCreated(), 1);
  EXPECT_EQ(strips(), 1u);
  EXPECT_TRUE(first->shown());
  GameObject* strip = world->Find("Second Banner");
  ASSERT_NE(strip, nullptr);
  // The position is the strip's centre. With a height of 75, its lower edge lies at
  // -(kCanvasHeight - 75) / 2 - 37.5, which is -kCanvasHeight / 2.
  EXPECT_FLOAT_EQ(strip->localPosition.y, -(kCanvasHeight - 75.0f) / 2);  // the bottom edge
  const UiImage* image = strip->GetComponent<UiImage>();
  // The picture may sit on the strip itself or on a direct child; the search stops at the first
  // one found.
  for (std::size_t i = 0; !image && i < strip->childCount(); ++i) image = strip->child(i)->GetComponent<UiImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_FLOAT_EQ(image->size.x, 480.0f);

  // A new scene took the strip: the same banner draws it once again.
  world->LoadScene(1);
  // The strip belonged to the old scene, while the banner belongs to the network and outlives it.
  // It must notice the loss, or the next request would draw nothing.
  EXPECT_FALSE(first->shown());
  EXPECT_EQ(request(unit), first);
  EXPECT_EQ(request(unit), first);
  EXPECT_EQ(strips(), 1u);
  EXPECT_TRUE(first->shown());

  // Not loaded, nothing shows; another unit is another banner.
  BannerView& unloaded = world->external().banners().Banner("other", BannerSize::Standard(), AdPosition::Top);
  unloaded.Show();
  EXPECT_FALSE(unloaded.shown());
  EXPECT_EQ(banners.bannersCreated(), 2);
  // An empty unit still yields a usable reference, but loading and showing it has no visible
  // effect.
  BannerView& nameless = world->external().banners().Banner("", BannerSize::Standard(), AdPosition::Bottom);
  nameless.LoadAd({});
  nameless.Show();
  EXPECT_FALSE(nameless.shown());
}

// ---- the social SDK -------------------------------------------------------------------

struct SocialWorld {
  // Not owned: the SDK lives in the world's services, so this pointer is good only as long as the
  // world beside it.
  LocalSocialSdk* sdk = nullptr;
  std::unique_ptr<World> world;
};
SocialWorld MakeSocialWorld(bool alreadyStarted, int managersPerScene = 1) {
  ExternalServices external;
  auto sdk = std::make_unique<LocalSocialSdk>();
  // This Init is counted too, which is why the "SDK already up" row expects one call: the manager
  // must add none.
  if (alreadyStarted) sdk->Init({});
  SocialWorld s{sdk.get(), nullptr};
  external.Set(std::move(sdk));
  s.world = MakeWorld(std::move(external));
  // The count is captured by value because the builder runs at LoadScene, after this function has
  // returned.
  s.world->SetSceneBuilder(1, [managersPerScene](World& w) {
    for (int i = 0; i < managersPerScene; ++i) w.CreateObject("Facebook").AddComponent<FacebookManager>();
  });
  return s;
}

std::size_t LiveManagers(World& world) {
  std::size_t n = 0;
  for (const auto& o : world.objects())
    if (!o->destroyPending() && o->GetComponent<FacebookManager>()) ++n;
  return n;
}

TEST(FacebookManagerTest, StartsTheSdkOnceAndReportsEachActivation) {
  struct Case {
    const char* name;
    bool alreadyStarted;
    int managersPerScene, loads;
    const char* firstLine;  // the manager's own log line at its first creation
    int initCalls, activations;
  };
  // Activations follow the loads, not the managers: two managers in each of three loads give 3,
  // not 6, as the spare one is removed before it reports. The SDK is started once however many
  // loads follow.
  const Case cases[] = {
      {"first start", false, 1, 1, "info: FB.init", 1, 1},
      {"SDK already up", true, 1, 1, "info: FB.IsInitialized", 1, 1},
      {"scene loaded three times", false, 1, 3, "info: FB.init", 1, 3},
      {"two in one scene", false, 2, 1, "info: FB.init", 1, 1},
      {"two in each of three loads", false, 2, 3, "info: FB.init", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Class-wide state outlives a world, so a manager remembered from the previous row would
    // change what this row's first one does.
    ResetClassWideState();
    SocialWorld s = MakeSocialWorld(c.alreadyStarted, c.managersPerScene);
    ::testing::internal::CaptureStderr();
    // Only the load is captured, with no frame run yet, so the line must come from the manager's
    // creation.
    s.world->LoadScene(1);
    const std::string firstLog = ::testing::internal::GetCapturedStderr();
    // The added newline makes the match reach the end of the logged line, so a longer message with
    // the same beginning does not pass.
    EXPECT_NE(firstLog.find(std::string(c.firstLine) + "\n"), std::string::npos) << firstLog;
    EXPECT_FALSE(s.sdk->autoLogAppEvents()) << "switched on when the object starts, not when made";
    s.world->Frame(kDt);
    EXPECT_TRUE(s.sdk->autoLogAppEvents());
    EXPECT_EQ(LiveManagers(*s.world), 1u);
    // Starts at 1 because the first load is done above: three loads mean two more rounds here.
    for (int load = 1; load < c.loads; ++load) {
      s.world->LoadScene(1);
      s.world->Frame(kDt);
      EXPECT_EQ(LiveManagers(*s.world), 1u);
    }
    EXPECT_TRUE(s.sdk->IsInitialized());
    EXPECT_EQ(s.sdk->initCalls(), c.initCalls);
    EXPECT_EQ(s.sdk->activations(), c.activations);
  }
  // Leaves no trace of the last row's world for tests that run later.
  ResetClassWideState();
}

}  // namespace
}  // namespace sc::testing
