#include "services/local_ad_service.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <span>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "services/ad_controls.h"

namespace sc {

namespace {
// A load time that no clock reaches: the placement stays as it is until Reload gives it a finite
// time.
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kSlack = 1e-6;  // sums of frame times are not exact

bool AllDigits(std::string_view s) {
  // all_of holds for an empty range, hence the separate empty test. The unsigned char matters
  // because isdigit is undefined for negative values.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Seconds left as shown on the card: whole seconds, rounded up.
std::string WholeSeconds(double left) {
  // 4.2 shows 5, while 3.0000005 shows 3 because the slack is taken off first. Zero or less
  // becomes ceil(-0.000001), which casts to 0.
  return std::to_string(static_cast<long long>(std::ceil(std::max(0.0, left) - kSlack)));
}

// A chance draw that leaves the seeded sequence alone when the answer is certain.
bool Draw(World& world, float chance) {
  if (chance <= 0) return false;
  if (chance >= 1) return true;
  return world.random().Value() < chance;
}
}  // namespace

// Matches the whole word, case included. Chance has no word here, so "chance" gives nullopt like
// any unknown text.
std::optional<AdMode> ParseAdMode(std::string_view text) {
  if (text == "fill") return AdMode::Fill;
  if (text == "nofill") return AdMode::NoFill;
  if (text == "fail") return AdMode::Fail;
  if (text == "skip") return AdMode::Skip;
  return std::nullopt;
}

// ---- the ad card ---------------------------------------------------------------------

// A full-window ad: it blocks touches below, counts down and ends as planned, then reports
// its outcome to the service from its own frame step. While it is up the world is
// suspended for it, as a phone's platform suspends the app under a full-screen ad, so its
// countdown runs on the frames' unscaled steps. An invisible card only carries the outcome
// of an ad that could not be shown.
class AdCard final : public ComponentOf<AdCard> {
 public:
  // Finish and Skip end by themselves, Fail ends on the first frame step, and Player waits for the
  // close or skip control however long the countdown has been over.
  enum class Plan { Finish, Fail, Skip, Player };

  // Not owned; with no service the card still runs and ends, but nobody is told.
  LocalAdService* service = nullptr;
  std::string placementId;
  Plan plan = Plan::Finish;
  bool holdsPlacement = false;  // the placement reloads when this card ends
  double length = 0, skipAfter = 0;
  Ref<UiText> countdown, caption;

  void Update() override {
    if (ended_) return;
    // Failing here and not in show means the caller hears the outcome only after show has
    // returned.
    if (plan == Plan::Fail) {
      End(ShowResult::Failed);
      return;
    }
    elapsed_ += world().time().unscaledDeltaTime;
    const bool over = elapsed_ + kSlack >= length;
    if (countdown) countdown->text = over ? std::string(adcard::kCountdownOver) : WholeSeconds(length - elapsed_);
    // The smaller limit wins: with skipAfter 5 and length 3 the skip comes at 3 seconds.
    if (plan == Plan::Skip && elapsed_ + kSlack >= std::min(skipAfter, length)) {
      End(ShowResult::Skipped);
    } else if (plan == Plan::Finish && over) {
      End(ShowResult::Finished);
    } else if (plan == Plan::Player && over && caption) {
      caption->text = "Close the ad to go on";
    }
  }

  // The close control: finished once the countdown has ended, skipped before.
  void Close() {
    // The plan is tested here as well as in the button's interactable flag, since an operation can
    // be called by name.
    if (plan == Plan::Player) End(elapsed_ + kSlack >= length ? ShowResult::Finished : ShowResult::Skipped);
  }
  // The skip control of an interstitial.
  void Skip() {
    if (plan == Plan::Player) End(ShowResult::Skipped);
  }

  void OnDestroy() override {
    // Gone with its scene before it ended: the ad ends without an outcome.
    if (!ended_ && service) service->CardEnded(placementId, holdsPlacement, std::nullopt);
    ended_ = true;
  }

  std::span<const NamedOp> Operations() const override {
    // Buttons hold their operation as a string, so these names must match those show passes to
    // AddControl. The array is static because the returned span only points at it.
    static constexpr NamedOp ops[] = {Op<&AdCard::Close>("Close"), Op<&AdCard::Skip>("Skip")};
    return ops;
  }

