#pragma once

#include <functional>
#include <string>

namespace ta::ads {

// What an SDK thread does besides running its tasks. `threadScope` runs the thread's whole life inside
// it (the App wraps it in its App::Scope, so that the thread carries its App); it must call `runThread`
// once. `onError` receives what a callback threw, so that one bad handler neither kills the thread nor
// vanishes unnoticed (without it, the message goes to stderr).
struct ThreadHooks {
    std::function<void(const std::function<void()>& runThread)> threadScope;
    std::function<void(const std::string& message)> onError;
};

}  // namespace ta::ads
