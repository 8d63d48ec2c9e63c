#include "platform/renderer.h"

#include "platform/log.h"

namespace sc {

bool NullRenderer::SaveScreenshot(const std::filesystem::path& file) {
  log::Error("cannot save screenshot " + file.string() + ": nothing is drawn in this run");
  return false;
}

}  // namespace sc
