#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/serialize/FixedString64Bytes.h"

namespace ta {
class Image;
class Text;
}  // namespace ta

// One row of the scoreboard: the handler sets the values, the row writes its cells once when it starts.
class ScoreboardInstance : public ta::Component {
public:
    ScoreboardInstance() { wantsUpdate = false; }

    std::string Username;
    std::int32_t Kills = 0;
    std::int32_t Deaths = 0;
    float kd = 0;
    ta::net::FixedString64Bytes color;

    // Set in the row template.
    ta::Ref<ta::Text> playerNameText;
    ta::Ref<ta::Text> killsText;
    ta::Ref<ta::Text> deathsText;
    ta::Ref<ta::Text> kdText;
    ta::Ref<ta::Image> img;  // the colour swatch

    void Start() override;
};
