/*
 * Eases the rig's x and y towards its target each late update, its own transform carrying the
 * state between frames, then copies them to the main camera if this rig is the active one.
 */
#include "engine/render/FollowCamera.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/render/Camera.h"

namespace ta {

namespace {
// Exponential approach that leaves 1% of the distance after `damping` seconds, whatever the frame rate.
float FollowFraction(float dt, float damping) {
    // Also keeps a zero damping out of the division below. With damping 0.5 and dt 0.25 the
    // exponent is about -2.303, so 0.9 of the gap closes.
    if (damping <= 0) return 1;
    constexpr float kLogResidual = -4.6051702f;  // ln(0.01)
    return 1 - std::exp(kLogResidual * dt / damping);
}
}  // namespace

void FollowCamera::LateUpdate() {
    if (Transform* target = follow.get()) {
        Vector3 p = transform().position();
        Vector3 t = target->position();
        float f = FollowFraction(static_cast<float>(app().time.deltaTime), damping);
        transform().SetPosition({p.x + (t.x - p.x) * f, p.y + (t.y - p.y) * f, p.z});
    }
    // A rig that is not the active one still glides but leaves the camera alone.
    if (active(app()) != this) return;
    if (Camera* cam = Camera::main(app())) {
        Vector3 p = transform().position();
        Vector3 c = cam->transform().position();
        cam->transform().SetPosition({p.x, p.y, c.z});
        cam->orthographicSize = lens.orthographicSize;
    }
}

FollowCamera* FollowCamera::active(App& app) {
    for (FollowCamera* c : app.FindObjectsOfType<FollowCamera>())
        if (c->enabled()) return c;
    return nullptr;
}

}  // namespace ta
