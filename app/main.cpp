// snake-climb: the game in a window, or headless for tests, bots and replays.
#include <stdio_ext.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "bot/bot.h"
#include "flow/class_wide_state.h"
#include "flow/conversions.h"
#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "game/rules.h"
#include "platform/backend/ffmpeg/ffmpeg_video_decoder.h"
#include "platform/backend/sdl/asset_folder.h"
#include "platform/backend/sdl/sdl_audio.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/core/log.h"
#include "platform/core/text_escape.h"
#include "platform/core/world.h"
#include "platform/io/assets.h"
#include "platform/io/atomic_file.h"
#include "platform/io/command_line.h"
#include "platform/io/event_script.h"
#include "platform/io/file_checks.h"
#include "platform/io/input_recorder.h"
#include "platform/io/prefs_store.h"
#include "platform/io/window_memory.h"
#include "platform/render/renderer.h"
#include "platform/ui/virtual_finger.h"
#include "record/game_recorder.h"
#include "record/local_ads.h"
#include "scenes/game_scene.h"
#include "scenes/settings.h"
#include "scenes/splash_scene.h"
#include "services/clipboard_share_sheet.h"
#include "services/http_client.h"
#include "services/http_world_board.h"
#include "services/local_ad_service.h"
#include "services/local_banner_network.h"
#include "services/local_social_sdk.h"
#include "services/player_identity.h"
#include "services/record_uploader.h"
#include "services/sdl_link_opener.h"
#include "services/sqlite_leaderboard.h"
#include "snake/snake_movement.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/backend/web/web_page.h"
#include "platform/backend/web/web_share_sheet.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "scenes/control_names.h"
#include "scenes/skin_builder.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kBadInput = 2;

#ifdef __EMSCRIPTEN__
// The browser build: one thread, frames driven by the page, saves written through to the
// browser's storage.
constexpr bool kInBrowser = true;
constexpr int kRunGoesOn = -1;  // Run's answer when the page's frames carry the run on
#else
constexpr bool kInBrowser = false;
#endif

// Something about the run's outside world that stops it before it starts (exit 2).
struct StartError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The files the run will write are checked before anything else happens: a device, a
// FIFO, a socket or a folder named as a file is refused, never replaced, and a screenshot
// that could not be saved at the end is found now rather than after the whole run.
void CheckOutputFiles(const sc::Options& options, const fs::path& prefs, const fs::path& leaderboard) {
  // Both are written to a temp beside them, whose name must fit the folder too.
  if (options.screenshot) {
    if (const std::string problem = sc::NewFileProblem(*options.screenshot, sc::TempSuffix()); !problem.empty())
      throw StartError("--screenshot " + sc::QuotePath(*options.screenshot) + ": " + problem);
  }
  if (options.record) {
    if (const std::string problem = sc::NewFileProblem(*options.record, sc::TempSuffix()); !problem.empty())
      throw StartError("--record " + sc::QuotePath(*options.record) + ": " + problem);
  }
  if (const std::string problem = sc::ReplaceableFileProblem(prefs); !problem.empty()) {
    throw StartError((options.prefs ? "--prefs " : "prefs file ") + sc::QuotePath(prefs) + ": " + problem);
  }
  if (const std::string problem = sc::ReplaceableFileProblem(leaderboard); !problem.empty()) {
    throw StartError((options.leaderboard ? "--leaderboard " : "leaderboard file ") + sc::QuotePath(leaderboard) +
                     ": " + problem);
  }
}

// A window needs a display; without one SDL would fall back to drawing nowhere.
void CheckDisplay() {
  if (kInBrowser) return;  // the page's canvas
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return;
  }
  throw StartError(
      "no display found (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset); "
      "use --headless to run without a window");
}

// What the run writes to stderr while one of these lives is held, and written out when it
// goes, unless Drop discarded it: a start that is refused says so in its one line, without
// the chatter of what it started on the way. (A crash while held loses the held lines; the
// sanitizers write past stdio and are not held.)
class HeldStderr {
 public:
  HeldStderr() : buffer_(std::make_unique<char[]>(kSize)) {
    std::fflush(stderr);
    held_ = std::setvbuf(stderr, buffer_.get(), _IOFBF, kSize) == 0;
  }
  ~HeldStderr() {
    if (!held_) return;
    std::fflush(stderr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
  }
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;
  void Drop() {
    if (held_) __fpurge(stderr);
  }

 private:
  static constexpr std::size_t kSize = 64 * 1024;  // more is written out early, in order
  std::unique_ptr<char[]> buffer_;
  bool held_ = false;
};

// Whether SDL_VIDEODRIVER names `driver`: SDL takes a comma-separated list, in any case.
bool VideoDriverAskedFor(std::string_view driver) {
  const char* env = std::getenv("SDL_VIDEODRIVER");
  std::string_view list = env ? env : "";
  const auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    if (lower(list.substr(0, comma)) == lower(driver)) return true;
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return false;
}

// The display variables that are set, for a message: "DISPLAY=':4321'".
std::string DisplaySettings() {
  std::string out;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    if (!out.empty()) out += ", ";
    out += std::string(name) + "=" + sc::QuoteText(value, 80);
  }
  return out;
}

