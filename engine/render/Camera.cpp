/*
 * Converts between world and screen positions using a snapshot of the camera's position and size.
 */
#include "engine/render/Camera.h"

#include "engine/core/App.h"

namespace ta {

Vector2 CameraView::WorldToScreen(Vector2 world) const {
    float ppu = pixelsPerUnit();
    // At size 5 on 800x600, one unit is 60 pixels: a point one right and one up of centre lands on
    // (460, 240).
    return {screenWidth * 0.5f + (world.x - center.x) * ppu, screenHeight * 0.5f - (world.y - center.y) * ppu};
}

Vector2 CameraView::ScreenToWorld(Vector2 screen) const {
    float ppu = pixelsPerUnit();
    // Avoids dividing by zero when the size or screen height is zero.
    if (ppu <= 0) return center;
    return {center.x + (screen.x - screenWidth * 0.5f) / ppu, center.y - (screen.y - screenHeight * 0.5f) / ppu};
}

CameraView Camera::View(int screenWidth, int screenHeight) const {
    return {Vector2(transform().position()), orthographicSize, screenWidth, screenHeight};
}

Camera* Camera::main(App& app) {
    for (Camera* c : app.FindObjectsOfType<Camera>())
        if (c->enabled()) return c;
    return nullptr;
}

}  // namespace ta
