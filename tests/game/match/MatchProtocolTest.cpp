#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/Scripts/GameManager.h"
#include "game/Scripts/MatchProtocol.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/Scripts/UI/Runtime/PingerScript.h"
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "net/manager/NetworkManager.h"
#include "net/serialize/ByteReader.h"
#include "net/serialize/ByteWriter.h"
#include "tests/support/TestApp.h"

namespace {

// As the manager declares them: an instance attached to no object.
template <class T>
void ExpectRegisteredAsSpecified(const match::ClassSpec& spec) {
    T behaviour;
    std::string why;
    EXPECT_TRUE(match::RegisteredAsSpecified(behaviour, spec, &why)) << why;
}

TEST(MatchProtocol, EveryClassRegistersItsRowsOfTheTable) {
    ExpectRegisteredAsSpecified<GameManager>(match::kGameManager);
    ExpectRegisteredAsSpecified<PlayerMovements>(match::kPlayerMovements);
    ExpectRegisteredAsSpecified<FX>(match::kFX);
    ExpectRegisteredAsSpecified<RuntimeMenu>(match::kRuntimeMenu);
    ExpectRegisteredAsSpecified<PingerScript>(match::kPingerScript);
}

TEST(MatchProtocol, TheTableReachesTheProtocolHash) {
    auto app = ta::test::MakeApp();
    ta::App::Scope scope(*app);
    auto& nm = app->CreateGameObject("NetworkManager").AddComponent<ta::net::NetworkManager>();
    match::DeclareMatchClasses(nm);
    for (const auto& cls : match::kClasses) EXPECT_TRUE(nm.DeclaresNetworkClass(cls.typeName)) << cls.typeName;
    ASSERT_EQ(nm.networkClasses.size(), match::kClasses.size());
    for (const auto& table : nm.networkClasses) EXPECT_TRUE(table.errors.empty()) << table.typeName;
}

TEST(MatchProtocol, CallIdsAreUniqueAndClientCallsAreNeverOwnerOnly) {
    std::set<std::uint32_t> ids;
    int calls = 0;
    for (const auto& cls : match::kClasses) {
        for (const auto& call : cls.calls) {
            ++calls;
            EXPECT_TRUE(ids.insert(call.id).second) << call.name;
            if (call.direction == match::RpcDirection::ClientRpc) {
                EXPECT_FALSE(call.ownerOnly) << call.name;
            }
        }
    }
    EXPECT_EQ(calls, 17);
}

TEST(MatchProtocol, ARowThatDiffersIsReported) {
    PlayerMovements pm;
    std::string why;
    EXPECT_FALSE(match::RegisteredAsSpecified(pm, match::kFX, &why));
    EXPECT_NE(why.find("type name"), std::string::npos);

    constexpr std::array swapped{match::pm::health, match::pm::isAlive};
    const match::ClassSpec wrongOrder{"PlayerMovements", swapped, match::pm::kCalls};
    EXPECT_FALSE(match::RegisteredAsSpecified(pm, wrongOrder, &why));
    EXPECT_NE(why.find("variable 0 is isAlive"), std::string::npos) << why;

    constexpr std::array otherFields{match::detail::Server("FireServerRPC", 2523973414u, true, match::detail::V("spawnPos")),
                                     match::pm::FireClientRPC};
    const match::ClassSpec wrongFields{"PlayerMovements", match::pm::kVariables, otherFields};
    EXPECT_FALSE(match::RegisteredAsSpecified(pm, wrongFields, &why));
    EXPECT_NE(why.find("carries (vec3, vec3), not (vec3)"), std::string::npos) << why;
}

// Texts of the 64-byte fixed form: at most 61 bytes, cut before the first character that would not fit.
TEST(MatchProtocol, FixedTextCutsBeforeTheFirstCharacterThatDoesNotFit) {
    struct Case {
        std::string text;
        std::size_t kept;
    };
    const std::string sixtyOne(61, 'a');
    const Case cases[] = {
        {"", 0},
        {sixtyOne, 61},
        {std::string(70, 'b'), 61},
        {std::string(60, 'a') + "\xC3\xA9", 60},              // a 2-byte character across the limit
        {std::string(59, 'a') + "\xC3\xA9" + "zz", 61},       // one that ends exactly on it
        {std::string(59, 'a') + "\xE2\x82\xAC", 59},          // a 3-byte character across it
        {std::string(35, '\x41') + std::string("\xF0\x9F\x98\x80") + std::string(31, 'c'), 61},
    };
    for (const Case& c : cases) {
        const ta::net::FixedString64Bytes fixed(c.text);
        EXPECT_EQ(fixed.Length(), c.kept) << c.text;
        EXPECT_EQ(fixed.View(), std::string_view(c.text).substr(0, c.kept));
        ta::net::ByteWriter w;
        ta::net::NetworkSerializer<ta::net::FixedString64Bytes>::Write(w, fixed);
        EXPECT_EQ(w.Release().size(), 64u);
    }
}

// Client ids in payloads: the packed unsigned integer, against the protocol's own examples.
TEST(MatchProtocol, ClientIdsArePackedIntegers) {
    struct Case {
        std::uint64_t id;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {0, {0x01}},
        {1, {0x11}},
        {15, {0xF1}},
        {16, {0x02, 0x01}},
        {4095, {0xF2, 0xFF}},
        {4096, {0x03, 0x00, 0x01}},
        {1ull << 60, {0x09, 0, 0, 0, 0, 0, 0, 0, 0x10}},
    };
    for (const Case& c : cases) {
        ta::net::ByteWriter w;
        ta::net::NetworkSerializer<std::uint64_t>::Write(w, c.id);
        EXPECT_EQ(w.Release(), c.bytes) << c.id;
        ta::net::ByteReader r(c.bytes);
        std::uint64_t back = 0;
        EXPECT_TRUE(ta::net::NetworkSerializer<std::uint64_t>::Read(r, back));
        EXPECT_EQ(back, c.id);
    }
    const std::vector<std::uint8_t> cut{0x02};
    ta::net::ByteReader r(cut);
    std::uint64_t v = 0;
    EXPECT_FALSE(ta::net::NetworkSerializer<std::uint64_t>::Read(r, v));
}

}  // namespace