// SDL's video for a window, started before anything is built. A display that is named but
// gone (a stale DISPLAY) makes SDL fall back to a driver that draws nowhere, and the game
// would run unseen and unpaced; such a driver is used only when SDL_VIDEODRIVER asks for
// it, as the tests' hidden windows do. A refusal is the run's one line: what the drivers
// SDL tried said on the way is dropped.
std::unique_ptr<sc::SdlVideo> OpenVideo() {
  CheckDisplay();
  HeldStderr held;
  std::unique_ptr<sc::SdlVideo> video;
  try {
    video = std::make_unique<sc::SdlVideo>();
  } catch (const std::runtime_error& e) {
    held.Drop();
    throw StartError(sc::EscapeText(e.what()) + " (" + DisplaySettings() + "); use --headless to run without a window");
  }
  if (const std::string driver = video->driver(); sc::SdlVideo::ShowsNothing(driver) && !VideoDriverAskedFor(driver)) {
    held.Drop();
    throw StartError("no display could be opened (" + DisplaySettings() + "): SDL fell back to its " +
                     sc::QuoteText(driver, 40) + " video driver, which shows nothing; use --headless to run without " +
                     "a window, or SDL_VIDEODRIVER=" + sc::EscapeText(driver) + " to ask for that driver");
  }
  return video;
}

// With no --prefs, and HOME and XDG_DATA_HOME naming no absolute folder, the data files go
// under the current folder: the player is told where, as a run started from elsewhere
// will not find them.
void WarnOfDataInCurrentFolder(const sc::Options& options, const fs::path& prefs) {
  if (options.prefs || !prefs.is_relative()) return;
  std::error_code ec;
  const fs::path absolute = fs::absolute(prefs, ec);
  sc::log::Warning(
      "HOME and XDG_DATA_HOME give no absolute data folder: the preferences and the leaderboard are kept in " +
      (ec ? std::string("the current folder") : sc::QuotePath(absolute.parent_path()) + ", under the current folder") +
      " (--prefs FILE puts them elsewhere)");
}

// The assets folder: beside the binary (as installed), else SNAKE_ASSETS, else the source tree.
fs::path AssetsRoot() { return sc::FindAssetFolder(SNAKE_SOURCE_DIR); }

// SNAKE_VSYNC=off (or 0): a window presents at once and its frames are not paced to the
// display, for tests and measurements that want to run as fast as they can.
bool VsyncWanted() {
  const char* env = std::getenv("SNAKE_VSYNC");
  const std::string_view v = env ? env : "";
  return !(v == "off" || v == "0");
}

// Keeps a window run from spinning faster than its display when presenting does not wait
// for the display's refresh: each frame waits out what is left of one refresh period.
class FramePacer {
 public:
  explicit FramePacer(int refreshRate)
      : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshRate))),
        next_(Clock::now()) {}
  void Wait() {
    next_ += period_;
    const auto now = Clock::now();
    if (next_ > now)
      std::this_thread::sleep_until(next_);
    else if (now - next_ > period_)
      next_ = now;  // fell behind (a slow frame, a stop in a debugger): no catching up
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::duration period_;
  Clock::time_point next_;
};

// Game overs and revives seen so far, counted from the state's changes between frames.
struct PlayCount {
  long long games = 0, revives = 0;
  sc::GameController::GameState last = sc::GameController::GameState::MENU;
  void Observe(sc::GameController::GameState now) {
    using S = sc::GameController::GameState;
    if (now == S::GAMEOVER && last != S::GAMEOVER) ++games;
    if (now == S::GAME && last == S::REVIVE) ++revives;
    last = now;
  }
};

// The local ad stand-in with the settings' ids, timing and chances; --ads forces outcomes.
std::unique_ptr<sc::AdService> MakeAdService(const sc::Settings::Ads& ads, const std::optional<std::string>& mode,
                                             bool interactive) {
  return sc::MakeLocalAds(ads, mode ? sc::ParseAdMode(*mode).value_or(sc::AdMode::Chance) : sc::AdMode::Chance,
                          interactive);
}

// The desktop's stand-ins of the phone's services.
void SetExternalServices(sc::WorldServices& services, bool headless) {
  sc::ExternalServices& external = services.external;
  external.Set(std::unique_ptr<sc::SocialSdk>(std::make_unique<sc::LocalSocialSdk>()));
#ifdef __EMSCRIPTEN__
  external.Set(std::unique_ptr<sc::ShareSheet>(std::make_unique<sc::WebShareSheet>()));
#else
  external.Set(std::unique_ptr<sc::ShareSheet>(std::make_unique<sc::ClipboardShareSheet>()));
#endif
  if (!headless) external.Set(std::unique_ptr<sc::LinkOpener>(std::make_unique<sc::SdlLinkOpener>()));
  external.Set(std::unique_ptr<sc::BannerNetwork>(std::make_unique<sc::LocalBannerNetwork>()));
}

