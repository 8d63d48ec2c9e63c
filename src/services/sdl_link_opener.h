#pragma once
// Opens https links in the system's browser through SDL_OpenURL, which hands the one link
// to the desktop's opener as a single argument (no shell reads it).
#include "platform/services/link_opener.h"

namespace sc {

class SdlLinkOpener final : public LinkOpener {
 public:
  // Refuses (with a warning) anything but an openable https link; false, with SDL's
  // reason in a warning, when the desktop could not take it.
  bool Open(std::string_view url) override;
};

}  // namespace sc
