#pragma once
// The splash sequence that the splash scene's loader and the controller's copy share; they
// differ only in the last step.
//
//   1. ask the player to prepare; until it is prepared, check again at each frame's end
//   2. once prepared: hide the black background, show the player's texture on the raw
//      image, play
//   3. check at once, then once a frame, whether it still plays
//   4. when it does not: stop the player and take the last step
//
// A video that never gets prepared would keep the black screen up for ever: the sequence
// also ends, with one warning line, when the player reports it cannot play the file or
// once `prepareTimeout` seconds of game time have passed without it being ready. A tap
// never ends it.
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/media/video_player.h"
#include "platform/ui/ui.h"

namespace sc {

class World;

struct SplashParts {
  Ref<UiRawImage> rawImgForVideo;
  Ref<VideoPlayer> videoPlayer;
  Ref<GameObject> blackBGforVideo;
  float prepareTimeout = 3;
};

Routine SplashSequence(World& world, SplashParts parts, std::function<void()> lastStep);

}  // namespace sc
