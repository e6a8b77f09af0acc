/*
 * Maps the network's error and completion enums to text, one overload per enum. The results are
 * string literals, so the pointers stay valid for the whole program and must not be freed.
 */
#include "ads/orvia/OrviaTypes.h"

namespace ta::ads::orvia {

const char* ToString(InitializationError error) {
    switch (error) {
        case InitializationError::internalError:
            return "internalError";
        case InitializationError::invalidArgument:
            return "invalidArgument";
    }
    // Without a default label in the switch, compilers can warn when a new enumerator has no case.
    // A value that matches none, such as one cast from an integer, ends up here instead of running
    // off the end.
    return "unknown";
}

const char* ToString(LoadError error) {
    switch (error) {
        case LoadError::notInitialized:
            return "notInitialized";
        case LoadError::invalidArgument:
            return "invalidArgument";
        case LoadError::noFill:
            return "noFill";
        case LoadError::internalError:
            return "internalError";
    }
    return "unknown";
}

const char* ToString(ShowError error) {
    switch (error) {
        case ShowError::notInitialized:
            return "notInitialized";
        case ShowError::invalidArgument:
            return "invalidArgument";
        case ShowError::notReady:
            return "notReady";
        case ShowError::alreadyShowing:
            return "alreadyShowing";
        case ShowError::internalError:
            return "internalError";
    }
    return "unknown";
}

const char* ToString(ShowCompletionState state) {
    switch (state) {
        case ShowCompletionState::skipped:
            return "skipped";
        case ShowCompletionState::completed:
            return "completed";
        case ShowCompletionState::unknown:
            return "unknown";
    }
    // The text is the same as for the named unknown state, so callers cannot tell the two apart by
    // the string.
    return "unknown";
}

}  // namespace ta::ads::orvia
