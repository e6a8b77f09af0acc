#include "services/protocol/Api.h"

#include <gtest/gtest.h>

namespace ta::services {
namespace {

TEST(ApiJson, AnswersRoundTrip) {
    Lobby lobby{.id = "L1",
                .name = "K7MPQ2",
                .maxPlayers = 4,
                .isPrivate = false,
                .hostId = "P1",
                .players = {{"P1"}, {"P2"}},
                .created = "2024-05-01T12:00:00.000Z",
                .lastHeartbeat = "2024-05-01T12:00:10.000Z"};
    const auto back = FromJson<Lobby>(ToJson(lobby));
    EXPECT_EQ(back.id, "L1");
    EXPECT_EQ(back.maxPlayers, 4);
    ASSERT_EQ(back.players.size(), 2u);
    EXPECT_EQ(back.players[1].id, "P2");
    EXPECT_EQ(back.lastHeartbeat, lobby.lastHeartbeat);
    EXPECT_EQ(FromJson<LobbyList>(ToJson(LobbyList{{lobby, lobby}})).results.size(), 2u);

    // Field by field: gcc 12 at -O2 takes the nested designated initialiser's strings for uninitialised.
    JoinAllocation join;
    join.allocation.allocationId = "A";
    join.allocation.relayServer.host = "127.0.0.1";
    join.allocation.relayServer.port = 7781;
    join.allocation.allocationIdBytes = Bytes(16, 1);
    join.allocation.key = Bytes(32, 2);
    join.allocation.connectionData = {0, 255};
    join.hostConnectionData = {9};
    const auto joined = FromJson<JoinAllocation>(ToJson(join));
    EXPECT_EQ(joined.allocation.relayServer.port, 7781);
    EXPECT_EQ(joined.allocation.key, join.allocation.key);
    EXPECT_EQ(joined.allocation.connectionData, join.allocation.connectionData);
    EXPECT_EQ(joined.hostConnectionData, join.hostConnectionData);
    EXPECT_NE(ToJson(join).find("\"hostConnectionData\":\"CQ==\""), std::string::npos) << "flat, in base64";
}

TEST(ApiJson, OptionalFieldsTakeTheirDefaults) {
    EXPECT_FALSE(FromJson<LobbyCreateRequest>(R"({"name":"A","maxPlayers":2})").isPrivate);
    EXPECT_TRUE(FromJson<LobbyCreateRequest>(R"({"name":"A","maxPlayers":2,"isPrivate":true})").isPrivate);
    // An explicit null counts as a field left out, so the optional stays empty.
    EXPECT_FALSE(FromJson<AllocationRequest>(R"({"maxConnections":3,"region":null})").region);
    EXPECT_EQ(FromJson<AllocationRequest>(R"({"maxConnections":3,"region":"eu"})").region, "eu");
    EXPECT_EQ(FromJson<AllocationRequest>(R"({"maxConnections":-1})").maxConnections, -1)
        << "range checks belong to the service, not the parser";
}

TEST(ApiJson, RefusalsNameTheField) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Covers syntax, then the shape of the body, missing fields, wrong types and range. A null in
    // a required field reads as missing. The empty object lacks both required fields, and the
    // message names the first one checked. 3000000000 is above 2147483647, so the range has to be
    // tested before the value is narrowed to 32 bits.
    const std::vector<Case> cases = {
        {"", "body is not valid JSON"},
        {"{\"name\":", "body is not valid JSON"},
        {"[1]", "body must be a JSON object"},
        {"{}", "missing field 'name'"},
        {R"({"name":null,"maxPlayers":1})", "missing field 'name'"},
        {R"({"name":1,"maxPlayers":1})", "field 'name' must be a string"},
        {R"({"name":"A","maxPlayers":"4"})", "field 'maxPlayers' must be a whole number"},
        {R"({"name":"A","maxPlayers":4.5})", "field 'maxPlayers' must be a whole number"},
        {R"({"name":"A","maxPlayers":3000000000})", "field 'maxPlayers' must be a 32-bit whole number"},
        {R"({"name":"A","maxPlayers":-3000000000})", "field 'maxPlayers' must be a 32-bit whole number"},
        {R"({"name":"A","maxPlayers":2,"isPrivate":"yes"})", "field 'isPrivate' must be true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            FromJson<LobbyCreateRequest>(c.text);
            // Reached when nothing was thrown. It records the failure without ending the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ProtocolError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A port ends at 65535. Cut down to 16 bits, 70000 would quietly turn into 4464, so it must be
    // refused.
    EXPECT_THROW(FromJson<Allocation>(R"({"allocationId":"A","relayServer":{"host":"h","port":70000},
        "allocationIdBytes":"","key":"","connectionData":""})"),
                 ProtocolError);
    try {
        // The port is valid here, which leaves the base64 text as the thing to refuse.
        FromJson<Allocation>(R"({"allocationId":"A","relayServer":{"host":"h","port":1},
            "allocationIdBytes":"!!","key":"","connectionData":""})");
        ADD_FAILURE() << "accepted";
    } catch (const ProtocolError& e) {
        EXPECT_EQ(std::string(e.what()), "field 'allocationIdBytes' must be base64");
    }
    try {
        // The element has its id, so name is the first field found missing, and the message gives
        // its index in the list.
        FromJson<LobbyList>(R"({"results":[{"id":"L"}]})");
        ADD_FAILURE() << "accepted";
    } catch (const ProtocolError& e) {
        EXPECT_EQ(std::string(e.what()), "missing field 'results[0].name'");
    }
}

}  // namespace
}  // namespace ta::services
