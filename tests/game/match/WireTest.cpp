/*
 * Checks the bytes that match calls put on the wire, and that peers with different call tables do
 * not connect. The first test makes calls on a host and one client, then compares the payloads
 * each peer's wire recorded with hand-written hex. Those records accumulate through the test, so
 * the order of its calls decides which entry is compared.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/Scripts/GameManager.h"
#include "game/Scripts/MatchProtocol.h"
#include "tests/game/match/MatchWorld.h"

namespace {

using match_test::MatchWorld;
using match_test::Peer;
using match_test::WorldOptions;

// Splits on any whitespace, so the wider gaps in the strings below only group bytes into floats
// and vectors.
std::vector<std::uint8_t> Hex(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::uint8_t> out;
    std::string byte;
    while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

// Needs a peer whose match has started, since the manager found is dereferenced directly.
GameManager& ManagerOf(Peer& p) { return *p.app->FindObjectOfType<GameManager>(); }

// What the match's calls put on the wire, against byte strings written out by hand from the table's
// encodings: floats little-endian, vectors as three floats, client ids packed.
TEST(MatchWire, CallsCarryTheirFieldsInTableOrderAndEncoding) {
    MatchWorld world(WorldOptions{.clients = 1});
    ASSERT_TRUE(world.Start());
    Peer& host = world.host();
    Peer& client = world.client(1);

    host.Within([&] { host.OwnTank().FireClientRPC({1, 2, 0}, {0, 1, 0}, 16); });
    const auto fire = host.wire().CallPayloads(match::pm::FireClientRPC.id);
    ASSERT_EQ(fire.size(), 1u);
    // 1.0f is 0x3F800000, hence 00 00 80 3F. The expected id bytes are the value shifted left by
    // four with the byte count in the low bits: 16 gives 0x102, written 02 01, and is the smallest
    // id to need two bytes.
    EXPECT_EQ(fire[0], Hex("00 00 80 3F  00 00 00 40  00 00 00 00   00 00 00 00  00 00 80 3F  00 00 00 00   02 01"));

    client.Within([&] { ManagerOf(client).RespawnClientServerRpc(0); });
    const auto respawn = client.wire().CallPayloads(match::gm::RespawnClientServerRpc.id);
    ASSERT_EQ(respawn.size(), 1u);
    EXPECT_EQ(respawn[0], Hex("01"));

    host.Within([&] { ManagerOf(host).SpawnHealthIconServerRPC(1.5f, -2); });
    const auto icon = host.wire().CallPayloads(match::gm::SpawnHealthIconClientRPC.id);
    ASSERT_FALSE(icon.empty());
    // The last entry, because the running match may have sent icons of its own before.
    EXPECT_EQ(icon.back(), Hex("00 00 C0 3F  00 00 00 C0"));

    client.Within([&] { client.OwnTank().FireServerRPC({-0.5f, 0, 0}, {0, -1, 0}); });
    const auto shot = client.wire().CallPayloads(match::pm::FireServerRPC.id);
    ASSERT_EQ(shot.size(), 1u);
    // Two vectors and no id: the client does not state who fired.
    EXPECT_EQ(shot[0], Hex("00 00 00 BF  00 00 00 00  00 00 00 00   00 00 00 00  00 00 80 BF  00 00 00 00"));
    // The host passes it on with the sender's id: client 1 is the single byte 11.
    world.Step(0.1);
    const auto relayed = host.wire().CallPayloads(match::pm::FireClientRPC.id);
    // The first entry is the host's direct call at the top of the test.
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[1], Hex("00 00 00 BF  00 00 00 00  00 00 00 00   00 00 00 00  00 00 80 BF  00 00 00 00   11"));
}

TEST(MatchWire, BuildsWhoseCallTablesDifferRefuseEachOtherAtTheHandshake) {
    WorldOptions options{.clients = 1};
    options.configure = [](int index, ta::net::NetworkManager& nm) {
        if (index != 1) return;
        ta::net::NetworkClassTable other = match::ToNetworkClassTable(match::kPlayerMovements);
        // One flipped ownership flag is the whole difference; the calls themselves stay the same.
        other.calls.front().requireOwnership = !other.calls.front().requireOwnership;
        nm.AddNetworkClass(other);
    };
    MatchWorld world(options);
    ASSERT_TRUE(world.StartHost());
    EXPECT_FALSE(world.Join(1));
    EXPECT_TRUE(world.host().log->Contains(ta::LogLevel::Error, "Refused a connection: protocol mismatch"));
    EXPECT_TRUE(world.client(1).log->Contains(ta::LogLevel::Error, "Failed to connect to the host"));
    // The one left is the host, which counts as a client of its own.
    EXPECT_EQ(world.host().nm().ConnectedClients().size(), 1u);
}

}  // namespace