#ifdef __EMSCRIPTEN__
// The browser's leaderboard: the local one, each game written through to the browser's
// storage once it is in the file.
class KeptLeaderboard final : public sc::Leaderboard {
 public:
  explicit KeptLeaderboard(std::unique_ptr<sc::Leaderboard> board) : board_(std::move(board)) {}
  const std::string& name() const override { return board_->name(); }
  using sc::Leaderboard::RecordGame;
  bool RecordGame(std::int64_t score, std::int32_t length, std::chrono::sys_seconds playedAt,
                  std::string record) override {
    const bool kept = board_->RecordGame(score, length, playedAt, std::move(record));
    sc::web::SaveStorage();
    return kept;
  }
  std::optional<sc::LeaderboardEntry> LocalUserScore() override { return board_->LocalUserScore(); }
  std::vector<sc::LeaderboardEntry> Top(int count) override { return board_->Top(count); }

 private:
  std::unique_ptr<sc::Leaderboard> board_;
};
#endif

// The local leaderboard, which first takes in the best score stored so far. Opened once the
// scene has loaded (a broken install makes no database) and before the first frame, whose
// menu start asks it for the player's entry.
void OpenLeaderboard(sc::World& world, const fs::path& file, sc::RecordUploader* uploader) {
  const auto storedBest = sc::TruncateToInt64(world.prefs().GetFloat(sc::keys::BestScore));
  sc::SqliteLeaderboard::Options options;
  if (uploader) options.recordsWritten = [uploader] { uploader->Wake(); };
  options.writeOnFrameThread = kInBrowser;
  std::unique_ptr<sc::Leaderboard> board = std::make_unique<sc::SqliteLeaderboard>(file, storedBest, options);
#ifdef __EMSCRIPTEN__
  board = std::make_unique<KeptLeaderboard>(std::move(board));
#endif
  world.external().Set(std::move(board));
}

// The world leaderboard's address: --server, else the "server" kept in player.json (which
// the player may set there); none leaves the game as it plays alone.
std::optional<std::string> ServerAddress(const sc::Options& options, const fs::path& identityFile) {
  if (options.server) return options.server;
  return sc::KeptServerAddress(identityFile);
}

// The sender of records to the world leaderboard, when there is one.
std::unique_ptr<sc::RecordUploader> StartUploader(const sc::Options& options, const fs::path& prefsFile,
                                                  const fs::path& leaderboardFile,
                                                  std::unique_ptr<sc::WorldBoard>& board) {
  const fs::path identityFile = sc::IdentityPathBeside(prefsFile);
  const std::optional<std::string> server = ServerAddress(options, identityFile);
  if (!server && !options.name) return nullptr;  // playing alone: nothing is made or kept
  sc::PlayerIdentity identity;
  try {
    identity = sc::LoadOrMakeIdentity(identityFile, options.name);
  } catch (const std::invalid_argument& e) {
    throw StartError(e.what());
  }
  if (!server) return nullptr;
#ifdef __EMSCRIPTEN__
  // The page has no sockets to send records with (yet): it plays alone.
  (void)leaderboardFile, (void)board;
  throw StartError("--server: the browser build sends no records to a world leaderboard");
#else
  std::string why;
  std::unique_ptr<sc::HttpClient> http = sc::MakeHttpClient(*server, &why);
  if (!http) throw StartError("--server " + sc::QuoteText(*server, 80) + ": " + why);
  sc::log::Info("world leaderboard: " + sc::EscapeText(*server) + " as " + sc::QuoteText(identity.name, 40));
  if (std::unique_ptr<sc::HttpClient> asking = sc::MakeHttpClient(*server, &why))
    board = std::make_unique<sc::HttpWorldBoard>(std::move(asking), identity.install);
  sc::RecordUploader::Options sending;
  sending.install = identity.install;
  sending.name = identity.name;
  return std::make_unique<sc::RecordUploader>(leaderboardFile, std::move(http), std::move(sending));
#endif
}

// What this run is, as a recording's header says it: a replay warns where they differ.
sc::RecordedRunHeader ThisRun(const sc::Options& options, std::string settingsHash) {
  return {.seed = options.seed,
          .settingsHash = std::move(settingsHash),
          .splashSkipped = options.skipSplash,
          .rules = sc::kRulesVersion};
}

// One JSON line that scripts compare between runs.
std::string StateLine(const sc::World& world, const PlayCount& count) {
  using GC = sc::GameController;
  const GC* gc = GC::_instance.get();
  const std::size_t segments = gc && gc->SM ? gc->SM->BodyParts.size() : 0;
  std::string line = "{\"state\":\"";
  line += sc::GameStateName(GC::gameState);
  line += "\",\"score\":" + std::to_string(GC::SCORE);
  line += ",\"best\":" + std::to_string(GC::BESTSCORE);
  line += ",\"segments\":" + std::to_string(segments);
  line += ",\"frames\":" + std::to_string(world.time().frameCount);
  line += ",\"objects\":" + std::to_string(world.objectCount());
  line += std::string(",\"paused\":") + (gc && gc->paused() ? "true" : "false");
  line += ",\"games\":" + std::to_string(count.games);
  line += ",\"revives\":" + std::to_string(count.revives);
  line += ",\"scene\":" + std::to_string(world.sceneIndex());
  line += ",\"rules\":" + std::to_string(sc::kRulesVersion);
  line += "}";
  return line;
}

