#include "menus/slpash_loader.h"

#include "game/layers.h"
#include "menus/splash_sequence.h"
#include "platform/core/world.h"

namespace sc {

Routine SlpashLoader::Splash() {
  return SplashSequence(world(), {rawImgForVideo, videoPlayer, blackBGforVideo, prepareTimeout},
                        [this] { world().LoadScene(kGameScene); });
}

}  // namespace sc
