/*
 * Signs the player in without credentials and keeps the identity, name and token that other
 * services' requests use. A sign-in first tries the stored session; if there is none, or the
 * daemon answers 401, it asks for a new player and stores that session. The identity fields are
 * set only after a reply has been turned into an answer, with signedIn_ last.
 */
#include "services/client/AuthenticationService.h"

namespace ta::services {
namespace {

// Clears the in-progress flag however the sign-in ends.
struct Busy {
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    // A copy's destructor would clear the flag while the sign-in is still running.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag_;
};

}  // namespace

Task<> AuthenticationService::SignInAnonymously() {
    client_.online().RequireInitialized<AuthenticationException>();
    if (signedIn_) co_return;
    if (signingIn_) throw AuthenticationException("a sign-in is already in progress", 0, "busy");
    // Created after the check above, so a refused second call does not clear the flag of the
    // first. It lives in the coroutine frame and so holds across the awaits below.
    Busy busy(signingIn_);
    std::string problem;
    if (auto stored = client_.online().session().Load(problem)) {
        if (co_await Resume(std::move(*stored))) co_return;
    } else if (!problem.empty()) {
        // An empty problem means there was simply nothing stored, which is no cause for a warning.
        app_.log.Warning("Online services: " + problem + "; signing in as a new player");
    }
    co_await SignInAsNewPlayer();
}

// False when the daemon no longer knows the session; any other failure is thrown, and the stored
// session stays for the next try.
Task<bool> AuthenticationService::Resume(StoredSession stored) {
    std::string path = "/v1/players/me";
    const HttpReply reply = co_await client_.Call(HttpMethod::Get, std::move(path), {}, stored.sessionToken);
    // Only 401 discards the stored session. Other statuses go on to Answer, so a passing failure
    // of the daemon does not cost the player their identity.
    if (reply.status == 401) {
        app_.log.Warning(
            "Online services: the stored session is no longer accepted; signing in as a new player");
        client_.online().session().Clear();
        co_return false;
    }
    const auto me = client_.Answer<PlayerAnswer>(reply);
    playerId_ = me.playerId;
    playerName_ = me.playerName;
    // Moved only now, because the request above still needed the token.
    token_ = std::move(stored.sessionToken);
    signedIn_ = true;
    co_return true;
}

Task<> AuthenticationService::SignInAsNewPlayer() {
    std::string path = "/v1/auth/anonymous";
    const HttpReply reply = co_await client_.Call(HttpMethod::Post, std::move(path), {}, {});
    auto answer = client_.Answer<SignInAnswer>(reply);
    std::string problem;
    // Saving comes before the moves below, which take the strings out of the answer. A failed save
    // only warns: the player is signed in for this run all the same.
    if (client_.online().session().isOpen() &&
        !client_.online().session().Save({answer.playerId, answer.sessionToken}, problem))
        app_.log.Warning("Online services: the session will not be kept for the next run: " + problem);
    playerId_ = std::move(answer.playerId);
    playerName_ = std::move(answer.playerName);
    token_ = std::move(answer.sessionToken);
    signedIn_ = true;
}

Task<std::string> AuthenticationService::UpdatePlayerName(std::string name) {
    std::string path = "/v1/players/me/name";
    std::string body = ToJson(NameRequest{std::move(name)});
    const HttpReply reply = co_await client_.Call(HttpMethod::Put, std::move(path), std::move(body), token_);
    auto answer = client_.Answer<NameAnswer>(reply);
    // Takes the name from the reply, not from the argument, since the service may store it in
    // another form.
    playerName_ = answer.playerName;
    co_return answer.playerName;
}

}  // namespace ta::services
