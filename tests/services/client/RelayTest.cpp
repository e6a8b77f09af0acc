// Relay allocations and join codes through the SDK, and a match's traffic through the relay with the
// answers handed to RelayTransport as the game does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "net/serialize/ByteWriter.h"
#include "net/wire/MessageCodec.h"
#include "tests/net/relay/RelayNode.h"
#include "tests/services/client/SdkTestSupport.h"
#include "tests/services/server/DaemonProcess.h"

namespace ta::services::test {
namespace {

using net::Channel;
using net::TransportEventType;
using net::test::Pump;
using net::test::RelayNode;

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char may hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The bytes are copied into the result because the writer that owns them ends with this function.
std::vector<std::uint8_t> Encode(const net::Message& message) {
    net::ByteWriter out;
    EXPECT_TRUE(net::EncodeMessage(message, out));
    return {out.Bytes().begin(), out.Bytes().end()};
}

net::Message Decode(std::span<const std::uint8_t> bytes) {
    net::Message m;
    EXPECT_EQ(net::DecodeMessage(bytes, m), net::DecodeError::None);
    return m;
}

// The daemon is declared before the apps, as they ask it for its port when they are built, and so
// it also outlives them.
class Relay : public ::testing::Test {
protected:
    TempDir dir;
    DaemonProcess daemon;
    SdkApp host{LocalAddress(daemon.HttpPort()), dir / "host.json", "host"};
    SdkApp guest{LocalAddress(daemon.HttpPort()), dir / "guest.json", "guest"};

