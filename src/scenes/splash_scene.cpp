#include "scenes/splash_scene.h"

#include "flow/class_wide_state.h"
#include "menus/slpash_loader.h"
#include "platform/io/prefs_store.h"
#include "platform/media/audio.h"
#include "platform/media/video_player.h"
#include "platform/render/camera.h"
#include "scenes/game_scene.h"
#include "scenes/ui_builder.h"

namespace sc {

void BuildSplashScene(World& world, const Settings& s) {
  GameObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.tag = "MainCamera";
  cameraObject.localPosition = {0, 0, -10};
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.orthographicSize = s.camera.orthographicSize;
  camera.backgroundColor = Color{0, 0, 0, 1};

  // The black background is drawn after (over) the video until the video is ready.
  UiBuilder ui(world, s);
  GameObject& canvas = ui.Node("Splash Canvas", nullptr);
  GameObject& video = ui.Node("Video", &canvas);
  auto& raw = video.AddComponent<UiRawImage>();
  raw.size = {kCanvasWidth, kCanvasHeight};
  UiImage& black = ui.Image("Black Background", &canvas, {}, kCoverSize, "", Color{0, 0, 0, 1});

  auto& player = world.CreateObject("Video Player").AddComponent<VideoPlayer>();
  player.url = world.assets().VideoPath(s.splash.video);
  player.isLooping = false;

  // The loader's routine starts as its object is created, so it is made from a template
  // whose designer values are already set.
  GameObject& loaderTemplate = world.CreateTemplate("Splash Loader");
  auto& loader = loaderTemplate.AddComponent<SlpashLoader>();
  loader.rawImgForVideo = &raw;
  loader.videoPlayer = &player;
  loader.blackBGforVideo = &black.gameObject();
  loader.prepareTimeout = s.splash.prepareTimeout;
  loader.stingSource = &world.CreateObject("Splash Sting").AddComponent<AudioSource>();
  loader.sting = &world.assets().GetClip("sting");
  world.Instantiate(loaderTemplate);
  // The house ad's art is looked up now, so the first ad card finds it known.
  world.assets().GetSprite("house_ad");
}

void CheckGameSceneAssets(const std::shared_ptr<Assets>& assets, const Settings& settings) {
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.assets = assets;
  {
    World scratch(std::move(services));
    scratch.SetSceneBuilder(kGameScene, [&settings](World& w) { BuildGameScene(w, settings); });
    scratch.LoadScene(kGameScene);
  }
  ResetClassWideState();  // nothing of the scratch scene stays behind
}

}  // namespace sc
