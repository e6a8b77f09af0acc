// The tankarena-services executable and two games: the host's matchmaking layer publishes a relay join
// code and a lobby, the client finds the lobby in its list and reaches the host through the relay by
// the code on the row.

#include "engine/ui/Text.h"
#include "game/Scripts/UI/MainMenu/ServerInstanceBtn.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "tests/services/server/DaemonProcess.h"

namespace menu_test {
namespace {

// Runs the whole way from hosting to joining between two games and a daemon in a process of its
// own. The order matters: the join code must exist before the host starts, the host must be bound
// to the relay before a client binds, and the lobby is created last so that its row carries the
// code. The client takes both the code and the lobby id from that row and not from the host's
// objects.
TEST(MatchmakingProcess, AClientFindsTheHostsLobbyAndReachesItThroughTheRelay) {
    ta::services::test::DaemonProcess daemon;
    const std::string address = ta::services::test::LocalAddress(daemon.HttpPort());
    Player host(address, "host");
    Player client(address, "client");
    ASSERT_TRUE(host.Ready());
    ASSERT_TRUE(client.Ready());
    MenuUI& hostMenu = LinkMenuFields(host);
    MenuUI& clientMenu = LinkMenuFields(client);

    host.Within([&] {
        hostMenu.maxPlayersIF->SetText("3");
        host.rm()->CreateRelay();
    });
    ASSERT_TRUE(host.Poll([&] { return !host.rm()->joinCode.empty(); }));
    ASSERT_TRUE(host.Within([&] { return host.nm().StartHost(); }));
    ASSERT_TRUE(host.Poll([&] { return host.relay().IsBound(); })) << "a client's bind waits for the host's";
    host.Within([&] { host.rm()->CreateLobby(); });
    ASSERT_TRUE(host.Poll([&] { return host.rm()->hostLobby.has_value(); }));

    client.Within([&] { client.rm()->ListLobbies(); });
    ASSERT_TRUE(client.Poll([&] { return client.log->Contains(ta::LogLevel::Info, "Lobbies: 1"); }));
    client.app->Step(0);
    const auto& rows = clientMenu.serverListContent->transform().children();
    ASSERT_EQ(rows.size(), 1u);
    auto* row = rows[0]->gameObject().GetComponent<ServerInstanceBtn>();
    EXPECT_EQ(row->serverCode->text, host.rm()->joinCode);
    // Only the host is in the lobby at this point; the 3 is the number typed into its player-count
    // field.
    EXPECT_EQ(row->currentPlayers->text, "1");
    EXPECT_EQ(row->maxPlayers->text, "3");

    client.Within([&] {
        client.rm()->JoinRelay(row->serverCode->text);
        client.rm()->JoinLobby(row->lobbyId);
    });
    // Both games have to be stepped in turn, as each side must handle the other's messages. The
    // two connected ids are the host's own and the client's.
    ASSERT_TRUE(PollAll({&host, &client}, [&] {
        return client.nm().IsConnectedClient() && host.nm().ConnectedClientsIds().size() == 2 &&
               client.rm()->joinedLobby().has_value();
    }));
    EXPECT_EQ(client.nm().LocalClientId(), 1u);
    EXPECT_EQ(client.rm()->joinedLobby()->players.size(), 2u);
}

}  // namespace
}  // namespace menu_test
