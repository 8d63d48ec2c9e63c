/*
 * Drives the object's one audio source from the stored preferences and the class-wide game state.
 * Update polls both and uses isPlay as a latch, so the loop starts once for each run of the power.
 * stopAudio1 drops that latch and silences the source after a short wait. playSound takes the
 * source over but leaves the latch as it is, which is why Update does not bring the loop back
 * afterwards.
 */
#include "presentation/power_sound_manager.h"

#include "flow/game_controller.h"
#include "flow/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/media/audio.h"

namespace sc {

namespace {
constexpr NamedOp kOps[] = {
    Op<&powerSoundManager::playSound>("playSound"),
};
// How long after its end the speed loop (or the game-over state) silences the source.
constexpr float kStopDelay = 0.01f;
}  // namespace

std::span<const NamedOp> powerSoundManager::Operations() const { return kOps; }

void powerSoundManager::Start() { _instance = this; }

void powerSoundManager::Update() {
  using State = GameController::GameState;
  if (const PrefsStore& prefs = world().prefs(); prefsWatch_.Changed(prefs)) {
    sound_ = Get(prefs, keys::Sound);
    speedCount_ = Get(prefs, keys::SpeedPowerCount);
    bombCount_ = Get(prefs, keys::DPowerCount);
  }
  if (GameController::gameState == State::GAME && sound_ == 1) {
    const int speed = speedCount_;
    // Only a speed count of exactly 1 starts the loop, and only while the latch is clear.
    if (speed == 1 && !isPlay) {
      if (AudioSource* source = Source()) {
        source->Stop();
        source->loop = false;
        source->clip = speedPowerSound;
        source->loop = true;
        source->Play();
      }
      // Set even when there was no source to play on, so the start is not tried again in the next
      // frame.
      isPlay = true;
    } else if (speed == 0 && bombCount_ == 0 && isPlay) {
      StartCoroutine(stopAudio1(kStopDelay));
    }
  }
  if (GameController::gameState == State::GAMEOVER) StartCoroutine(stopAudio1(kStopDelay));
}

void powerSoundManager::playSound() {
  log::Info("Play Sound...");
  AudioSource* source = Source();
  if (!source) return;
  source->Stop();
  source->loop = false;
  source->clip = bombSound;
  source->Play();
}

Routine powerSoundManager::stopAudio1(float t) {
  co_await WaitForSeconds{t};
  isPlay = false;
  if (AudioSource* source = Source()) {
    source->loop = false;
    source->Stop();
  }
}

AudioSource* powerSoundManager::Source() const { return gameObject().GetComponent<AudioSource>(); }

}  // namespace sc
