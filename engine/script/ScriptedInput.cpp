/*
 * Plays a list of script steps as if a player sat at the keyboard and mouse. OnInput hands the
 * current step to Run, which says whether the step is finished; phase_ counts the frames it has
 * already taken. Keys and clicks go out as SDL events through PlatformEvents::Dispatch, so the
 * same listeners get them as real input. A step that cannot be done goes to Fail, which stops the
 * script and quits the App.
 */
#include "engine/script/ScriptedInput.h"

#include <cmath>
#include <filesystem>

#include "engine/core/App.h"
#include "engine/render/PlatformEvents.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiSystem.h"

namespace ta {

using Kind = ScriptStep::Kind;

// Replaces a script that is still playing. held_ is kept, so keys left down by an earlier script
// are still released if this one fails.
void ScriptedInput::Play(std::vector<ScriptStep> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    failed_ = false;
    phase_ = 0;
    // A wait as the very first step counts from this moment.
    lastDone_ = app_.time.realtimeSinceStartup;
}

namespace {
// Hold is not among these although it has a time: it sends keys, so it counts from its own first
// frame and ends the frame's work when done.
bool IsWait(const ScriptStep& step) {
    return step.kind == Kind::Wait || step.kind == Kind::WaitFor || step.kind == Kind::WaitText ||
           step.kind == Kind::WaitGone || step.kind == Kind::WaitFile;
}
}  // namespace

// An action takes the frame it runs in; a wait that is over lets the next step run in the same frame,
// and counts from the frame of the step before it, so "keydown W, wait 1, keyup W" holds W for 1 s.
void ScriptedInput::OnInput(App&) {
    while (running()) {
        const ScriptStep& step = steps_[next_];
        const double now = app_.time.realtimeSinceStartup;
        // Phase 0 is the step's first frame, so the start time and the log line are set once per
        // step.
        if (phase_ == 0) {
            began_ = IsWait(step) ? lastDone_ : now;
            app_.log.Info("Script: line " + std::to_string(step.line) + ": " + Describe(step));
        }
        if (!Run(step)) {
            ++phase_;
            return;
        }
        // Run also reports a failed step as finished. Leaving here keeps next_ on that step and
        // avoids logging "done".
        if (failed_) return;
        ++next_;
        phase_ = 0;
        lastDone_ = now;
        if (next_ == steps_.size()) app_.log.Info("Script: done");
        if (!IsWait(step)) return;
    }
}

bool ScriptedInput::TimedOut(const ScriptStep& step) const {
    // The tiny allowance absorbs rounding in the subtraction; otherwise a wait could last one
    // frame longer than asked.
    return app_.time.realtimeSinceStartup - began_ + 1e-9 >= step.seconds;
}

// True means the step is over, by success or by failure (failed_ tells which); false means it is
// run again next frame.
bool ScriptedInput::Run(const ScriptStep& step) {
    switch (step.kind) {
        case Kind::Click: return Click(step);
        case Kind::KeyDown: SendKey(step, true); return true;
        case Kind::KeyUp: SendKey(step, false); return true;
        case Kind::Key:
            // Down and up in frames of their own, so the input actions see the key pressed.
            SendKey(step, phase_ == 0);
            // The first call sends the press and returns false; the call in the next frame sends
            // the release and returns true.
            return phase_ > 0;
        case Kind::Hold:
            if (phase_ == 0) SendKey(step, true);
            // The press goes out in phase 0 only, then the step is run each frame until the time
            // is up. With 0 seconds the release follows in the same frame.
            if (!TimedOut(step)) return false;
            SendKey(step, false);
            return true;
        case Kind::Type: ui::TypeText(app_, step.text); return true;
        case Kind::Wait: return TimedOut(step);
        case Kind::WaitFor:
            // The condition is looked at before the time, so an object that turns up in the very
            // last frame still counts.
            if (app_.Find(step.name)) return true;
            if (TimedOut(step)) Fail(step, "no active object of that name came within the time");
            // False while there is time left; true once Fail has set the flag, which ends the
            // step.
            return failed_;
        case Kind::WaitText:
            for (const Text* t : app_.FindObjectsOfType<Text>())
                if (t->enabled() && t->text.find(step.text) != std::string::npos) return true;
            if (TimedOut(step)) Fail(step, "no shown text held it within the time");
            return failed_;
        case Kind::WaitGone:
            if (!app_.Find(step.name)) return true;
            if (TimedOut(step)) Fail(step, "an active object of that name was still there at the end of the time");
            return failed_;
        case Kind::WaitFile: {
            std::error_code error;
            // The error_code form does not throw on file system errors: a path that cannot be
            // examined counts as not there yet.
            if (std::filesystem::exists(step.file, error)) return true;
            if (TimedOut(step)) Fail(step, "the file did not come within the time");
            return failed_;
        }
        // The step is over once the file is queued; a later failure to write it shows in the log
        // but does not fail the script.
        case Kind::Screenshot: app_.Get<RenderSystem>().RequestScreenshot(step.file); return true;
        case Kind::Quit: app_.Quit(); return true;
    }
    return true;
}

// Always finishes in one frame; a miss is reported through Fail, not through the result.
bool ScriptedInput::Click(const ScriptStep& step) {
    auto& ui = app_.Get<UiSystem>();
    Vector2 at{step.x, step.y};
    GameObject* target = nullptr;
    if (!step.atPoint) {
        target = app_.Find(step.name);
        auto rect = target ? ui.ScreenRectOf(*target) : std::nullopt;
        if (!rect) {
            Fail(step, target ? "the object is not on a shown canvas" : "no active object of that name");
            return true;
        }
        // The middle of the rect: x 100, y 50, 80 wide and 30 high gives (140, 65).
        at = {rect->x + rect->w / 2, rect->y + rect->h / 2};
    }
    const int x = static_cast<int>(std::lround(at.x));
    const int y = static_cast<int>(std::lround(at.y));
    // lastClicked may still name an earlier click's target, so the count must change before it is
    // believed.
    const auto clicks = ui.clickCount();
    // The move comes first, so listeners know where the pointer is when the button goes down.
    SendMouse(SDL_MOUSEMOTION, x, y);
    SendMouse(SDL_MOUSEBUTTONDOWN, x, y);
    SendMouse(SDL_MOUSEBUTTONUP, x, y);
    // A click at a point names no object, so there is nothing to check it against.
    if (!target) return true;
    // As a player's click: it counts when the object's selectable (or that of an object it lies on) took it.
    const Selectable* took = ui.clickCount() != clicks ? ui.lastClicked() : nullptr;
    // Climbs from the target through its parents, so clicking a label that lies inside a button
    // counts when the button took the click.
    for (const Transform* t = &target->transform(); t && took; t = t->parent())
        for (const Selectable* s : t->gameObject().GetComponents<Selectable>())
            if (s == took) return true;
    Fail(step, "the click at " + std::to_string(x) + ", " + std::to_string(y) +
                   " reached no button or field of it (hidden, locked or covered?)");
    return true;
}

void ScriptedInput::SendKey(const ScriptStep& step, bool down) {
    // Zeroed fields matter: repeat stays 0, so a listener sees a fresh press and not key repeat.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = step.scancode;
    e.key.keysym.sym = step.keycode;
    e.key.keysym.mod = KMOD_NONE;
    // held_ mirrors what the script has pressed, so Fail knows what to release. Pressing a key
    // twice leaves one entry.
    if (down)
        held_.insert(step.scancode);
    else
        held_.erase(step.scancode);
    app_.Get<PlatformEvents>().Dispatch(e);
}

void ScriptedInput::SendMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so only the member that belongs to the type may be filled.
    if (type == SDL_MOUSEMOTION) {
        e.motion.timestamp = SDL_GetTicks();
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = 0;
    } else {
        e.button.timestamp = SDL_GetTicks();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    app_.Get<PlatformEvents>().Dispatch(e);
}

// Setting failed_ first lets Run and OnInput see the failure on return. The loop walks a copy of
// held_ because SendKey erases from the original.
void ScriptedInput::Fail(const ScriptStep& step, const std::string& why) {
    failed_ = true;
    app_.log.Error("Script: line " + std::to_string(step.line) + ": " + Describe(step) + ": " + why);
    // Keys the script holds are let go, as a player's hands leave the keyboard.
    for (SDL_Scancode key : std::set<SDL_Scancode>(held_)) {
        ScriptStep up;
        up.scancode = key;
        // held_ stores scancodes only, so these releases carry no keycode and must be matched by
        // scancode.
        up.keycode = SDLK_UNKNOWN;
        SendKey(up, false);
    }
    app_.Quit();
}

}  // namespace ta
