#pragma once
#include <filesystem>

namespace ta {

// Where an asset named by a relative path ("sprites/shell.png") is read from: the project's assets
// folder. Absolute paths are kept as they are.
std::filesystem::path AssetPath(const std::filesystem::path& path);

}  // namespace ta
