#pragma once
// The "+N" over an eaten pellet: shown where the pellet was, it rises `rise` world units
// and fades out over `time` seconds. It draws with the TextMesh beside it and moves its own
// object, so that object must be one nothing else keeps in place between frames.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sc {

class TextMesh;

class PelletPop final : public ComponentOf<PelletPop> {
 public:
  PelletPop() { EnableUpdate(false); }
  float rise = 0.9f;  // world units over the whole pop
  float time = 0.6f;  // seconds; 0 turns the pop off

  // Starts a pop of `value` at `at`, replacing one still showing.
  void Show(Vec3 at, int value);
  void Update() override;
  bool showing() const { return age_ >= 0; }
  // The text a pellet of `value` shows.
  static std::string Label(int value) { return "+" + std::to_string(value); }

 private:
  TextMesh* Text();
  void Place();
  Vec3 from_;
  float age_ = -1;  // seconds into the pop, -1 when none shows
};

}  // namespace sc
