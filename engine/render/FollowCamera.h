#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace ta {

class App;

struct LensSettings {
    float orthographicSize = 5;  // half the visible height, in world units
};

// A camera rig: its object glides after the tracking target, and the first active follow camera
// hands its position and lens to the camera that the screen shows, every frame after the game's
// updates. Changing the lens size at run time zooms.
class FollowCamera : public Component {
public:
    Ref<Transform> follow;  // tracking target; none leaves the rig where it is
    LensSettings lens;
    // Seconds to close 99% of the distance to the target; 0 sticks to it.
    float damping = 0.5f;

    void LateUpdate() override;
    // Null when no follow camera is active.
    static FollowCamera* active(App& app);
};

}  // namespace ta
