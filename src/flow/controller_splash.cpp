// GameController's copy of the splash sequence: the same steps as the splash scene's
// loader, ending on the menu panel instead of a scene load.
#include "flow/game_controller.h"
#include "menus/splash_sequence.h"
#include "platform/core/world.h"

namespace sc {

Routine GameController::Splash() {
  return SplashSequence(world(), {rawImgForVideo, videoPlayer, blackBGforVideo, splashPrepareTimeout}, [this] {
    if (GameObject* splash = SplashScreen.get()) splash->SetActive(false);
    if (GameObject* menu = MenuPanel.get()) menu->SetActive(true);
  });
}

}  // namespace sc
