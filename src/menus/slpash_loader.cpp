#include "menus/slpash_loader.h"

#include "flow/pref_keys.h"
#include "game/layers.h"
#include "menus/splash_sequence.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"

namespace sc {

void SlpashLoader::Awake() {
  // "Sound" is every sound, the splash's too; the music switch is only the menu's loop.
  if (stingSource && sting && Get(world().prefs(), keys::Sound) == 1) stingSource->PlayOneShot(*sting);
  StartCoroutine(Splash());
}

Routine SlpashLoader::Splash() {
  return SplashSequence(world(), {rawImgForVideo, videoPlayer, blackBGforVideo, prepareTimeout},
                        [this] { world().LoadScene(kGameScene); });
}

}  // namespace sc
