// Relay allocations, join codes and the UDP relay through the real executable,
// with raw ENet peers in place of the game's relay transport.

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <thread>

#include "ApiClient.h"
#include "DaemonProcess.h"
#include "RelayPeer.h"

namespace ta::services::test {
namespace {

using relay::ControlMessage;
using relay::MessageType;

// Allocations and codes come from the REST API, while binding and traffic go over UDP to the port
// the daemon reported. One player owns all allocations made through this fixture.
class DaemonRelay : public ::testing::Test {
protected:
    DaemonProcess daemon;
    ApiClient api{"127.0.0.1", daemon.HttpPort()};
    SignInAnswer hostPlayer = api.SignIn();

    // The number counts clients only: an allocation for 1 still takes its host as well.
    Allocation Allocate(int maxConnections) {
        const HttpAnswer answer =
            api.Call("POST", "/v1/relay/allocations", ToJson(AllocationRequest{maxConnections, std::nullopt}),
                     hostPlayer.sessionToken);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return FromJson<Allocation>(answer.body);
    }
    // Asked with the owner's token, since any other player is refused a code for this allocation.
    std::string Code(const Allocation& allocation) {
        const HttpAnswer answer =
            api.Call("POST", "/v1/relay/allocations/" + allocation.allocationId + "/joincode", "",
                     hostPlayer.sessionToken);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return FromJson<JoinCodeAnswer>(answer.body).joinCode;
    }
    // Signs in a new player for each join, so that clients are different players. The answer is
    // returned unparsed for tests that expect a failure; JoinOk is for those that need the grant.
    HttpAnswer Join(const std::string& code) {
        const std::string token = api.SignIn().sessionToken;
        return api.Call("POST", "/v1/relay/join", ToJson(JoinRequest{code}), token);
    }
    JoinAllocation JoinOk(const std::string& code) {
        const HttpAnswer answer = Join(code);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return FromJson<JoinAllocation>(answer.body);
    }
    // The fields not named keep their defaults, and the tests compare whole messages, so an
    // unexpected reason or id in an answer fails them too.
    static ControlMessage Accepted(std::uint32_t id) {
        return {.type = MessageType::BindAccepted, .clientId = id};
    }
    static ControlMessage Joined(std::uint32_t id) {
        return {.type = MessageType::ClientJoined, .clientId = id};
    }