// The files a run reads and writes, found from the command line. The ones it writes are
// checked first, before anything is read.
struct RunFiles {
  fs::path prefs, leaderboard, assets, settings;
};

// The asset files the run may read, for the check that nothing written is one of them. A
// folder given through SNAKE_ASSETS may be anything: only so many entries are looked at.
void AddAssetFiles(std::vector<sc::RunFile>& list, const fs::path& root) {
  constexpr int kMostEntries = 10000;
  std::error_code ec;
  int seen = 0;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end && ++seen <= kMostEntries; it.increment(ec)) {
    std::error_code typeEc;
    if (it->is_regular_file(typeEc))
      list.push_back({"the asset " + it->path().lexically_relative(root).string(), it->path(), false});
  }
}

// Every file the run writes (the options' and those made beside them) and reads, written
// ones first.
std::vector<sc::RunFile> RunFileList(const sc::Options& options, const RunFiles& files) {
  std::vector<sc::RunFile> list;
  const auto written = [&list](std::string name, fs::path path, bool withTemps) {
    list.push_back({std::move(name), std::move(path), true, withTemps});
  };
  // A file made beside another, named after it: "window.json beside --prefs".
  const auto beside = [&written](const std::string& owner, const fs::path& path, bool withTemps) {
    written(sc::EscapePath(path.filename()) + " beside " + owner, path, withTemps);
  };
  if (options.screenshot) written("--screenshot", *options.screenshot, true);
  if (options.record) written("--record", *options.record, true);
  const std::string prefs = options.prefs ? "--prefs" : "the prefs file";
  written(prefs, files.prefs, true);
  beside(prefs, fs::path(sc::FollowLinks(files.prefs)) += ".bad", false);  // a damaged file set aside
  beside(prefs, sc::WindowMemoryPath(files.prefs), true);
  beside(prefs, sc::IdentityPathBeside(files.prefs), true);
  const std::string leaderboard = options.leaderboard ? "--leaderboard" : "the leaderboard file";
  written(leaderboard, files.leaderboard, false);
  // SQLite's journals, and a damaged database set aside with them.
  for (const char* bad : {"", ".bad"}) {
    for (const char* side : {"", "-journal", "-wal", "-shm"}) {
      if (*bad || *side) beside(leaderboard, fs::path(files.leaderboard) += std::string(bad) + side, false);
    }
  }
  list.push_back({options.settings ? "--settings" : "the settings file", files.settings, false});
  if (options.events) list.push_back({"--events", *options.events, false});
  AddAssetFiles(list, files.assets);
  return list;
}

// Two options (or an option and a file made beside another) that name one file would
// destroy it: refused before anything is opened for writing.
void CheckSharedFiles(const sc::Options& options, const RunFiles& files) {
  if (const std::string problem = sc::SharedFileProblem(RunFileList(options, files)); !problem.empty())
    throw StartError(problem);
}

RunFiles FindRunFiles(const sc::Options& options) {
  RunFiles files;
  files.prefs = options.prefs.value_or(sc::JsonPrefsStore::DefaultPath());
  files.leaderboard = options.leaderboard.value_or(sc::SqliteLeaderboard::PathBeside(files.prefs));
  files.assets = AssetsRoot();
  files.settings = options.settings.value_or(files.assets / "settings.json");
  CheckOutputFiles(options, files.prefs, files.leaderboard);
  CheckSharedFiles(options, files);
  return files;
}

// The events a run plays (--events: a recording or a hand-written script) and what they
// say about the run.
struct Replay {
  std::vector<sc::InputEvent> script;
  std::string settingsHash;  // of the settings file: a recording names the one it ran with
  bool recordedInWindow = false;
  std::optional<long long> frames;  // the run's length; none runs until it quits
};

Replay LoadReplay(const sc::Options& options, const fs::path& settingsFile) {
  Replay replay;
  if (options.events) replay.script = sc::LoadEventScript(*options.events);
  replay.settingsHash = sc::FileHash(settingsFile);
  if (options.events) {
    // A recording replays as it ran only with the seed and settings it was made with.
    const sc::FileText text = sc::ReadRegularFile(*options.events, sc::kMaxEventScriptBytes);
    for (const std::string& m :
         sc::ReplayMismatches(sc::ReadRecordedRunHeader(text.text), ThisRun(options, replay.settingsHash)))
      sc::log::Warning(sc::EscapePath(*options.events) + ": " + m);
  }
  // A run recorded in a window had ad cards that wait for a player's close; a replay
  // plays them the same way.
  replay.recordedInWindow = std::any_of(replay.script.begin(), replay.script.end(),
                                        [](const sc::InputEvent& e) { return e.kind == sc::InputEvent::Kind::Window; });
  // A recording (it has time steps) ends where the recorded run ended, unless --frames says.
  // (Script frames are at most kMaxScriptFrame, so the count after the last one fits.)
  replay.frames = options.frames;
  for (const sc::InputEvent& e : replay.script)
    if (!options.frames && e.kind == sc::InputEvent::Kind::Dt) replay.frames = e.frame + 1;
  return replay;
}

