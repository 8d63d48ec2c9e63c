#pragma once
// What draws a world: the window's renderer, an offscreen one for headless screenshots,
// or nothing at all. The app calls Draw() once per frame after World::Frame().
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/render/light.h"

namespace sc {

// Ending of the temporary file a screenshot is written to before it replaces the target.
inline constexpr std::string_view kScreenshotTempSuffix = ".part";

class World;

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws the current state of the world: the world-space drawables through the main
  // camera, then the UI on top.
  virtual void Draw(const World& world) = 0;
  // Shows the last drawn frame (windowed renderers only).
  virtual void Present() {}
  // Writes the last drawn frame as a PNG: to "<file>.part" beside the file (beside a
  // link's target), then renamed over it. Anything but a regular file is never replaced.
  // Returns false, with an error line naming the file, when that fails.
  virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;

  bool showProfile = false;  // the phase timings in a corner (F3)
};

// Headless runs without a screenshot: draws nothing, but keeps the lights it would have
// drawn, so a run without pixels can still tell what glows.
class NullRenderer final : public Renderer {
 public:
  void Draw(const World& world) override { VisibleLights(world, lights_); }
  bool SaveScreenshot(const std::filesystem::path& file) override;
  const std::vector<DrawnLight>& lights() const { return lights_; }

 private:
  std::vector<DrawnLight> lights_;
};

}  // namespace sc
