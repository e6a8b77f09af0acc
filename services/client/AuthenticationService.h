#pragma once
#include <string>

#include "engine/core/Task.h"
#include "services/client/ServiceClient.h"

namespace ta::services {

// Anonymous sign-in and the player's name. The session is kept in the SDK's file, so the next run
// signs in as the same player; one the daemon no longer accepts gives way to a new player.
// Every failure is an AuthenticationException with the service's message.
class AuthenticationService {
public:
    explicit AuthenticationService(App& app) : app_(app), client_(app) {}

    bool IsSignedIn() const { return signedIn_; }
    // Empty until signed in.
    const std::string& PlayerId() const { return playerId_; }
    // In the service's stored form ("Tank#4821").
    const std::string& PlayerName() const { return playerName_; }

    // Resumes the stored session when the daemon still accepts it, else signs in as a new player.
    // Answers at once when already signed in.
    Task<> SignInAnonymously();
    // Answers the name as the service stored it, which then is PlayerName().
    Task<std::string> UpdatePlayerName(std::string name);

    // For the relay and lobby services' requests; never logged.
    const std::string& AccessToken() const { return token_; }

private:
    Task<bool> Resume(StoredSession stored);
    Task<> SignInAsNewPlayer();

    App& app_;
    ServiceClient<AuthenticationException> client_;
    bool signedIn_ = false;
    bool signingIn_ = false;
    std::string playerId_;
    std::string playerName_;
    std::string token_;
};

}  // namespace ta::services
