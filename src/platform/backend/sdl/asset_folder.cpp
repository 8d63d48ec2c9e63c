#include "platform/backend/sdl/asset_folder.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/io/assets.h"

namespace sc {

std::filesystem::path FindAssetFolder(const std::filesystem::path& sourceTree) {
  std::optional<std::filesystem::path> binaryFolder;
  // SDL_GetBasePath needs no SDL_Init; it hands back a copy we must free.
  const std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), &SDL_free);
  if (base) binaryFolder = std::filesystem::path(base.get());
  return ChooseAssetFolder(binaryFolder, std::getenv("SNAKE_ASSETS"), sourceTree);
}

}  // namespace sc
