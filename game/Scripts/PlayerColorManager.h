#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// A fixed tint for one turret sprite, through that sprite's own copy of its material, so that other
// sprites sharing the material keep their colour.
class PlayerColorManager : public ta::Component {
public:
    explicit PlayerColorManager(ta::Ref<ta::GameObject> turretObject = {}, ta::Color color = ta::Color::white())
        : playerColor(color), turret(std::move(turretObject)) {
        wantsUpdate = false;
    }

    ta::Color playerColor;

    void Start() override;

private:
    ta::Ref<ta::GameObject> turret;
};
