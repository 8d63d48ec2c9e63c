#pragma once
// The assets folder of this install: ChooseAssetFolder with the binary's folder as SDL
// reports it and the SNAKE_ASSETS variable.
#include <filesystem>

namespace sc {

std::filesystem::path FindAssetFolder(const std::filesystem::path& sourceTree);

}  // namespace sc
