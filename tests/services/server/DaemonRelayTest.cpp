// Relay allocations, join codes and the UDP relay through the real executable,
// with raw ENet peers in place of the game's relay transport.

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "ApiClient.h"
#include "DaemonProcess.h"
#include "RelayPeer.h"

namespace ta::services::test {
namespace {

using relay::ControlMessage;
using relay::MessageType;

class DaemonRelay : public ::testing::Test {
protected:
    DaemonProcess daemon;
    ApiClient api{"127.0.0.1", daemon.HttpPort()};
    SignInAnswer hostPlayer = api.SignIn();

    Allocation Allocate(int maxConnections) {
        const HttpAnswer answer =
            api.Call("POST", "/v1/relay/allocations", ToJson(AllocationRequest{maxConnections, std::nullopt}),
                     hostPlayer.sessionToken);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return FromJson<Allocation>(answer.body);
    }
    std::string Code(const Allocation& allocation) {
        const HttpAnswer answer =
            api.Call("POST", "/v1/relay/allocations/" + allocation.allocationId + "/joincode", "",
                     hostPlayer.sessionToken);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return FromJson<JoinCodeAnswer>(answer.body).joinCode;
    }
    HttpAnswer Join(const std::string& code) {
        const std::string token = api.SignIn().sessionToken;
        return api.Call("POST", "/v1/relay/join", ToJson(JoinRequest{code}), token);
    }
    JoinAllocation JoinOk(const std::string& code) {
        const HttpAnswer answer = Join(code);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return FromJson<JoinAllocation>(answer.body);
    }
    static ControlMessage Accepted(std::uint32_t id) {
        return {.type = MessageType::BindAccepted, .clientId = id};
    }
    static ControlMessage Joined(std::uint32_t id) {
        return {.type = MessageType::ClientJoined, .clientId = id};
    }
};

TEST_F(DaemonRelay, AllocationAnswersTheRelayAndACodeThatWorksInAnyCase) {
    const Allocation allocation = Allocate(3);
    EXPECT_EQ(allocation.relayServer.host, "127.0.0.1");
    EXPECT_EQ(allocation.relayServer.port, daemon.RelayPort());
    EXPECT_EQ(allocation.allocationIdBytes.size(), 16u);
    EXPECT_EQ(allocation.key.size(), 32u);
    EXPECT_FALSE(allocation.connectionData.empty());

    const std::string code = Code(allocation);
    EXPECT_TRUE(std::regex_match(code, std::regex("[ABCDEFGHJKMNPQRSTUVWXYZ2-9]{6}"))) << code;
    EXPECT_EQ(Code(allocation), code) << "one code per allocation";

    std::string lower = code;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const JoinAllocation joined = JoinOk(lower);
    EXPECT_EQ(joined.hostConnectionData, allocation.connectionData);
    EXPECT_EQ(joined.allocation.relayServer.port, daemon.RelayPort());
    EXPECT_NE(joined.allocation.allocationId, allocation.allocationId)
        << "each client binds with its own grant";
    EXPECT_NE(joined.allocation.key, allocation.key);

    const std::string stranger = api.SignIn().sessionToken;
    EXPECT_EQ(api.Call("POST", "/v1/relay/allocations/" + allocation.allocationId + "/joincode", "", stranger)
                  .status,
              403);
}

TEST_F(DaemonRelay, HostAndTwoClientsExchangeTrafficOnEveryChannel) {
    const Allocation allocation = Allocate(2);
    const std::string code = Code(allocation);
    RelayPeer host(daemon.RelayPort());
    ASSERT_EQ(host.Bind(allocation), Accepted(relay::kHostClientId));

    const JoinAllocation grantA = JoinOk(code);
    const JoinAllocation grantB = JoinOk(code);
    RelayPeer a(daemon.RelayPort());
    RelayPeer b(daemon.RelayPort());
    ASSERT_EQ(a.Bind(grantA.allocation, grantA.hostConnectionData), Accepted(1));
    EXPECT_EQ(host.ReceiveControl(), Joined(1));
    ASSERT_EQ(b.Bind(grantB.allocation, grantB.hostConnectionData), Accepted(2));
    EXPECT_EQ(host.ReceiveControl(), Joined(2));

    // Client to host, reliable on channel 0 and unreliable on channel 1.
    a.SendData(relay::kHostClientId, "hello from a");
    b.SendData(relay::kHostClientId, "moving b", 1, false);
    auto got = host.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), std::make_pair(1u, std::string("hello from a")));
    EXPECT_EQ(got->channel, 0);
    EXPECT_TRUE(got->reliable);
    got = host.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), std::make_pair(2u, std::string("moving b")));
    EXPECT_EQ(got->channel, 1);
    EXPECT_FALSE(got->reliable);

    // Host to one client, then to all.
    host.SendData(2, "only b", 1, false);
    host.SendData(relay::kAllClients, "everyone");
    got = b.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), std::make_pair(0u, std::string("only b")));
    EXPECT_FALSE(got->reliable);
    got = b.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), std::make_pair(0u, std::string("everyone")));
    got = a.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), std::make_pair(0u, std::string("everyone"))) << "a never saw the message for b";

    // A client cannot reach another client through the relay.
    a.SendData(2, "sneaky");
    a.SendData(relay::kHostClientId, "after");
    got = host.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), std::make_pair(1u, std::string("after")));
    EXPECT_FALSE(b.Receive(std::chrono::milliseconds(50)));

    a.Leave();
    EXPECT_EQ(host.ReceiveControl(), (ControlMessage{.type = MessageType::ClientLeft, .clientId = 1}));
}