    // An allocation for two with its host and both clients bound, a as 1 and b as 2; the host has
    // heard of both.
    struct Match {
        Allocation allocation;
        std::string code;
        JoinAllocation grantA, grantB;
        RelayPeer host, a, b;
    };
    std::unique_ptr<Match> HostAndTwoClients() {
        const Allocation allocation = Allocate(2);
        const std::string code = Code(allocation);
        // The braces are evaluated from left to right, so grantA is issued before grantB. Ids are
        // not fixed by that but by the order of the binds below.
        auto m = std::unique_ptr<Match>(
            new Match{allocation, code, JoinOk(code), JoinOk(code), RelayPeer(daemon.RelayPort()),
                      RelayPeer(daemon.RelayPort()), RelayPeer(daemon.RelayPort())});
        // The host has to bind first, because a client is refused while its host is not connected.
        // It has id 0, and the clients get 1 and 2 in the order they bind.
        EXPECT_EQ(m->host.Bind(allocation), Accepted(0));
        EXPECT_EQ(m->a.Bind(m->grantA.allocation, m->grantA.hostConnectionData), Accepted(1));
        EXPECT_EQ(m->b.Bind(m->grantB.allocation, m->grantB.hostConnectionData), Accepted(2));
        // Both notices are taken off the host's queue here, so whatever a test receives on the
        // host later was caused by that test.
        EXPECT_EQ(m->host.ReceiveControl(), Joined(1));
        EXPECT_EQ(m->host.ReceiveControl(), Joined(2));
        return m;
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
    // The letters I, L and O and the digits 0 and 1 are left out, which leaves 31 characters that
    // are hard to confuse.
    EXPECT_TRUE(std::regex_match(code, std::regex("[ABCDEFGHJKMNPQRSTUVWXYZ2-9]{6}"))) << code;
    EXPECT_EQ(Code(allocation), code) << "one code per allocation";

    std::string lower = code;
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const JoinAllocation joined = JoinOk(lower);
    // The client gets the host's connection data along with a grant of its own: the data says
    // which host it wants, and its own id and key say who it is.
    EXPECT_EQ(joined.hostConnectionData, allocation.connectionData);
    EXPECT_EQ(joined.allocation.relayServer.port, daemon.RelayPort());
    EXPECT_NE(joined.allocation.allocationId, allocation.allocationId)
        << "each client binds with its own grant";
    EXPECT_NE(joined.allocation.key, allocation.key);

    // The stranger is signed in, so the answer is 403 for a missing right and not 401.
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
    // The id in a received message names the sender: a addressed the host as 0, and the host reads
    // 1, the id of a. In the other direction clients read 0.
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
    // Nothing can be received to prove silence, so b is given a short while in which a leaked
    // message would show.
    EXPECT_FALSE(b.Receive(std::chrono::milliseconds(50)));

    a.Leave();
    EXPECT_EQ(host.ReceiveControl(), (ControlMessage{.type = MessageType::ClientLeft, .clientId = 1}));
}

TEST_F(DaemonRelay, ClientsPastCapacityAreRefused) {
    const Allocation allocation = Allocate(1);
    const std::string code = Code(allocation);
    RelayPeer host(daemon.RelayPort());
    ASSERT_EQ(host.Bind(allocation), Accepted(0));
    // Both joins succeed although only one client fits: joining only hands out a grant, and the
    // capacity is checked when a client binds.
    const JoinAllocation first = JoinOk(code);
    const JoinAllocation second = JoinOk(code);
    RelayPeer a(daemon.RelayPort());
    ASSERT_EQ(a.Bind(first.allocation, first.hostConnectionData), Accepted(1));
    RelayPeer b(daemon.RelayPort());
    // The refusal is answered with its reason before the relay disconnects the peer.
    EXPECT_EQ(b.Bind(second.allocation, second.hostConnectionData),
              (ControlMessage{.type = MessageType::BindRefused, .reason = relay::RefuseReason::Full}));
    EXPECT_TRUE(b.WaitDisconnected());

    // The slot frees when the first client leaves.
    a.Leave();
    // The host had not yet read the notice about a. The next message is already that a left, so
    // the refused bind of b was never announced to the host.
    EXPECT_EQ(host.ReceiveControl(), Joined(1));
    EXPECT_EQ(host.ReceiveControl(), (ControlMessage{.type = MessageType::ClientLeft, .clientId = 1}));
    const JoinAllocation third = JoinOk(code);
    RelayPeer c(daemon.RelayPort());
    // Waiting for the notice above makes sure the place is free. The newcomer gets id 2 although 1
    // is unused again: ids are not given out twice.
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
    // None of them gets as far as a connection: the hello made of such a bind does not verify.
    // Tried side by side, as each waits out the connect the relay never answers.
    std::vector<std::future<bool>> answered;
    for (const Case& c : cases)
        answered.push_back(std::async(std::launch::async, [&] {
            RelayPeer peer(daemon.RelayPort());
            return peer.Bind(c.grant, c.hostData).has_value() || !peer.WaitDisconnected();
        }));
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_FALSE(answered[i].get()) << cases[i].what;
    {
        // Past the hello with a real grant, a first message that is no bind is dropped unanswered.
        RelayPeer garbage(daemon.RelayPort());
        ASSERT_TRUE(garbage.Connect(relay::EncodeHello(RelayPeer::BindRequestOf(allocation, {}), allocation.key)));
        garbage.Send(AsBytes("not a bind at all"));
        EXPECT_FALSE(garbage.Receive(std::chrono::milliseconds(200)));
        EXPECT_TRUE(garbage.WaitDisconnected());
    }

    // The relay keeps serving: the real host binds, and a second bind of it gets no connection.
    RelayPeer host(daemon.RelayPort());
    ASSERT_EQ(host.Bind(allocation), Accepted(0));
    RelayPeer replay(daemon.RelayPort());
    EXPECT_FALSE(replay.Bind(allocation)) << "a bound grant's hello opens nothing";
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

    // The client must hear the reason before it is cut off. Once it has, the relay has handled the
    // host's leaving, so the code can be tried right away.
    host->Leave();
    EXPECT_EQ(client.ReceiveControl(), (ControlMessage{.type = MessageType::HostLeft}));
    EXPECT_TRUE(client.WaitDisconnected());
    EXPECT_EQ(Join(code).status, 404);
}

// The drop message written out byte by byte, as the protocol document lays it out.
Bytes DropClient(std::uint8_t clientId) {
    // After the leading byte comes the id in four bytes, lowest first: client 2 is 07 02 00 00 00.
    return {0x07, clientId, 0, 0, 0};
}

TEST_F(DaemonRelay, AHostDropsOneClientAfterWhatItSentItAndTheSlotFrees) {
    const auto m = HostAndTwoClients();
    RelayPeer &host = m->host, &a = m->a, &b = m->b;
    // Sent just before the drop: the relay has to deliver this message before it closes the
    // connection, or the last words to a client would be lost.
    host.SendData(1, "goodbye");
    host.Send(DropClient(1));
    const auto last = a.Receive();
    ASSERT_TRUE(last);
    EXPECT_EQ(AsData(*last), std::make_pair(0u, std::string("goodbye"))) << "what came before the drop";
    EXPECT_TRUE(a.WaitDisconnected());
    EXPECT_EQ(host.ReceiveControl(), (ControlMessage{.type = MessageType::ClientLeft, .clientId = 1}));

    // Sent after the drop was confirmed, so a message to all must cope with the missing client and
    // still reach b.
    host.SendData(relay::kAllClients, "to whoever is left");
    const auto got = b.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), std::make_pair(0u, std::string("to whoever is left")));