    void SetUp() override {
        host.SignIn();
        guest.SignIn();
    }
};

TEST_F(Relay, AllocationGivesAJoinCodeThatWorksInAnyCase) {
    const Allocation allocation = host.Await(host.relay.CreateAllocation(2));
    EXPECT_FALSE(allocation.allocationId.empty());
    EXPECT_EQ(allocation.relayServer.host, "127.0.0.1");
    EXPECT_EQ(allocation.relayServer.port, daemon.RelayPort());
    EXPECT_EQ(allocation.allocationIdBytes.size(), 16u);
    EXPECT_FALSE(allocation.key.empty());
    EXPECT_FALSE(allocation.connectionData.empty());

    // Asking again must give the same code, so a host may repeat the request without making a code
    // it has already handed out useless.
    const std::string code = host.Await(host.relay.GetJoinCode(allocation.allocationId));
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(host.Await(host.relay.GetJoinCode(allocation.allocationId)), code) << "one code per allocation";

    // The guest gets the host's connection data along with its own grant. The two together are
    // what SetClientRelayData needs in the match test below.
    const JoinAllocation joined = guest.Await(guest.relay.JoinAllocation(Lower(code)));
    EXPECT_EQ(joined.hostConnectionData, allocation.connectionData);
    EXPECT_EQ(joined.allocation.relayServer.port, daemon.RelayPort());
    EXPECT_NE(joined.allocation.allocationIdBytes, allocation.allocationIdBytes) << "a grant of its own";
}

TEST_F(Relay, RefusalsAreRelayServiceExceptionsWithTheServicesMessage) {
    const Allocation allocation = host.Await(host.relay.CreateAllocation(1));
    const std::string code = host.Await(host.relay.GetJoinCode(allocation.allocationId));
    // Makes sure that the code used as unknown below is not by chance the one just issued, in
    // which case the join would be expected to fail for no reason.
    ASSERT_NE(code, "QQQQQQ");
    ExpectRefusals<RelayServiceException>({
        {"no connections",
         [&] { return host.Refusal<RelayServiceException>(host.relay.CreateAllocation(0)); }, 400,
         "maxConnections must be from 1 to 100, not 0"},
        {"negative connections",
         [&] { return host.Refusal<RelayServiceException>(host.relay.CreateAllocation(-1)); }, 400,
         "maxConnections must be from 1 to 100, not -1"},
        {"unknown code",
         [&] { return guest.Refusal<RelayServiceException>(guest.relay.JoinAllocation("QQQQQQ")); }, 404,
         "join code not found; it may have expired"},
        {"another's allocation",
         [&] {
             // The guest names an allocation that does exist, so the refusal is about who asks and
             // differs from the 404 for an unknown id.
             return guest.Refusal<RelayServiceException>(guest.relay.GetJoinCode(allocation.allocationId));
         },
         403, "only the player who created the allocation may ask for its join code"},
        {"unknown allocation",
         [&] { return host.Refusal<RelayServiceException>(host.relay.GetJoinCode("no-such-allocation")); },
         404, "no such allocation, or it has expired"},
    });
}

// Runs a whole match: allocate and join through the SDK, connect the transports through the relay,
// approve each client, send ordered and unordered traffic, then leave one by one. Each stage pumps
// the nodes until its events have arrived, because the next stage reads them from the logs.
TEST_F(Relay, HostAndTwoClientsExchangeMatchTrafficThroughTheRelay) {
    SdkApp second{LocalAddress(daemon.HttpPort()), dir / "second.json", "second"};
    second.SignIn();
    const Allocation allocation = host.Await(host.relay.CreateAllocation(2));
    const std::string code = host.Await(host.relay.GetJoinCode(allocation.allocationId));

    RelayNode h, a, b;
    // The host passes only its own connection data; a client passes its own and then the host's,
    // which tells the relay whom it wants to reach.
    h.transport.SetHostRelayData(allocation.relayServer.host, allocation.relayServer.port,
                                 allocation.allocationIdBytes, allocation.key, allocation.connectionData,
                                 false);
    ASSERT_TRUE(h.transport.StartServer());
    // Starting only begins the binding. The host must be bound at the relay before the clients try
    // to connect to it.
    ASSERT_TRUE(Pump({&h}, [&] { return h.transport.IsBound(); }));

    SdkApp* guests[] = {&guest, &second};
    RelayNode* clients[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // The first guest joins with the code as issued and the second in lower case, so both
        // spellings lead to the same host.
        const JoinAllocation j =
            guests[i]->Await(guests[i]->relay.JoinAllocation(i == 0 ? code : Lower(code)));
        clients[i]->transport.SetClientRelayData(j.allocation.relayServer.host, j.allocation.relayServer.port,
                                                 j.allocation.allocationIdBytes, j.allocation.key,
                                                 j.allocation.connectionData, j.hostConnectionData, false);
        ASSERT_TRUE(clients[i]->transport.StartClient());
    }
    ASSERT_TRUE(Pump({&h, &a, &b},
                     [&] {
                         // The host sees one Connected event for each client, while a client sees
                         // only its own connection to the host.
                         return h.log.Of(TransportEventType::Connected).size() == 2 &&
                                a.log.Of(TransportEventType::Connected).size() == 1 &&
                                b.log.Of(TransportEventType::Connected).size() == 1;
                     }))
        << "host: " << h.log.events.size() << " events";

    // The framework's handshake: each client asks, the host approves it by the id the relay gave it.
    for (RelayNode* c : clients)
        ASSERT_EQ(c->transport.Send(net::kServerPeer, Channel::ReliableOrdered,
                                    Encode(net::ConnectionRequest{.protocolHash = 0xC0FFEE})),
                  net::SendResult::Sent);
    ASSERT_TRUE(Pump({&h, &a, &b}, [&] { return h.log.Of(TransportEventType::Data).size() == 2; }));
    for (const auto& e : h.log.Of(TransportEventType::Data)) {
        // The host answers with its own number for the peer as the client id. The checks at the
        // end rely on this to match a Disconnected event with the client that left.
        const auto request = std::get<net::ConnectionRequest>(Decode(e.data));
        EXPECT_EQ(request.protocolHash, 0xC0FFEEu);
        ASSERT_EQ(h.transport.Send(e.peer, Channel::ReliableOrdered,
                                   Encode(net::ConnectionApproved{.clientId = e.peer})),
                  net::SendResult::Sent);
    }
    // Calls on the reliable channel keep their order; transform-like updates take the other one.
    for (std::uint32_t call = 1; call <= 50; ++call)
        for (const auto& joined : h.log.Of(TransportEventType::Connected))
            h.transport.Send(joined.peer, Channel::ReliableOrdered,
                             Encode(net::RemoteCall{.networkId = 7, .callId = call}));
    for (const auto& joined : h.log.Of(TransportEventType::Connected))
        h.transport.Send(joined.peer, Channel::UnreliableSequenced,
                         Encode(net::TimeSyncPing{.clientTime = 1.5}));
    // Sends what is still queued before waiting for it.
    h.transport.Flush();
    // 51 reliable messages are one approval and 50 calls. Waiting for all of them also makes the
    // indexes up to 50 used below valid.
    ASSERT_TRUE(Pump({&h, &a, &b}, [&] {
        return a.log.Texts(Channel::ReliableOrdered).size() == 51 &&
               b.log.Texts(Channel::ReliableOrdered).size() == 51 &&
               a.log.Texts(Channel::UnreliableSequenced).size() == 1 &&
               b.log.Texts(Channel::UnreliableSequenced).size() == 1;
    }));
    std::vector<std::uint64_t> ids;
    for (RelayNode* c : clients) {
        std::vector<net::TransportEvent> reliable;
        // The ping travels on the other channel and may land anywhere between the calls, so it is
        // filtered out before positions are compared.
        for (const auto& e : c->log.Of(TransportEventType::Data))
            if (e.channel == Channel::ReliableOrdered) reliable.push_back(e);
        // The approval was sent first on an ordered channel, so it is at index 0 and the call with
        // callId n is at index n: reliable[1] holds call 1 and reliable[50] call 50.
        ids.push_back(std::get<net::ConnectionApproved>(Decode(reliable[0].data)).clientId);
        for (std::uint32_t call = 1; call <= 50; ++call)
            EXPECT_EQ(std::get<net::RemoteCall>(Decode(reliable[call].data)).callId, call);
    }
    EXPECT_NE(ids[0], ids[1]);

    // One client leaves: the host hears of it; the host leaves: the other client does, and the code is spent.
    b.transport.Shutdown();
    // `b` has shut down and is no longer pumped; the host must learn of it from the relay's
    // traffic alone.
    ASSERT_TRUE(Pump({&h, &a}, [&] { return h.log.Of(TransportEventType::Disconnected).size() == 1; }));
    // `ids` was filled in the order of `clients`, so ids[1] belongs to `b`.
    EXPECT_EQ(h.log.Of(TransportEventType::Disconnected)[0].peer, ids[1]);
    EXPECT_EQ(h.log.Of(TransportEventType::Disconnected)[0].reason, net::DisconnectReason::RemoteClosed);
    h.transport.Shutdown();
    ASSERT_TRUE(Pump({&a}, [&] { return a.log.Of(TransportEventType::Disconnected).size() == 1; }));
    EXPECT_EQ(a.log.Of(TransportEventType::Disconnected)[0].reason, net::DisconnectReason::RemoteClosed);
    // The same guest joined with this code earlier, so the 404 comes from the host having left and
    // not from a wrong code.
    const auto spent = guest.Refusal<RelayServiceException>(guest.relay.JoinAllocation(code));
    EXPECT_EQ(spent.status(), 404);
}

}  // namespace
}  // namespace ta::services::test