TEST_F(DaemonRelay, ClientsPastCapacityAreRefused) {
    const Allocation allocation = Allocate(1);
    const std::string code = Code(allocation);
    RelayPeer host(daemon.RelayPort());
    ASSERT_EQ(host.Bind(allocation), Accepted(0));
    const JoinAllocation first = JoinOk(code);
    const JoinAllocation second = JoinOk(code);
    RelayPeer a(daemon.RelayPort());
    ASSERT_EQ(a.Bind(first.allocation, first.hostConnectionData), Accepted(1));
    RelayPeer b(daemon.RelayPort());
    EXPECT_EQ(b.Bind(second.allocation, second.hostConnectionData),
              (ControlMessage{.type = MessageType::BindRefused, .reason = relay::RefuseReason::Full}));
    EXPECT_TRUE(b.WaitDisconnected());

    // The slot frees when the first client leaves.
    a.Leave();
    EXPECT_EQ(host.ReceiveControl(), Joined(1));
    EXPECT_EQ(host.ReceiveControl(), (ControlMessage{.type = MessageType::ClientLeft, .clientId = 1}));
    const JoinAllocation third = JoinOk(code);
    RelayPeer c(daemon.RelayPort());
    EXPECT_EQ(c.Bind(third.allocation, third.hostConnectionData), Accepted(2));
}

TEST_F(DaemonRelay, ForgedOrReplayedBindsGetNoAnswer) {
    const Allocation allocation = Allocate(2);
    const std::string code = Code(allocation);
    const JoinAllocation other = JoinOk(Code(Allocate(2)));

    struct Case {
        const char* what;
        Allocation grant;
        Bytes hostData;
    };
    Allocation wrongKey = allocation;
    wrongKey.key[0] ^= 1;
    Allocation wrongData = allocation;
    wrongData.connectionData[0] ^= 1;
    Allocation unknown = allocation;
    unknown.allocationIdBytes[0] ^= 1;
    Allocation crossed = allocation;  // another allocation's key for this id
    crossed.key = other.allocation.key;
    const std::vector<Case> cases = {
        {"wrong HMAC key", wrongKey, {}},
        {"wrong connection data", wrongData, {}},
        {"unknown allocation id", unknown, {}},
        {"key of another allocation", crossed, {}},
        {"host binding as a client", allocation, other.hostConnectionData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RelayPeer peer(daemon.RelayPort());
        EXPECT_FALSE(peer.Bind(c.grant, c.hostData)) << "no answer at all";
        EXPECT_TRUE(peer.WaitDisconnected());
    }
    {
        RelayPeer garbage(daemon.RelayPort());
        garbage.Send(AsBytes("not a bind at all"));
        EXPECT_FALSE(garbage.Receive(std::chrono::milliseconds(200)));
    }

    // The relay keeps serving: the real host binds, and a second bind of it is refused.
    RelayPeer host(daemon.RelayPort());
    ASSERT_EQ(host.Bind(allocation), Accepted(0));
    RelayPeer replay(daemon.RelayPort());
    EXPECT_EQ(replay.Bind(allocation), (ControlMessage{.type = MessageType::BindRefused,
                                                       .reason = relay::RefuseReason::AlreadyBound}));
    const JoinAllocation grant = JoinOk(code);
    RelayPeer client(daemon.RelayPort());
    EXPECT_EQ(client.Bind(grant.allocation, grant.hostConnectionData), Accepted(1));
}

TEST_F(DaemonRelay, WhenTheHostLeavesClientsAreToldAndTheCodeStopsWorking) {
    const Allocation allocation = Allocate(2);
    const std::string code = Code(allocation);
    auto host = std::make_unique<RelayPeer>(daemon.RelayPort());
    ASSERT_EQ(host->Bind(allocation), Accepted(0));
    const JoinAllocation grant = JoinOk(code);
    RelayPeer client(daemon.RelayPort());
    ASSERT_EQ(client.Bind(grant.allocation, grant.hostConnectionData), Accepted(1));

    host->Leave();
    EXPECT_EQ(client.ReceiveControl(), (ControlMessage{.type = MessageType::HostLeft}));
    EXPECT_TRUE(client.WaitDisconnected());
    EXPECT_EQ(Join(code).status, 404);
}

TEST_F(DaemonRelay, AClientCannotBindBeforeItsHost) {
    const Allocation allocation = Allocate(2);
    const JoinAllocation grant = JoinOk(Code(allocation));
    RelayPeer client(daemon.RelayPort());
    EXPECT_EQ(
        client.Bind(grant.allocation, grant.hostConnectionData),
        (ControlMessage{.type = MessageType::BindRefused, .reason = relay::RefuseReason::HostNotConnected}));
}

TEST(DaemonRelayExpiry, AnAllocationWhoseHostNeverBindsIsFreed) {
    DaemonProcess daemon({"--bind-timeout", "0.2"});
    ApiClient api("127.0.0.1", daemon.HttpPort());
    const std::string token = api.SignIn().sessionToken;
    const auto allocation = FromJson<Allocation>(
        api.Call("POST", "/v1/relay/allocations", ToJson(AllocationRequest{2, std::nullopt}), token).body);
    const auto code = FromJson<JoinCodeAnswer>(
        api.Call("POST", "/v1/relay/allocations/" + allocation.allocationId + "/joincode", "", token).body);
    const auto join = [&] {
        return api.Call("POST", "/v1/relay/join", ToJson(JoinRequest{code.joinCode}), token);
    };
    EXPECT_EQ(join().status, 200);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (join().status == 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const HttpAnswer gone = join();
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(FromJson<ErrorAnswer>(gone.body).error, "not_found");
    RelayPeer late(daemon.RelayPort());
    EXPECT_FALSE(late.Bind(allocation)) << "a freed allocation cannot be bound";
}

}  // namespace
}  // namespace ta::services::test
