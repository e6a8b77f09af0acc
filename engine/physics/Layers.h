#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ta {

inline constexpr int kLayerCount = 32;

// The project's layer names, per App: "Default" is layer 0; the game names the others it uses at start-up.
class LayerNames {
public:
    LayerNames();
    // Throws std::out_of_range for a layer outside 0..31.
    void Set(int layer, std::string name);
    // -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    // Empty for an unnamed layer or one out of range.
    std::string LayerToName(int layer) const;

private:
    std::array<std::string, kLayerCount> names_;
};

// The game's view of the current App's layer names, and masks built from them.
struct LayerMask {
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    // The bits of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace ta