 private:
  void End(ShowResult result) {
    // Set before Destroy, so that OnDestroy does not report the same card a second time without an
    // outcome. The service is told last, as its listeners may load another scene.
    ended_ = true;
    world().Destroy(gameObject());
    if (service) service->CardEnded(placementId, holdsPlacement, result);
  }

  double elapsed_ = 0;
  bool ended_ = false;
};

namespace {
const Color kScreen = Color::FromBytes(12, 12, 20, 250);
const Color kPanel = Color::FromBytes(60, 64, 96, 255);
const Color kControl = Color::FromBytes(236, 236, 244, 255);
const Color kControlText = Color::FromBytes(20, 20, 30, 255);
const Color kText = Color::FromBytes(245, 245, 255, 255);
const Color kFaint = Color::FromBytes(190, 196, 220, 255);
const Color kArtFallback = Color::FromBytes(58, 123, 213, 255);  // the art's own blue

UiText& AddText(World& world, GameObject& parent, std::string name, Vec2 at, std::string text, float size, Color color,
                Vec2 box = {480, 60}) {
  GameObject& o = world.CreateObject(std::move(name), &parent);
  o.localPosition = {at.x, at.y, 0};
  auto& t = o.AddComponent<UiText>();
  t.text = std::move(text);
  t.fontSize = size;
  t.color = color;
  t.size = box;
  return t;
}

UiImage& AddImage(World& world, GameObject& parent, std::string name, Vec2 at, Vec2 size, Color color) {
  GameObject& o = world.CreateObject(std::move(name), &parent);
  o.localPosition = {at.x, at.y, 0};
  auto& image = o.AddComponent<UiImage>();
  image.size = size;
  image.color = color;
  return image;
}

void AddControl(World& world, GameObject& parent, std::string name, Vec2 at, Vec2 size, std::string label, AdCard& card,
                std::string operation, bool interactable) {
  // The name is copied, not moved, because the label's name is built from it below.
  UiImage& image = AddImage(world, parent, name, at, size, kControl);
  auto& button = image.gameObject().AddComponent<UiButton>();
  button.target = Ref<Component>(&card);
  button.operation = std::move(operation);
  button.size = size;
  button.interactable = interactable;
  // The text is half the control's height: a control 70 high gets a font size of 35.
  AddText(world, image.gameObject(), name + " Label", {}, std::move(label), size.y * 0.5f, kControlText, size);
}

// Gives the banner's centre so that its edges touch the canvas's. On the 540 x 960 canvas a 480 x
// 75 banner has x = 270 - 240 = 30 and y = 480 - 37.5 = 442.5, so BottomCenter is (0, -442.5).
Vec2 BannerAt(BannerPosition position, Vec2 size) {
  const float x = kCanvasWidth * 0.5f - size.x * 0.5f, y = kCanvasHeight * 0.5f - size.y * 0.5f;
  switch (position) {
    case BannerPosition::TopLeft:
      return {-x, y};
    case BannerPosition::TopCenter:
      return {0, y};
    case BannerPosition::TopRight:
      return {x, y};
    case BannerPosition::Center:
      return {0, 0};
    case BannerPosition::BottomLeft:
      return {-x, -y};
    case BannerPosition::BottomCenter:
      return {0, -y};
    case BannerPosition::BottomRight:
      return {x, -y};
  }
  // Only a value outside the enum's listed cases gets here; it is treated as BottomCenter.
  return {0, -y};
}
constexpr Vec2 kBannerSize{480, 75};
}  // namespace

// ---- the service ---------------------------------------------------------------------

LocalAdService::LocalAdService() : LocalAdService(Config{}) {
  config_.ids.placementId_Video = "unset-interstitial";
  config_.ids.placementId_RewardedVideo = "unset-rewarded";
  config_.ids.placementId_Banner = "unset-banner";
  // The delegated constructor has already filled the list from the ids in Config{}, so it is
  // emptied and built again from the names just set.
  placements_.clear();
  placements_.push_back({config_.ids.placementId_Video});
  placements_.push_back({config_.ids.placementId_RewardedVideo});
  placements_.push_back({config_.ids.placementId_Banner, true});
}

// Empty ids get no placement, and a repeated id gets one entry, the first: a banner id equal to a
// video id stays a full-screen placement.
LocalAdService::LocalAdService(Config config) : config_(std::move(config)) {
  for (const std::string* id : {&config_.ids.placementId_Video, &config_.ids.placementId_RewardedVideo})
    if (!id->empty() && !Find(*id)) placements_.push_back({*id});
  if (!config_.ids.placementId_Banner.empty() && !Find(config_.ids.placementId_Banner))
    placements_.push_back({config_.ids.placementId_Banner, true});
}

LocalAdService::~LocalAdService() = default;

// The pointer leads into placements_, which only the constructors fill here, so callers keep it
// across calls to listeners.
LocalAdService::Placement* LocalAdService::Find(std::string_view id) {
  for (auto& p : placements_)
    if (p.id == id) return &p;
  return nullptr;
}
const LocalAdService::Placement* LocalAdService::Find(std::string_view id) const {
  for (const auto& p : placements_)
    if (p.id == id) return &p;
  return nullptr;
}

// Without a world the clock reads 0, which lets initialize set load times before a world is there.
double LocalAdService::Now() const { return world_ ? world_->time().time : 0; }

// Starts a load: from time 10 with a delay of 3, the placement can become ready at 13. Until then
// it is Waiting.
void LocalAdService::Reload(Placement& p, double from) {
  p.state = PlacementState::Waiting;
  p.loadAt = from + (p.banner ? config_.bannerDelay : config_.readyDelay);
}

template <class F>
void LocalAdService::ForEachListener(F&& call) {
  // An entry whose component is gone is dropped before the copy is made, so the list does not grow
  // with each scene.
  std::erase_if(listeners_, [](const Listener& l) { return !l.alive; });
  // A copy: a listener may add listeners (or load a scene) from its callback.
  const std::vector<Listener> now = listeners_;
  // Tested again for each call, because an earlier callback may have destroyed a later listener.
  // One added during the round first hears the next event.
  for (const Listener& l : now)
    if (l.alive) call(*l.listener);
}

void LocalAdService::Error(const std::string& message) {
  log::Warning("ads: " + message);
  ForEachListener([&](AdServiceListener& l) { l.OnAdsDidError(message); });
}

void LocalAdService::addListener(AdServiceListener& listener) {
  // The component is needed for its Ref, which tells when the listener has gone; the bare
  // interface pointer could not.
  auto* component = dynamic_cast<Component*>(&listener);
  if (!component) {
    log::Error("ads: a listener must be a scene component");
    return;
  }
  // The alive test lets a new component register even when it lies at the address of a dead one.
  for (const Listener& l : listeners_)
    if (l.listener == &listener && l.alive) return;
  listeners_.push_back({Ref<Component>(component), &listener});
}

void LocalAdService::initialize(const std::string& gameId, bool testMode) {
  if (initialized_) {
    // Every load of the game scene initialises again: the loaded placements stay.
    if (gameId != gameId_) log::Warning("ads: already initialised with another game id; keeping it");
    return;
  }
  // This return leaves initialized_ false, so a later call with a proper id can still succeed.
  if (!AllDigits(gameId)) {
    Error("cannot initialise: the game id is not configured");
    return;
  }
  initialized_ = true;
  testMode_ = testMode;
  gameId_ = gameId;
  for (auto& p : placements_) Reload(p, Now());
  log::Info("ads: initialised with game " + gameId + (testMode ? " (test mode)" : ""));
}

// Moves a placement on if its load is due. Ready lasts until the ad is shown, while NoFill is
// tried again when its new load time comes. Without a world nothing changes.
void LocalAdService::Refresh(Placement& p) {
  if (!initialized_) {
    p.state = PlacementState::NotAvailable;
    return;
  }
  if (p.state == PlacementState::Ready || !world_ || Now() + kSlack < p.loadAt) return;
  bool filled = false;
  switch (config_.mode) {
    case AdMode::NoFill:
      filled = false;
      break;
    case AdMode::Fill:
    case AdMode::Fail:
    case AdMode::Skip:
      filled = true;
      break;
    case AdMode::Chance:
      filled = Draw(*world_, config_.fillChance);
      break;
  }
  if (!filled) {
    p.state = PlacementState::NoFill;
    // A forced no-fill never fills; otherwise the next load is tried later.
    p.loadAt = config_.mode == AdMode::NoFill ? kNever : Now() + (p.banner ? config_.bannerDelay : config_.readyDelay);
    return;
  }
  // The state is set before the listeners are called, so one that asks about this placement from
  // its callback finds it Ready and does not start the load step again.
  p.state = PlacementState::Ready;
  ForEachListener([&](AdServiceListener& l) { l.OnAdsReady(p.id); });
}

bool LocalAdService::fullScreenBusy() const { return static_cast<bool>(card_); }

// Asking is not passive: it may finish a load, draw a chance and call OnAdsReady before it
// returns. An id that is not in the list is Disabled, but before initialisation every id is
// NotAvailable.
PlacementState LocalAdService::placementState(const std::string& placementId) {
  Placement* p = Find(placementId);
  if (!initialized_) return PlacementState::NotAvailable;
  if (!p) return PlacementState::Disabled;
  Refresh(*p);
  // One full-screen ad at a time: the others wait until it has ended.
  if (!p->banner && fullScreenBusy() && p->state == PlacementState::Ready) return PlacementState::Waiting;
  return p->state;
}

// Each question is counted for a known id, even before initialisation.
bool LocalAdService::isReady(const std::string& placementId) {
  if (Placement* p = Find(placementId)) ++p->readyChecks;
  return placementState(placementId) == PlacementState::Ready;
}

void LocalAdService::show(const std::string& placementId) {
  if (!world_) {
    log::Error("ads: show without a world to show in");
    return;
  }
  World& world = *world_;
  Placement* p = Find(placementId);
  if (p) ++p->shows;
  const PlacementState state = placementState(placementId);
  const bool rewarded = placementId == config_.ids.placementId_RewardedVideo;
  if (state != PlacementState::Ready || p->banner) {
    // The outcome still arrives later, as a failure, like any other.
    Error("cannot show '" + placementId + "': " + (p && p->banner ? "a banner placement" : PlacementStateName(state)));
    GameObject& carrier = world.CreateObject("Ad Outcome");
    auto& card = carrier.AddComponent<AdCard>();
    card.service = this;
    card.placementId = placementId;
    card.plan = AdCard::Plan::Fail;
    return;
  }

  AdCard::Plan plan = AdCard::Plan::Finish;
  switch (config_.mode) {
    case AdMode::Fill:
      plan = AdCard::Plan::Finish;
      break;
    case AdMode::Fail:
      plan = AdCard::Plan::Fail;
      break;
    case AdMode::Skip:
      plan = AdCard::Plan::Skip;
      break;
    case AdMode::NoFill:
      plan = AdCard::Plan::Fail;
      break;  // never ready, so never here
    case AdMode::Chance:
      if (Draw(world, config_.failChance))
        plan = AdCard::Plan::Fail;
      else
        plan = config_.interactive ? AdCard::Plan::Player : AdCard::Plan::Finish;
      break;
  }
  p->state = PlacementState::Waiting;  // shown: it loads again once this ad has ended
  p->loadAt = kNever;

  GameObject& root = world.CreateObject(std::string(adcard::kCard));
  auto& group = root.AddComponent<CanvasGroup>();
  group.blocksRaycasts = true;
  group.interactable = true;
  // Over every panel of the game, and every press is the card's.
  root.AddComponent<UiModal>().layer = 1;
  auto& card = root.AddComponent<AdCard>();
  card.service = this;
  card.placementId = placementId;
  card.plan = plan;
  card.holdsPlacement = true;
  card.length = config_.cardLength;
  card.skipAfter = config_.skipAfter;
  // A raycast target over the whole window: nothing below it can be pressed.
  AddImage(world, root, "Ad Screen", {}, kCoverSize, kScreen);
  // The house ad's poster stands where a network's creative would; a missing sprite leaves
  // a plain tile. The card keeps its count of parts (the state lines count objects).
  UiImage& art = AddImage(world, root, "Ad Art", {0, 130}, {330, 330}, kArtFallback);
  art.raycastTarget = false;
  try {
    art.sprite = &world.assets().GetSprite(config_.houseAd.art);
    art.color = Color{1, 1, 1, 1};
  } catch (const std::exception& e) {
    log::Warning(std::string("ads: the house ad's art is missing: ") + e.what());
  }
  // What a player sees of an ad, never the game's placement ids.
  AddText(world, root, "Ad Sponsor", {0, 325}, testMode_ ? "Sponsored (test ad)" : "Sponsored", 22, kFaint);
  AddText(world, root, "Ad Title", {0, -75}, config_.houseAd.title, 52, kText);
  card.caption = &AddText(world, root, "Ad Caption", {0, -125},
                          rewarded ? "Watch to the end for the reward" : config_.houseAd.tagline, 24, kFaint);
  card.countdown = &AddText(world, root, std::string(adcard::kCountdown), {0, -200}, WholeSeconds(card.length), 64,
                            kText, {300, 90});
  const bool player = plan == AdCard::Plan::Player;
  AddControl(world, root, std::string(adcard::kClose), {kCanvasWidth * 0.5f - 50, kCanvasHeight * 0.5f - 50}, {70, 70},
             "X", card, "Close", player);
  // The close and skip controls keep to the window's corners, as a phone ad's do.
  UiAnchor::Pin(*root.children().back(), UiAnchor::kTopRight);
  if (!rewarded) {
    AddControl(world, root, std::string(adcard::kSkip), {kCanvasWidth * 0.5f - 110, -kCanvasHeight * 0.5f + 170},
               {180, 70}, "SKIP", card, "Skip", player);
    UiAnchor::Pin(*root.children().back(), UiAnchor::kBottomRight);
  }
  card_ = Ref<GameObject>(&root);
  // The game stands still under the card from the next frame until the card has ended.
  world.Suspend(root);
  log::Info("ads: showing '" + placementId + "'");
  ForEachListener([&](AdServiceListener& l) { l.OnAdsDidStart(placementId); });
}

void LocalAdService::CardEnded(const std::string& placementId, bool holdsPlacement, std::optional<ShowResult> result) {
  if (holdsPlacement) {
    card_.reset();
    // The app is back before it hears how the ad ended, as on a phone.
    if (world_) world_->Resume();
    if (Placement* p = Find(placementId)) Reload(*p, Now());
  }
  if (!result) {
    log::Info("ads: '" + placementId + "' went with its scene");
    return;
  }
  log::Info("ads: '" + placementId + "' ended " + ShowResultName(*result));
  ForEachListener([&](AdServiceListener& l) { l.OnAdsDidFinish(placementId, *result); });
}

void LocalAdService::showBanner(const std::string& placementId) {
  Placement* p = Find(placementId);
  // The state question also finishes a due load, so a banner can be shown without an earlier
  // isReady.
  if (!p || !p->banner || placementState(placementId) != PlacementState::Ready || !world_) {
    Error("cannot show the banner '" + placementId + "'");
    return;
  }
  World& world = *world_;
  // A hidden strip is used again for the same placement. It is built anew for another id, or when
  // the old one has gone with its scene.
  if (!banner_ || bannerPlacement_ != placementId) {
    if (banner_) world.Destroy(*banner_);
    UiImage& strip = AddImage(world, world.CreateObject("Ad Banner"), "Ad Banner Strip", {}, kBannerSize, kPanel);
    AddText(world, strip.gameObject(), "Ad Banner Text", {}, "AD  Sponsored", 26, kText, kBannerSize);
    // The root is kept, not the strip, so that moving, pinning and hiding take the picture and its
    // text together.
    banner_ = Ref<GameObject>(strip.gameObject().parent());
    bannerPlacement_ = placementId;
  }
  const Vec2 at = BannerAt(bannerPosition_, kBannerSize);
  banner_->localPosition = {at.x, at.y, 0};
  // Along the window's edge or in its corner, whatever the window's shape.
  const auto side = [](float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; };
  // Only the signs count: BottomCenter's (0, -442.5) pins to (0, -1), the middle of the bottom
  // edge.
  UiAnchor::Pin(*banner_, {side(at.x), side(at.y)});
  banner_->SetActive(true);
}

// Counts each call, even with no banner up. The object is only switched off, ready for the next
// showBanner.
void LocalAdService::hideBanner() {
  ++bannerHides_;
  if (banner_) banner_->SetActive(false);
}

bool LocalAdService::bannerShown() const { return banner_ && banner_->activeSelf(); }

int LocalAdService::readyChecks(std::string_view placementId) const {
  const Placement* p = Find(placementId);
  return p ? p->readyChecks : 0;
}

int LocalAdService::shows(std::string_view placementId) const {
  const Placement* p = Find(placementId);
  return p ? p->shows : 0;
}

// Null when no full-screen ad is up; the carrier of a refused show is not reported here.
GameObject* LocalAdService::card() const { return card_.get(); }

}  // namespace sc
