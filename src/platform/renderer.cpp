/*
 * Without drawn pixels there is nothing to save, so a screenshot request logs an error and fails.
 */
#include "platform/renderer.h"

#include "platform/log.h"
#include "platform/text_escape.h"

namespace sc {

bool NullRenderer::SaveScreenshot(const std::filesystem::path& file) {
  log::Error("cannot save screenshot " + EscapePath(file) + ": nothing is drawn in this run");
  return false;
}

}  // namespace sc