    // Its slot is free for a newcomer, and its grant is used up.
    const JoinAllocation grantC = JoinOk(m->code);
    RelayPeer c(daemon.RelayPort());
    // The third client to bind gets id 3; the 1 of the dropped client is not used again, so late
    // news about 1 cannot be taken for news about the newcomer.
    EXPECT_EQ(c.Bind(grantC.allocation, grantC.hostConnectionData), Accepted(3));
    EXPECT_EQ(host.ReceiveControl(), Joined(3));
    RelayPeer again(daemon.RelayPort());
    // A dropped client cannot return on its old grant: it gets no answer, just like a forged bind.
    EXPECT_FALSE(again.Bind(m->grantA.allocation, m->grantA.hostConnectionData));
}

TEST_F(DaemonRelay, OnlyTheHostDropsAndOnlyItsOwnBoundClients) {
    const auto m = HostAndTwoClients();
    RelayPeer &host = m->host, &a = m->a, &b = m->b;
    // Another match whose client has the same id as a.
    const Allocation otherAllocation = Allocate(1);
    // This host and its client are bound fully, so the relay knows it as a real host and its drop
    // is not ignored for want of a bind.
    RelayPeer otherHost(daemon.RelayPort());
    ASSERT_EQ(otherHost.Bind(otherAllocation), Accepted(0));
    const JoinAllocation grantO = JoinOk(Code(otherAllocation));
    RelayPeer o(daemon.RelayPort());
    ASSERT_EQ(o.Bind(grantO.allocation, grantO.hostConnectionData), Accepted(1));
    EXPECT_EQ(otherHost.ReceiveControl(), Joined(1));

    // Six bytes instead of five; the first four of them serve as the message that is too short.
    Bytes tooLong = DropClient(1);
    tooLong.push_back(0);
    const struct {
        const char* what;
        RelayPeer& from;
        Bytes message;
    } ignored[] = {
        {"a client dropping another", b, DropClient(1)},
        {"a client dropping itself", a, DropClient(1)},
        {"another allocation's host", otherHost, DropClient(2)},
        {"the host itself", host, DropClient(0)},
        {"every client at once", host, {0x07, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"an id nobody has", host, DropClient(9)},
        {"too long", host, tooLong},
        {"too short", host, Bytes(tooLong.begin(), tooLong.begin() + 4)},
    };
    // All are sent without waiting for an answer, since the relay is expected to give none.
    for (const auto& c : ignored) c.from.Send(c.message);

    // Each sender's next data comes after its drop on the same channel, so once that data is through,
    // the drop has been dealt with.
    host.SendData(relay::kAllClients, "host's barrier");
    for (RelayPeer* client : {&a, &b}) {
        const auto got = client->Receive();
        ASSERT_TRUE(got) << "a client was dropped";
        EXPECT_EQ(AsData(*got), std::make_pair(0u, std::string("host's barrier")));
    }
    otherHost.SendData(1, "other barrier");
    // The other match goes on undisturbed too: its client shares id 1 with a, which was named in
    // several of the drops.
    const auto got = o.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), std::make_pair(0u, std::string("other barrier")));
    // The clients sent drops as well, so each now sends data behind its own. The host receives one
    // message before the next is sent, which fixes the order as 2 and then 1.
    for (const auto& [client, id] : {std::pair{&b, 2u}, std::pair{&a, 1u}}) {
        client->SendData(relay::kHostClientId, "still bound");
        const auto heard = host.Receive();
        ASSERT_TRUE(heard);
        EXPECT_EQ(AsData(*heard), std::make_pair(id, std::string("still bound")));
    }
    // A client that had been dropped would have left a notice in the host's queue, and it would
    // show here.
    EXPECT_FALSE(host.Receive(std::chrono::milliseconds(50))) << "no client left, and no answer to any drop";
    EXPECT_FALSE(otherHost.Receive(std::chrono::milliseconds(20)));
}

