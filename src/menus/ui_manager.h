#pragma once
// The menu manager: the class-wide power-use flags, the power use operations and the
// game-over video offer. The menu screens, skins, sound switches and links come later.
#include <span>

#include "platform/component.h"
#include "platform/handle.h"

namespace sc {

class UIManager : public ComponentOf<UIManager> {
 public:
  static inline Ref<UIManager> _instace;
  static inline bool isGameoverAd = false;  // the game-over interstitial has been asked for
  static inline bool isDpwer = false;       // a bomb was switched on and has not fired yet
  static inline bool isSpower = false;      // the destroyer runs
  static inline bool isMpower = false;      // the magnet runs

  void Awake() override { _instace = Ref<UIManager>(this); }

  // Switch a collected power on; nothing is sold.
  void purchaseDPower();
  void purchaseDestroyerPower();
  void purchaseMagnetPower();
  // Takes the game-over screen's video offer: its countdown value becomes the rematch's
  // extra length, and a rewarded video is asked for.
  void ShowAd();
  std::span<const NamedOp> Operations() const override;
};

}  // namespace sc
