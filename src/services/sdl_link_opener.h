#pragma once
// Opens https links in the system's browser through SDL_OpenURL, which hands the one link
// to the desktop's opener as a single argument (no shell reads it).
#include "platform/services/link_opener.h"

namespace sc {

class SdlLinkOpener final : public LinkOpener {
 public:
  bool Open(std::string_view url) override;
};

}  // namespace sc
