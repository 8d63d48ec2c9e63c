/*
 * Runs as one routine: a waiting loop that ends when the player is ready, has failed, has run out
 * of time or is gone, then playback if it was ready. Each of those ways out leads on to the last
 * step.
 */
#include "menus/splash_sequence.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"
#include "platform/core/world.h"

namespace sc {

Routine SplashSequence(World& world, SplashParts parts, std::function<void()> lastStep) {
  if (VideoPlayer* player = parts.videoPlayer.get()) player->Prepare();
  const double asked = world.time().time;
  bool ready = false;
  // The reference is looked up again on each pass, because the player can go away while the
  // routine is suspended.
  while (VideoPlayer* player = parts.videoPlayer.get()) {
    if (player->isPrepared()) {
      ready = true;
      break;
    }
    if (player->failed()) {
      log::Warning("splash video " + player->error() + "; going on without it");
      break;
    }
    if (world.time().time - asked >= parts.prepareTimeout) {
      // Adding 0.5 before the cast rounds to the nearest whole second: 2.6 becomes 3.1 and is
      // logged as 3.
      log::Warning("splash video " + EscapePath(player->url) + ": not ready after " +
                   std::to_string(static_cast<int>(parts.prepareTimeout + 0.5f)) + " s; going on without it");
      break;
    }
    co_await EndOfFrame{};
  }
  if (ready) {
    if (GameObject* black = parts.blackBGforVideo.get()) black->SetActive(false);
    if (UiRawImage* raw = parts.rawImgForVideo.get()) raw->texture = parts.videoPlayer->texture();
    parts.videoPlayer->Play();
    while (parts.videoPlayer && parts.videoPlayer->isPlaying()) co_await NextFrame{};
  }
  if (VideoPlayer* player = parts.videoPlayer.get()) player->Stop();
  if (lastStep) lastStep();
}

}  // namespace sc
