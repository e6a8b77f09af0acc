#pragma once

#include "ads/orvia/OrviaTypes.h"

#include <string>

namespace ta::ads::orvia {

// The three listener roles. The SDK holds listeners weakly and calls them on its own thread; a listener
// that is gone by then is skipped.
class InitializationListener {
public:
    virtual ~InitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(InitializationError error, const std::string& message) = 0;
};

class LoadListener {
public:
    virtual ~LoadListener() = default;
    virtual void OnAdLoaded(const std::string& placementId) = 0;
    virtual void OnAdFailedToLoad(const std::string& placementId, LoadError error,
                                  const std::string& message) = 0;
};

class ShowListener {
public:
    virtual ~ShowListener() = default;
    virtual void OnShowFailure(const std::string& placementId, ShowError error,
                               const std::string& message) = 0;
    virtual void OnShowStart(const std::string& placementId) = 0;
    virtual void OnShowClick(const std::string& placementId) = 0;
    virtual void OnShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

}  // namespace ta::ads::orvia
