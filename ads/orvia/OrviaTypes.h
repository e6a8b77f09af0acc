#pragma once

#include <stdexcept>
#include <string>

namespace ta::ads::orvia {

enum class InitializationError { internalError, invalidArgument };
enum class LoadError { notInitialized, invalidArgument, noFill, internalError };
enum class ShowError { notInitialized, invalidArgument, notReady, alreadyShowing, internalError };

// The values are the ones the network reports: 0 skipped, 1 completed, 2 unknown.
enum class ShowCompletionState { skipped = 0, completed = 1, unknown = 2 };

// The values are the ones a scene stores for the banner's position.
enum class BannerPosition {
    topLeft = 0,
    topCentre = 1,
    topRight = 2,
    bottomLeft = 3,
    bottomCentre = 4,
    bottomRight = 5,
    centre = 6,
};

// The names the game writes into its logs: the enumerators' own names.
const char* ToString(InitializationError error);
const char* ToString(LoadError error);
const char* ToString(ShowError error);
const char* ToString(ShowCompletionState state);

// Thrown by a call that the platform cannot serve at all.
class OrviaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ta::ads::orvia
