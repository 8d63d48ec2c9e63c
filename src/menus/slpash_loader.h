#pragma once
// The splash scene's loader: plays the splash video on a raw image over a black
// background, then loads the game scene. Its routine starts when its object is created,
// with the splash sting under the logo when the stored sound switch is on.
#include <span>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/media/audio.h"
#include "platform/media/video_player.h"
#include "platform/ui/ui.h"

namespace sc {

class SlpashLoader final : public ComponentOf<SlpashLoader> {
 public:
  Ref<UiRawImage> rawImgForVideo;
  Ref<VideoPlayer> videoPlayer;
  Ref<GameObject> blackBGforVideo;
  float prepareTimeout = 3;  // seconds the video may take to be ready
  Ref<AudioSource> stingSource;
  const AudioClip* sting = nullptr;  // none: a silent splash

  void Awake() override;
  Routine Splash();
};

}  // namespace sc
