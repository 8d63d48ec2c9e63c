/*
 * Turns the error text of a screenshot attempt into a log line and a bool; the renderer without
 * pixels reports failure every time.
 */
#include "platform/render/renderer.h"

#include "platform/core/log.h"
#include "platform/core/text_escape.h"

namespace sc {

bool Renderer::SaveScreenshot(const std::filesystem::path& file) {
  const std::string error = WriteScreenshot(file);
  if (!error.empty()) log::Error(error);
  return error.empty();
}

std::string NullRenderer::WriteScreenshot(const std::filesystem::path& file) {
  return "cannot save screenshot " + QuotePath(file) + ": nothing is drawn in this run";
}

}  // namespace sc