// The world's services on the desktop, seeded and sized as the command line says.
sc::WorldServices MakeServices(const sc::Options& options, const RunFiles& files, const sc::Settings& settings,
                               bool recordedInWindow, sc::GameRecorder& recorder) {
  sc::WorldServices services;
  services.hooks.gameOver = [&recorder](std::int64_t score, std::int32_t length) {
    return recorder.GameOver(score, length);
  };
  services.prefs = std::make_unique<sc::JsonPrefsStore>(
      files.prefs, kInBrowser ? sc::JsonPrefsStore::WriteOn::FrameThread : sc::JsonPrefsStore::WriteOn::WriterThread);
  services.assets = std::make_shared<sc::Assets>(files.assets);
  services.videoDecoders = sc::FfmpegVideoDecoder::Factory();
  services.seed = options.seed;
  services.screenWidth = options.width;
  services.screenHeight = options.height;
  services.ads = MakeAdService(settings.ads, options.ads, !options.headless || recordedInWindow);
  SetExternalServices(services, options.headless);
  return services;
}

// The scenes, the first of them loaded, the sound and the leaderboard.
void StartWorld(sc::World& world, const std::shared_ptr<sc::Assets>& assets, const sc::Options& options,
                const sc::Settings& settings, const fs::path& leaderboardFile, sc::RecordUploader* uploader) {
  sc::RegisterScenes(world, settings);
  // The app opens on the splash; a missing sprite or sound stops the start here all the same.
  if (!options.skipSplash) sc::CheckGameSceneAssets(assets, settings);
  world.LoadScene(options.skipSplash ? sc::kGameScene : sc::kSplashScene);
  world.SetAudio(sc::MakeAudio(options.headless));
  OpenLeaderboard(world, leaderboardFile, uploader);
}

// StartWorld with its log lines held until it is done: a missing asset drops them, and its
// error is the run's one line; any other failure lets them out, as they may tell why.
void StartWorldHeld(sc::World& world, const std::shared_ptr<sc::Assets>& assets, const sc::Options& options,
                    const sc::Settings& settings, const fs::path& leaderboardFile, sc::RecordUploader* uploader) {
  HeldStderr held;
  try {
    StartWorld(world, assets, options, settings, leaderboardFile, uploader);
  } catch (const sc::AssetError&) {
    held.Drop();
    throw;
  }
}

// The window comes back where the last run left it, unless --size asks for a size; the
// world draws at the window's pixel size.
std::unique_ptr<sc::SdlWindow> OpenWindow(const sc::Options& options, const sc::Settings& settings,
                                          const fs::path& windowFile, sc::World& world) {
  std::optional<sc::WindowPlacement> placement = sc::LoadWindowPlacement(windowFile);
  if (options.sizeGiven) placement.reset();
  auto window = std::make_unique<sc::SdlWindow>(settings.app.productName, options.width, options.height, placement);
  int pw = 0, ph = 0;
  window->DrawableSize(pw, ph);
  world.SetScreenSize(pw, ph);
  return window;
}

// Where the frames are drawn: into the window, offscreen for a headless screenshot, or
// nowhere.
struct Screen {
  std::unique_ptr<sc::Renderer> renderer;
  std::optional<FramePacer> pacer;  // a window whose presenting does not wait for the display
  // A headless run draws only the frame it saves (none without --screenshot); a window
  // shows every frame.
  bool drawEveryFrame = false;
};

Screen OpenScreen(const sc::Options& options, sc::World& world, sc::SdlWindow* window) {
  Screen screen;
  screen.drawEveryFrame = !options.headless;
  if (window) {
    const bool vsync = VsyncWanted();
    auto sdl = std::make_unique<sc::SdlRenderer>(*window, world.assets(), vsync);
    sdl->SetFramesReadable(options.screenshot.has_value());  // only a screenshot reads a frame back
    // (The browser paces its animation frames itself; a wait there would stop the page.)
    if (vsync && !sdl->vsync() && !kInBrowser) screen.pacer.emplace(window->RefreshRate());
    screen.renderer = std::move(sdl);
  } else if (options.screenshot) {
    screen.renderer = std::make_unique<sc::SdlRenderer>(options.width, options.height, world.assets());
  } else {
    screen.renderer = std::make_unique<sc::NullRenderer>();
  }
  return screen;
}

