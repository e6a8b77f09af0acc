#pragma once
#include <SDL.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ta {

// One line of an input script: what a player would do next, or what to wait for (docs/input-script.md).
struct ScriptStep {
    enum class Kind {
        Click,       // `name`; or at (x, y) when `atPoint`
        KeyDown,     // `key`
        KeyUp,       // `key`
        Key,         // `key`, pressed and released
        Hold,        // `key`, pressed for `seconds`
        Type,        // `text` into the focused field
        Wait,        // `seconds`
        WaitFor,     // an active object named `name`, for at most `seconds`
        WaitText,    // a shown UI text containing `text`, for at most `seconds`
        WaitGone,    // no active object named `name` left, for at most `seconds`
        WaitFile,    // `file` exists (a cue from outside the game), for at most `seconds`
        Screenshot,  // the next drawn frame into `file`
        Quit,
    };
    Kind kind = Kind::Quit;
    int line = 0;  // in the script's text, from 1
    std::string name;
    std::string text;
    bool atPoint = false;
    float x = 0;
    float y = 0;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode keycode = SDLK_UNKNOWN;
    double seconds = 0;
    std::filesystem::path file;
};

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long a wait-for, wait-text, wait-gone or wait-file waits unless its line says otherwise.
inline constexpr double kScriptWaitTimeout = 30;

// The steps of a script's text; relative screenshot files are taken from `folder`. Throws
// InputScriptError naming the line of the first fault.
std::vector<ScriptStep> ParseInputScript(std::string_view text, const std::filesystem::path& folder = {});
// The same, from a file (its folder for the screenshots).
std::vector<ScriptStep> LoadInputScript(const std::filesystem::path& file);

// The line as it reads in a script, for the log.
std::string Describe(const ScriptStep& step);

}  // namespace ta
