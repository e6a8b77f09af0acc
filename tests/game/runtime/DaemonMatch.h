#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace runtime_test {

inline RuntimeMenu* MenuOf(menu_test::Player& p) {
    return p.Within([] { return RuntimeMenu::Instance(); });
}

// The host's public match on the daemon, for up to `players`: relay, host start, the network load of
// "Game" and the lobby; true once the lobby is there and the in-match menu has started.
inline ::testing::AssertionResult HostPublicMatch(menu_test::Player& host, int players) {
    MenuUI& fields = menu_test::LinkMenuFields(host);
    host.Within([&] { fields.maxPlayersIF->SetText(std::to_string(players)); });
    host.Within([&] { host.rm()->CreateRelay(); });
    if (!host.Poll([&] { return !host.rm()->joinCode.empty(); })) return ::testing::AssertionFailure() << "no join code";
    if (!host.nm().StartHost()) return ::testing::AssertionFailure() << "the host did not start";
    host.Within([&] {
        host.nm().SceneManager().LoadScene("Game");
        host.rm()->CreateLobby();
    });
    if (!host.Poll([&] { return host.rm()->hostLobby.has_value() && MenuOf(host) != nullptr; }))
        return ::testing::AssertionFailure() << "no lobby or no match";
    return ::testing::AssertionSuccess();
}

}  // namespace runtime_test
