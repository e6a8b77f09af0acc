/*
 * Reads the current App's clock for game code; it is kept in doubles and the seconds are narrowed
 * to float here, except through timeAsDouble.
 */
#include "engine/core/Time.h"

#include "engine/core/App.h"

namespace ta::Time {
float time() { return static_cast<float>(App::Current().time.time); }
double timeAsDouble() { return App::Current().time.time; }
float deltaTime() { return static_cast<float>(App::Current().time.deltaTime); }
float fixedDeltaTime() { return static_cast<float>(App::Current().time.fixedDeltaTime); }
void SetFixedDeltaTime(float seconds) {
    // Zero or negative leaves the old step in place.
    if (seconds > 0) App::Current().time.fixedDeltaTime = seconds;
}
long long frameCount() { return App::Current().time.frameCount; }
float realtimeSinceStartup() { return static_cast<float>(App::Current().time.realtimeSinceStartup); }
}  // namespace ta::Time
