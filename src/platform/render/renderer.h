#pragma once
// What draws a world: the window's renderer, an offscreen one for headless screenshots,
// or nothing at all. The app calls Draw() once per frame after World::Frame().
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/light.h"

namespace sc {

class World;

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws the current state of the world: the world-space drawables through the main
  // camera, then the UI on top.
  virtual void Draw(const World& world) = 0;
  // Shows the last drawn frame (windowed renderers only).
  virtual void Present() {}
  // Writes the last drawn frame as a PNG, replacing the file whole (platform/io/atomic_file.h:
  // a temp beside the file, or beside a link's target, renamed over it once complete).
  // Anything but a regular file is never replaced. Returns empty on success, else one line
  // naming the file and the reason ("cannot write 'shot.png': No space left on device").
  virtual std::string WriteScreenshot(const std::filesystem::path& file) = 0;
  // WriteScreenshot with the failure logged as an error: false when it failed.
  bool SaveScreenshot(const std::filesystem::path& file);

  bool showProfile = false;  // the phase timings in a corner (F3)
};

// Headless runs without a screenshot: draws nothing, but keeps the lights it would have
// drawn, so a run without pixels can still tell what glows.
class NullRenderer final : public Renderer {
 public:
  void Draw(const World& world) override { VisibleLights(world, lights_); }
  std::string WriteScreenshot(const std::filesystem::path& file) override;
  const std::vector<DrawnLight>& lights() const { return lights_; }

 private:
  std::vector<DrawnLight> lights_;
};

}  // namespace sc