// Each frame's time step: a replayed frame's recorded step, else the fixed step (headless
// runs default to 1/60 s, --dt sets it), else the wall clock's time since the last frame.
class FrameClock {
 public:
  explicit FrameClock(const sc::Options& options)
      : fixed_(options.dt || options.headless),
        fixedDt_(options.dt ? static_cast<float>(*options.dt) : 1.0f / 60),
        last_(std::chrono::steady_clock::now()) {}
  float Step(std::optional<float> recorded) {
    const auto now = std::chrono::steady_clock::now();
    const float elapsed = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    if (recorded) return *recorded;
    return fixed_ ? fixedDt_ : elapsed;
  }

 private:
  // (A plain flag and value: GCC 12 at -O3 misreads an optional<float> here.)
  bool fixed_;
  float fixedDt_;
  std::chrono::steady_clock::time_point last_;
};

// The run's frames, one step of each at a time: the frame's input, the world moved on by
// the frame's time step, the picture drawn and shown, the wait for the display.
class FrameLoop {
 public:
  FrameLoop(const sc::Options& options, sc::World& world, sc::SdlWindow* window, Screen& screen,
            std::vector<sc::InputEvent> script, std::string_view settingsHash, sc::GameRecorder& games)
      : world_(world), window_(window), screen_(screen), events_(std::move(script)), games_(games) {
    if (options.bot) bot_.emplace();
    if (options.record)
      recorder_.emplace(*options.record, ThisRun(options, std::string(settingsHash)), !options.headless);
    clock_.emplace(options);
  }

  // This frame's input from the window's events, the script and the bot; false once the
  // window has been closed.
  bool ProcessInput(long long frame) {
    // The last frame cleared its input edges.
    if (recorder_) recorder_->BeginFrame(world_.input());
    games_.BeginFrame(world_.input());
    if (window_ && !window_->Pump(world_)) return false;
    scriptDt_.reset();  // a replayed frame runs the time step it was recorded with
    for (const sc::InputEvent& e : events_.EventsFor(frame)) {
      if (e.kind == sc::InputEvent::Kind::Dt)
        scriptDt_ = e.x;
      else if (e.kind == sc::InputEvent::Kind::Size)
        world_.SetScreenSize(static_cast<int>(e.x), static_cast<int>(e.y));
      else
        sc::ApplyInputEvent(e, world_.input());
    }
    if (bot_) bot_->Step(world_, world_.input());
    if (world_.input().KeyDown("f3")) {
      sc::Renderer& renderer = *screen_.renderer;
      renderer.showProfile = !renderer.showProfile;
      world_.SetProfiling(renderer.showProfile);  // the phase clocks run only while shown
    }
    return true;
  }

  // The world one time step on; the recording takes the frame's input before the virtual
  // finger adds to it.
  void Update(long long frame) {
    const float dt = sc::FrameStep(clock_->Step(scriptDt_));  // what the world runs, and records
    if (recorder_) recorder_->Record(frame, world_.input(), dt, world_.screenWidth(), world_.screenHeight());
    games_.Record(world_.input(), dt, world_.screenWidth(), world_.screenHeight());
    finger_.Step(world_, world_.input(), dt);
    world_.Frame(dt);
    count_.Observe(sc::GameController::gameState);
  }

  // Draws the frame when it is shown or saved, and shows it in the window.
  void Render(bool saved) {
    if (screen_.drawEveryFrame || saved) {
      const bool timed = world_.profiling();
      const auto drawStart = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
      screen_.renderer->Draw(world_);
      if (timed)
        world_.profile().render =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - drawStart).count();
    }
    if (window_) window_->Present(*screen_.renderer);
  }

  void Pace() {
    if (screen_.pacer) screen_.pacer->Wait();
  }

  // Empty when there is no recording or it was written, else why not.
  std::string FinishRecording() { return recorder_ ? recorder_->Finish() : std::string(); }
  const PlayCount& count() const { return count_; }

 private:
  sc::World& world_;
  sc::SdlWindow* window_;  // null when headless
  Screen& screen_;
  sc::EventPlayer events_;
  sc::GameRecorder& games_;  // the record of each game, kept with its leaderboard row
  PlayCount count_;
  std::optional<sc::Bot> bot_;
  sc::VirtualFinger finger_;
  std::optional<sc::InputRecorder> recorder_;
  std::optional<FrameClock> clock_;  // started last, once everything before the first frame is made
  std::optional<float> scriptDt_;
};

// --screenshot with --at-frame: the frame it names is saved.
bool ScreenshotDue(const sc::Options& options, long long frame) {
  return options.screenshot && options.atFrame && frame == *options.atFrame;
}

// An output that could not be written: one line, and the run fails (exit 1).
int WriteFailed(const std::string& why) {
  std::cerr << "snake-climb: " << sc::EscapeText(why) << "\n";
  return 1;
}

// The screenshot saved from what was drawn last; the exit code when that failed.
std::optional<int> SaveScreenshot(const sc::Options& options, Screen& screen) {
  if (const std::string error = screen.renderer->WriteScreenshot(*options.screenshot); !error.empty())
    return WriteFailed(error);
  return std::nullopt;
}

// --screenshot without --at-frame: the last frame, as the loop left it.
std::optional<int> SaveLastScreenshot(const sc::Options& options, const sc::World& world, Screen& screen) {
  if (!options.screenshot || options.atFrame) return std::nullopt;
  if (!screen.drawEveryFrame) screen.renderer->Draw(world);
  return SaveScreenshot(options, screen);
}

