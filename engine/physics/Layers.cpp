/*
 * Keeps a fixed table of layer names and looks them up in both directions; the LayerMask functions
 * do so on the current App's table.
 */
#include "engine/physics/Layers.h"

#include <stdexcept>

#include "engine/core/App.h"

namespace ta {

LayerNames::LayerNames() {
    names_[0] = "Default";
}

void LayerNames::Set(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount)
        throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0.." +
                                std::to_string(kLayerCount - 1));
    names_[static_cast<size_t>(layer)] = std::move(name);
}

int LayerNames::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this check an empty name would match the first
    // unnamed layer.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerNames::LayerToName(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return {};
    return names_[static_cast<size_t>(layer)];
}

int LayerMask::NameToLayer(std::string_view name) {
    return App::Current().Get<LayerNames>().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
    return App::Current().Get<LayerNames>().LayerToName(layer);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    const LayerNames& table = App::Current().Get<LayerNames>();
    unsigned mask = 0;
    // With names on layers 0 and 3, asking for both gives 1 | 8 = 9; a repeated name sets the same
    // bit again.
    for (std::string_view n : names)
        if (int layer = table.NameToLayer(n); layer >= 0) mask |= 1u << layer;
    return static_cast<int>(mask);
}

}  // namespace ta
