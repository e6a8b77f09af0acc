/*
 * Signs players in and lets a signed-in player read or change their own name: the store keeps the
 * player, and the handlers wrap its results as JSON.
 */
#include "services/server/ApiHelpers.h"
#include "services/server/PlayerName.h"

namespace ta::services {

ApiResponse Api::SignIn(const ApiRequest&, TimePoint now) {
    const NewSession session = players_.CreateAnonymous(now);
    log_.Info("player " + session.player.id + " signed in anonymously");
    return JsonResponse(SignInAnswer{session.player.id, session.token, session.player.name});
}

ApiResponse Api::GetMe(const Player& player) {
    return JsonResponse(PlayerAnswer{player.id, player.name});
}

ApiResponse Api::SetName(const Player& player, const ApiRequest& request) {
    const auto wanted = FromJson<NameRequest>(request.body);
    if (const auto problem = CheckPlayerName(wanted.name)) throw BadRequest(*problem);
    // The answer carries the name the store returns, not the text that was sent.
    const std::string stored = players_.SetName(player.id, wanted.name);
    log_.Info("player " + player.id + " renamed");
    return JsonResponse(NameAnswer{stored});
}

}  // namespace ta::services