// The world told it is closing, the window's place kept for the next run, the recording
// flushed and the --state line written; the run's exit code.
int EndRun(const sc::Options& options, sc::World& world, const sc::SdlWindow* window, const fs::path& windowFile,
           FrameLoop& loop) {
  world.NotifyQuit();
  if (window) sc::SaveWindowPlacement(windowFile, window->placement());
  if (const std::string error = loop.FinishRecording(); !error.empty()) return WriteFailed(error);
  if (options.state) std::cout << StateLine(world, loop.count()) << std::endl;
  return 0;
}

// One run, from the checks of its files to its exit code: made, then moved on a frame at a
// time (by a loop here, or by the browser's animation frames), then ended.
class GameRun {
 public:
  // Everything that can be wrong with the input is found before a window opens.
  explicit GameRun(const sc::Options& options)
      : options_(options),
        files_(FindRunFilesAndWarn(options)),
        settings_(sc::LoadSettings(files_.settings)),
        replay_(LoadReplay(options, files_.settings)),
        video_(options.headless ? nullptr : OpenVideo()),
        uploader_(StartUploader(options, files_.prefs, files_.leaderboard, worldBoard_)),
        games_({.settingsHash = replay_.settingsHash,
                .adMode = options.ads && sc::ParseAdMode(*options.ads) ? *options.ads : "chance",
                .window = !options.headless || replay_.recordedInWindow}),
        world_(KeepAssets(MakeWorldServices(), assets_)),
        windowFile_(sc::WindowMemoryPath(files_.prefs)) {
    games_.Attach(world_);
    StartWorldHeld(world_, assets_, options, settings_, files_.leaderboard, uploader_.get());
    if (!options.headless) window_ = OpenWindow(options, settings_, windowFile_, world_);
    screen_ = OpenScreen(options, world_, window_.get());
    loop_.emplace(options, world_, window_.get(), screen_, std::move(replay_.script), replay_.settingsHash, games_);
  }

  // One frame; false once the run is over (its length reached, the window closed, a quit,
  // a screenshot that could not be saved).
  bool Frame() {
    if (replay_.frames && frame_ >= *replay_.frames) return false;
    if (!loop_->ProcessInput(frame_)) return false;  // the window was closed
    loop_->Update(frame_);
    const bool shotNow = ScreenshotDue(options_, frame_);
    loop_->Render(shotNow);
    loop_->Pace();
    ++frame_;
    if (shotNow) {
      failed_ = SaveScreenshot(options_, screen_);
      if (failed_) return false;
    }
    return !world_.quitRequested();
  }

  // Once the frames are over: the last screenshot, the --state line; the exit code.
  int End() {
    if (failed_) return *failed_;
    if (const std::optional<int> failed = SaveLastScreenshot(options_, world_, screen_)) return *failed;
    return EndRun(options_, world_, window_.get(), windowFile_, *loop_);
  }

  sc::World& world() { return world_; }
  const PlayCount& count() const { return loop_->count(); }

 private:
  static RunFiles FindRunFilesAndWarn(const sc::Options& options) {
    RunFiles files = FindRunFiles(options);
    WarnOfDataInCurrentFolder(options, files.prefs);
    return files;
  }
  static sc::WorldServices KeepAssets(sc::WorldServices services, std::shared_ptr<sc::Assets>& kept) {
    kept = services.assets;
    return services;
  }
  sc::WorldServices MakeWorldServices() {
    sc::WorldServices services = MakeServices(options_, files_, settings_, replay_.recordedInWindow, games_);
    services.external.Set(std::move(worldBoard_));  // the TOP 10 panel's world page
    return services;
  }

  const sc::Options options_;
  const RunFiles files_;
  const sc::Settings settings_;
  Replay replay_;
  const std::unique_ptr<sc::SdlVideo> video_;   // outlives the window
  std::unique_ptr<sc::WorldBoard> worldBoard_;  // made with the uploader, handed to the world
  // Outlive the world: its leaderboard wakes the uploader at each game over, and its
  // game-over hook tells the recorder.
  const std::unique_ptr<sc::RecordUploader> uploader_;
  sc::GameRecorder games_;
  std::unique_ptr<sc::SdlWindow> window_;  // opened once the world is made, closed after it
  std::shared_ptr<sc::Assets> assets_;
  sc::World world_;
  const fs::path windowFile_;
  Screen screen_;
  std::optional<FrameLoop> loop_;
  long long frame_ = 0;
  std::optional<int> failed_;
};

