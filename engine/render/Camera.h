#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ta {

class App;

// The mapping between world units and screen pixels of an orthographic view that is not rotated:
// world y points up, screen y down, the view's centre sits in the middle of the screen.
struct CameraView {
    Vector2 center;
    float orthographicSize = 5;  // half the visible height, in world units
    int screenWidth = 0;
    int screenHeight = 0;

    float pixelsPerUnit() const { return orthographicSize > 0 ? screenHeight / (2 * orthographicSize) : 0; }
    Vector2 WorldToScreen(Vector2 world) const;
    Vector2 ScreenToWorld(Vector2 screen) const;
};

// An orthographic camera: the first active and enabled one is what the screen shows.
class Camera : public Component {
public:
    Camera() { wantsUpdate = false; }

    float orthographicSize = 5;  // half the visible height, in world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    CameraView View(int screenWidth, int screenHeight) const;
    // Null when no camera is active.
    static Camera* main(App& app);
};

}  // namespace ta