TEST_F(DaemonRelay, AClientCannotBindBeforeItsHost) {
    const Allocation allocation = Allocate(2);
    // Code and grant can be had before the host is on the relay; only the bind depends on the
    // host. The refusal gives its reason, so a client can tell this case from a bad grant.
    const JoinAllocation grant = JoinOk(Code(allocation));
    RelayPeer client(daemon.RelayPort());
    EXPECT_EQ(
        client.Bind(grant.allocation, grant.hostConnectionData),
        (ControlMessage{.type = MessageType::BindRefused, .reason = relay::RefuseReason::HostNotConnected}));
}

TEST(DaemonRelayExpiry, AnAllocationWhoseHostNeverBindsIsFreed) {
    // The host never binds in this test, so the allocation must run out by itself after this short
    // time.
    DaemonProcess daemon({"--bind-timeout", "0.2"});
    ApiClient api("127.0.0.1", daemon.HttpPort());
    const std::string token = api.SignIn().sessionToken;
    const auto allocation = FromJson<Allocation>(
        api.Call("POST", "/v1/relay/allocations", ToJson(AllocationRequest{2, std::nullopt}), token).body);
    const auto code = FromJson<JoinCodeAnswer>(
        api.Call("POST", "/v1/relay/allocations/" + allocation.allocationId + "/joincode", "", token).body);
    // Each call is a new join by the same player and may yield another grant; the joins are not
    // held to the capacity of 2, so they can be repeated to watch the allocation.
    const auto join = [&] {
        return api.Call("POST", "/v1/relay/join", ToJson(JoinRequest{code.joinCode}), token);
    };
    // Works at first, so the 404 below comes from the expiry and not from a bad code.
    EXPECT_EQ(join().status, 200);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (join().status == 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asked again for the final verdict, because the loop may also have ended at the deadline.
    const HttpAnswer gone = join();
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(FromJson<ErrorAnswer>(gone.body).error, "not_found");
    RelayPeer late(daemon.RelayPort());
    // The grant itself is genuine, but the relay no longer knows its id, so the peer gets silence
    // just as with an unknown allocation.
    EXPECT_FALSE(late.Bind(allocation)) << "a freed allocation cannot be bound";
}

}  // namespace
}  // namespace ta::services::test
