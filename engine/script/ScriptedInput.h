#pragma once
#include <SDL.h>

#include <set>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/script/InputScript.h"

namespace ta {

class App;

// Plays an input script into its App as a player's hands would: every click, key and letter is an SDL
// event handed to the App's event listeners (the UI, the input actions) as the platform's event pump
// hands over a real one; nothing of the game is called. One step a frame, in the input phase, after
// the pump; a wait holds the script, never the frame. Times are the App's real seconds.
//
// A step that cannot be done (no shown object of that name, a click that reaches nothing, a wait that
// runs out) fails the script: the reason goes to the log as an error with the script's line, and the
// App is asked to quit.
class ScriptedInput : public Subsystem {
public:
    explicit ScriptedInput(App& app) : app_(app) {}

    void Play(std::vector<ScriptStep> steps);
    bool running() const { return next_ < steps_.size() && !failed_; }
    bool failed() const { return failed_; }

    void OnInput(App& app) override;

private:
    // True when the step is done; false to come back to it next frame.
    bool Run(const ScriptStep& step);
    bool Click(const ScriptStep& step);
    bool TimedOut(const ScriptStep& step) const;
    void SendKey(const ScriptStep& step, bool down);
    void SendMouse(Uint32 type, int x, int y);
    void Fail(const ScriptStep& step, const std::string& why);

    App& app_;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    bool failed_ = false;
    // The step under way: when it began, and how far a step of several frames has come.
    double began_ = 0;
    double lastDone_ = 0;  // when the step before it was done
    int phase_ = 0;
    std::set<SDL_Scancode> held_;
};

}  // namespace ta
