// The splash scene on the fixed clock: the video's sequence with a playable, a missing and
// a damaged file, the bounded wait, the controller's copy of the sequence, and damaged
// copies of the video that must neither crash nor hang the player (run under asan too).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "flow/game_controller.h"
#include "game_fixture.h"
#include "menus/slpash_loader.h"
#include "platform/backend/ffmpeg/ffmpeg_video_decoder.h"
#include "platform/media/video_player.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kVideo = fs::path(SNAKE_SOURCE_DIR) / "assets" / "video" / "splash.mp4";

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SplashTest : public GameFixture {
 protected:
  SplashTest() : dir_(fs::temp_directory_path() / ("snake-splash-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  void Configure(WorldServices& services) override { services.videoDecoders = FfmpegVideoDecoder::Factory(); }

  ~SplashTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // The splash scene with its player pointed at `video` (before its first frame, which is
  // when the player opens the file).
  void StartSplash(const fs::path& video) {
    WorldServices services;
    services.prefs = std::move(prefs_);
    services.assets = GameAssets();
    services.ads = std::make_unique<LocalAdService>();
    Configure(services);
    MakeWorld(std::move(services));
    RegisterScenes(*world_, DefaultSettings());
    world_->LoadScene(kSplashScene);
    player().url = video;
  }

  VideoPlayer& player() { return *world_->FindObjectOfType<VideoPlayer>(); }
  GameObject* Black() { return world_->Find("Black Background"); }
  UiRawImage& Raw() { return *world_->Find("Video")->GetComponent<UiRawImage>(); }

  // Frames until the game scene is loaded, at most `limit`; returns how many ran.
  int FramesUntilGameScene(int limit) {
    int n = 0;
    while (world_->sceneIndex() != kGameScene && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }

  fs::path dir_;
};

// The playable video: black until prepared (the player opens the file in frame 0 and has
// its first picture in frame 1), then the video on the raw image until its last picture
// has had its time, and the game scene in the frame right after.
TEST_F(SplashTest, APlayableVideoPlaysToItsEndThenTheGameSceneLoads) {
  StartSplash(kVideo);
  EXPECT_EQ(world().sceneIndex(), kSplashScene);
  Frame();
  ASSERT_NE(Black(), nullptr) << "black until the video is ready";
  EXPECT_FALSE(player().isPrepared());
  Frame();
  EXPECT_EQ(Black(), nullptr);
  ASSERT_TRUE(player().isPlaying());
  ASSERT_EQ(Raw().texture, player().texture());
  EXPECT_EQ(Raw().texture->width, 360);
  EXPECT_EQ(Raw().texture->height, 640);
  EXPECT_GT(Raw().texture->serial, 0u);

  // 75 pictures at 30 a second: 2.5 s, 150 frames of 1/60 s after the play request; the
  // frame that asks for picture 75 finds none, stops and loads.
  const double rate = player().frameRate();
  EXPECT_DOUBLE_EQ(rate, 30);
  const int playing = static_cast<int>(std::lround(75 / rate / kDt));
  std::uint64_t serial = Raw().texture->serial;
  int pictures = 0;
  for (int i = 0; i < playing - 1; ++i) {
    world().input().Press({270, 480});  // a tap does not skip the splash
    Frame();
    world().input().Release();
    ASSERT_EQ(world().sceneIndex(), kSplashScene) << "frame " << i;
    ASSERT_TRUE(player().isPlaying()) << "frame " << i;
    if (Raw().texture->serial != serial) ++pictures;
    serial = Raw().texture->serial;
  }
  EXPECT_EQ(player().frame(), 74);
  EXPECT_EQ(pictures, 74) << "each picture after the first, once";
  Frame();
  EXPECT_EQ(world().sceneIndex(), kGameScene);
  EXPECT_NE(world().FindObjectOfType<GameController>(), nullptr);
}

// Files that never get prepared end the splash with one warning line instead of a black
// screen for ever: a file the player cannot read at once, or one that stays unready until
// the wait's bound (3 s in the settings).
TEST_F(SplashTest, AVideoThatNeverGetsPreparedEndsTheSplashWithOneWarning) {
  std::string flipped = Slurp(kVideo);
  for (std::size_t i = 0; i < 64; ++i) flipped[i] = static_cast<char>(~flipped[i]);  // the header's boxes
  const struct {
    std::string name;
    fs::path file;
    bool stalled;  // the player never runs, so it is never prepared
    int frames;    // until the game scene
    std::string says;
  } cases[] = {
      {"missing", dir_ / "missing.mp4", false, 1, "no such file"},
      {"not a video", Write("noise.mp4", std::string(5000, 'x')), false, 1, "noise.mp4"},
      {"damaged header", Write("flipped.mp4", flipped), false, 1, "flipped.mp4"},
      {"cut inside the index", Write("cut.mp4", Slurp(kVideo).substr(0, 300)), false, 1, "cut.mp4"},
      {"other container", Write("clip.avi", Slurp(kVideo)), false, 1, "not an MP4 or WebM file"},
      {"a folder", dir_ / "folder.mp4", false, 1, "not a regular file"},
      {"stalled", kVideo, true, 180, "not ready after 3 s"},
  };
  fs::create_directories(dir_ / "folder.mp4");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartSplash(c.file);
    if (c.stalled) player().gameObject().SetActive(false);
    ::testing::internal::CaptureStderr();
    const int frames = FramesUntilGameScene(600);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(world().sceneIndex(), kGameScene);
    EXPECT_THAT(err, HasSubstr("warning: splash video"));
    EXPECT_THAT(err, HasSubstr(c.says));
    std::size_t count = 0;
    for (std::size_t at = err.find("warning: "); at != std::string::npos; at = err.find("warning: ", at + 1)) ++count;
    EXPECT_EQ(count, 1u) << err;
  }
}

// The controller's copy: nothing in the game starts it; started by hand it plays the video
// and then swaps the splash panel for the menu panel.
TEST_F(SplashTest, TheControllersCopyEndsOnTheMenuPanel) {
  Start();
  GameObject& splash = world().CreateObject("Splash Panel");
  GameObject& menu = world().CreateObject("Menu Panel");
  GameObject& black = world().CreateObject("Black", &splash);
  auto& raw = world().CreateObject("Video", &splash).AddComponent<UiRawImage>();
  auto& video = world().CreateObject("Player").AddComponent<VideoPlayer>();
  video.url = kVideo;
  menu.SetActive(false);
  gc().SplashScreen = &splash;
  gc().MenuPanel = &menu;
  gc().rawImgForVideo = &raw;
  gc().videoPlayer = &video;
  gc().blackBGforVideo = &black;
  FramesFor(1);
  EXPECT_TRUE(splash.activeSelf()) << "nothing starts it";
  gc().StartCoroutine(gc().Splash());
  Frame(2);
  EXPECT_FALSE(black.activeSelf());
  EXPECT_TRUE(video.isPlaying());
  EXPECT_EQ(raw.texture, video.texture());
  FramesFor(2.5);
  EXPECT_FALSE(splash.activeSelf());
  EXPECT_TRUE(menu.activeSelf());
  EXPECT_EQ(world().sceneIndex(), kGameScene) << "no scene load";
}

// Damaged copies of the video: cut at many lengths and with bytes flipped all through. The
// player may play what it can or fail, but each frame's work is bounded and the player is
// done (ended or failed) within the video's length plus a margin, never stuck.
TEST(VideoPlayerDamageTest, DamagedFilesNeverCrashOrHang) {
  const std::string good = Slurp(kVideo);
  ASSERT_GT(good.size(), 100000u);
  const fs::path dir = fs::temp_directory_path() / ("snake-video-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::pair<std::string, std::string>> files;
  for (const double cut : {0.0, 0.001, 0.05, 0.3, 0.6, 0.97, 0.9999})
    files.emplace_back("cut " + std::to_string(cut), good.substr(0, static_cast<std::size_t>(good.size() * cut)));
  std::mt19937 random(7);
  for (const int flips : {1, 10, 100, 2000}) {
    for (int copy = 0; copy < 3; ++copy) {
      std::string bad = good;
      for (int i = 0; i < flips; ++i) {
        // Past the first 40 bytes, so most copies still open and the decoder meets the damage.
        const std::size_t at = 40 + random() % (bad.size() - 40);
        bad[at] = static_cast<char>(bad[at] ^ (1 << (random() % 8)));
      }
      files.emplace_back(std::to_string(flips) + " flips #" + std::to_string(copy), bad);
    }
  }
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const fs::path file = dir / "v.mp4";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    ResetClassWideState();
    WorldServices services;
    services.prefs = std::make_unique<MemoryPrefsStore>();
    services.videoDecoders = FfmpegVideoDecoder::Factory();
    World world(std::move(services));
    auto& player = world.CreateObject("Player").AddComponent<VideoPlayer>();
    player.url = file;
    player.Play();
    int frames = 0;
    for (; frames < 400 && (player.isPlaying() || !(player.failed() || frames > 2)); ++frames) world.Frame(1.0f / 60);
    EXPECT_LT(frames, 400) << "the player is done within the video's length";
    EXPECT_FALSE(player.isPlaying());
    if (!player.failed()) {
      EXPECT_EQ(player.texture()->pixels.size() >= 360u * 640 * 4, player.texture()->serial > 0);
    } else {
      EXPECT_THAT(player.error(), HasSubstr("v.mp4"));
    }
  }
  fs::remove_all(dir);
}

// A failed player stays failed, its error readable, after Stop(): whoever shows the video
// may stop it before it asks why it never played.
TEST(VideoPlayerFailureTest, AFailedPlayerStaysFailedAfterStop) {
  const struct {
    const char* name;
    bool decoders;
    fs::path file;
    const char* says;
  } cases[] = {{"no decoder in this build", false, kVideo, "plays no video"},
               {"a missing file", true, fs::path(SNAKE_BUILD_DIR) / "no-such-video.mp4", "no-such-video.mp4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetClassWideState();
    WorldServices services;
    services.prefs = std::make_unique<MemoryPrefsStore>();
    if (c.decoders) services.videoDecoders = FfmpegVideoDecoder::Factory();
    World world(std::move(services));
    auto& player = world.CreateObject("Player").AddComponent<VideoPlayer>();
    player.url = c.file;
    player.Play();
    world.Frame(1.0f / 60);
    ASSERT_TRUE(player.failed());
    const std::string error = player.error();
    EXPECT_THAT(error, HasSubstr(c.says));
    player.Stop();
    EXPECT_TRUE(player.failed());
    EXPECT_EQ(player.error(), error);
    world.Frame(1.0f / 60);
    EXPECT_TRUE(player.failed());
    EXPECT_FALSE(player.isPrepared());
  }
}

// The decoder alone: the first picture of the committed video, and a loop back to it.
TEST(VideoDecoderTest, DecodesPicturesAndRewinds) {
  FfmpegVideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(kVideo)) << decoder.error();
  EXPECT_EQ(decoder.width(), 360);
  EXPECT_EQ(decoder.height(), 640);
  VideoTexture first, again;
  ASSERT_EQ(decoder.Decode(&first), VideoDecoder::Step::Picture);
  int pictures = 1;
  for (VideoDecoder::Step s; (s = decoder.Decode(nullptr)) != VideoDecoder::Step::End; ++pictures)
    ASSERT_EQ(s, VideoDecoder::Step::Picture);
  EXPECT_EQ(pictures, 75);
  ASSERT_TRUE(decoder.Rewind()) << decoder.error();
  ASSERT_EQ(decoder.Decode(&again), VideoDecoder::Step::Picture);
  EXPECT_EQ(first.pixels, again.pixels);
  // The field's navy at the top, not black: a picture really is in.
  const std::uint8_t* p = first.pixels.data() + (10 * 360 + 180) * 4;
  EXPECT_GT(p[2], 30);
  EXPECT_EQ(p[3], 255);
}

}  // namespace
}  // namespace sc::testing