#ifdef __EMSCRIPTEN__
// The state line with what the page's tests look for: in drawable pixels the screen's size,
// the controls they tap while shown and the snake's head; the values a reload keeps.
std::string PageStateLine(sc::World& world, const PlayCount& count) {
  std::string line = StateLine(world, count);
  line.pop_back();  // the closing brace
  const auto number = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
  line += ",\"screen\":[" + std::to_string(world.screenWidth()) + "," + std::to_string(world.screenHeight()) + "]";
  // Controls by name, while shown: {"Start":[x,y,w,h],...}.
  std::string controls;
  for (const std::string_view name : {sc::control::kStart, sc::kSkinNextName, std::string_view("Sound Switch")}) {
    const sc::GameObject* control = world.Find(name);
    const auto* button = control ? control->GetComponent<sc::UiButton>() : nullptr;
    float x, y, w, h;
    if (!button || !control->activeInHierarchy() ||
        !sc::UiSystem::ScreenRect(world, *control, button->size, x, y, w, h))
      continue;
    controls += (controls.empty() ? "\"" : ",\"") + std::string(name) + "\":[" + number(x) + "," + number(y) + "," +
                number(w) + "," + number(h) + "]";
  }
  line += ",\"controls\":{" + controls + "}";
  // What a reload must keep: the skin, the switches, the leaderboard's top ten.
  const sc::PrefsStore& prefs = world.prefs();
  line += ",\"skin\":" + std::to_string(prefs.GetInt(sc::keys::SnakeId)) +
          ",\"sound\":" + std::to_string(prefs.GetInt(sc::keys::Sound, 1)) +
          ",\"sfx\":" + std::to_string(prefs.GetInt(sc::keys::SFX, 1)) +
          ",\"top\":" + std::to_string(world.external().leaderboard().Top(10).size());
  const sc::GameController* gc = sc::GameController::_instance.get();
  const sc::GameObject* head = gc && gc->SM ? gc->SM->head() : nullptr;
  if (const sc::Camera* camera = world.mainCamera(); head && camera) {
    const sc::Vec2 at = camera->WorldToScreenPoint(head->position());
    line += ",\"head\":[" + number(at.x) + "," + number(at.y) + "]";
  }
  return line + "}";
}

// A window run in the browser: the page's animation frames move it, one frame each, and each
// change of the prefs is written through to the browser's storage. The page hears of the
// end.
class BrowserRun {
 public:
  explicit BrowserRun(const sc::Options& options) : run_(options) {}

  static void Start(std::unique_ptr<BrowserRun> run) {
    emscripten_set_main_loop_arg(&BrowserRun::AnimationFrame, run.release(), 0, false);
  }

 private:
  static void AnimationFrame(void* self) {
    auto* run = static_cast<BrowserRun*>(self);
    if (!run->Frame()) {
      emscripten_cancel_main_loop();
      std::unique_ptr<BrowserRun>(run).reset();  // taken back from Start, and ended
    }
  }

  // False once the run is over (and reported).
  bool Frame() {
    int code = 1;
    try {
      if (run_.Frame()) {
        AfterFrame();
        return true;
      }
      code = run_.End();
      AfterFrame();
    } catch (const std::exception& e) {
      std::cerr << "snake-climb: " << sc::EscapeText(std::string("error: ") + e.what()) << "\n";
    }
    sc::web::ReportEnd(code, "");
    return false;
  }

  void AfterFrame() {
    sc::World& world = run_.world();
    if (const std::uint64_t revision = world.prefs().revision(); revision != prefsRevision_) {
      prefsRevision_ = revision;
      sc::web::SaveStorage();
    }
    sc::web::PublishState(PageStateLine(world, run_.count()));
  }

  GameRun run_;
  std::uint64_t prefsRevision_ = 0;
};
#endif

int Run(const sc::Options& options) {
#ifdef __EMSCRIPTEN__
  if (!options.headless) {
    BrowserRun::Start(std::make_unique<BrowserRun>(options));
    return kRunGoesOn;  // the frames follow, and the page hears of the end
  }
#endif
  GameRun run(options);
  while (run.Frame()) {
  }
  return run.End();
}

int Main(int argc, char** argv) {
  sc::ResetClassWideState();
  sc::Options options;
  try {
    options = sc::ParseCommandLine(argc, argv);
  } catch (const sc::UsageError& e) {
    std::cerr << "snake-climb: " << e.what() << " (see --help)\n";
    return kBadInput;
  }
  if (options.help) {
    std::cout << sc::UsageText();
    return 0;
  }
  // Messages are escaped where they are made; escaping again here keeps even an
  // unexpected one on one line.
  const auto report = [](const std::string& what) { std::cerr << "snake-climb: " << sc::EscapeText(what) << "\n"; };
  try {
    return Run(options);
  } catch (const StartError& e) {
    report(e.what());
  } catch (const sc::SettingsError& e) {
    report(e.what());
  } catch (const sc::EventScriptError& e) {
    report(e.what());
  } catch (const sc::AssetError& e) {
    report(e.what());
  } catch (const sc::WriteError& e) {
    report(e.what());
    return 1;
  } catch (const std::exception& e) {
    report(std::string("error: ") + e.what());
    return 1;
  }
  return kBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Main(argc, argv);
#ifdef __EMSCRIPTEN__
  if (code == kRunGoesOn) return 0;
  sc::web::ReportEnd(code, "");
#endif
  return code;
}
