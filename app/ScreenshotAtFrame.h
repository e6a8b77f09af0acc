#pragma once
#include <filesystem>

#include "engine/core/Subsystem.h"

// Saves the picture of one frame, for checking what the game draws without looking at the screen.
class ScreenshotAtFrame : public ta::Subsystem {
public:
    void Arm(std::filesystem::path file, long long frame);
    void OnInput(ta::App& app) override;

private:
    std::filesystem::path file_;
    long long frame_ = 0;
};
