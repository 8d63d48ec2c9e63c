#pragma once
// The power-up sound player: the bomb sound when a bomb is used, and the double-speed loop
// while that power runs. Both share the one audio source on this object, so a bomb used
// during the loop replaces it, and the loop stays gone for the rest of that double speed.
#include <span>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/io/assets.h"
#include "platform/io/prefs_store.h"

namespace sc {

class AudioSource;

class powerSoundManager final : public ComponentOf<powerSoundManager> {
 public:
  // Class-wide: the player of the loaded scene, set when its object starts.
  static inline thread_local Ref<powerSoundManager> _instance;

  // Designer-set clips.
  const AudioClip* bombSound = nullptr;
  const AudioClip* speedPowerSound = nullptr;
  // The speed loop has been started and not stopped since.
  bool isPlay = false;

  void Start() override;
  // Starts the speed loop when double speed runs in GAME with "Sound" on; ends it shortly
  // after double speed ends with no bomb held, and in every frame of the game-over state.
  void Update() override;

  // The bomb sound, once, in place of whatever the source plays.
  void playSound();
  // Waits t seconds, then clears isPlay and stops the source.
  Routine stopAudio1(float t);

  std::span<const NamedOp> Operations() const override;

 private:
  AudioSource* Source() const;
  // The stored values Update reads, read again only when the store changed.
  PrefsWatch prefsWatch_;
  int sound_ = 1, speedCount_ = 0, bombCount_ = 0;
};

}  // namespace sc
