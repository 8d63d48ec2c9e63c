#include "platform/render/renderer.h"

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace sc {

bool NullRenderer::SaveScreenshot(const std::filesystem::path& file) {
  log::Error("cannot save screenshot " + EscapePath(file) + ": nothing is drawn in this run");
  return false;
}

}  // namespace sc
