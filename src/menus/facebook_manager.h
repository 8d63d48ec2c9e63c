#pragma once
// Starts the social network's SDK and tells it of each activation of the app; once the
// object starts, the SDK logs app events by itself.
//
// There is one at a time: a second one made while the first is still there (a scene
// that holds one, loaded again while the first lives on) removes itself before it does
// anything, so the SDK is never started or told twice by copies.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace sc {

class FacebookManager final : public ComponentOf<FacebookManager> {
 public:
  static inline thread_local Ref<FacebookManager> _instance;  // the one that counts

  void Awake() override;
  void Start() override;

 private:
  bool duplicate_ = false;
};

}  // namespace sc
