/*
 * Resolves relative asset paths against a folder fixed at build time; empty stays empty.
 */
#include "engine/render/AssetPath.h"

namespace ta {

std::filesystem::path AssetPath(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute()) return path;
    return std::filesystem::path(TA_DEFAULT_ASSETS_DIR) / path;
}

}  // namespace ta
