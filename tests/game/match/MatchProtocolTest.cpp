/*
 * Holds the match's network protocol to fixed expectations from three sides. The classes' own
 * registrations are compared with the shared table in match::kClasses, the table is compared with
 * numbers written out again here, and the serializers for texts and client ids are compared with
 * exact lengths and bytes. A deliberate change to a call or variable therefore has to be made in
 * the class, in the table and in the rows below, or one of these tests fails.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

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
    // Constructing the behaviour is enough to have its calls and variables registered, so no app
    // or object is needed. On a mismatch, why receives the first difference as text for the
    // failure message.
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
    // Together with the loop above, equal sizes mean that the manager has no class beyond those in
    // the table.
    ASSERT_EQ(nm.networkClasses.size(), match::kClasses.size());
    for (const auto& table : nm.networkClasses) EXPECT_TRUE(table.errors.empty()) << table.typeName;
}

TEST(MatchProtocol, CallIdsAreUniqueAndClientCallsAreNeverOwnerOnly) {
    std::set<std::uint32_t> ids;
    int calls = 0;
    for (const auto& cls : match::kClasses) {
        for (const auto& call : cls.calls) {
            ++calls;
            // insert reports false when the id is already in the set, so two calls sharing an id
            // fail here even if they belong to different classes.
            EXPECT_TRUE(ids.insert(call.id).second) << call.name;
            if (call.direction == match::RpcDirection::ClientRpc) {
                EXPECT_FALSE(call.ownerOnly) << call.name;
            }
        }
    }
    // Nine calls in GameManager, two in PlayerMovements, four in FX and two in PingerScript.
    EXPECT_EQ(calls, 17);
}

// Guards the checker itself: if RegisteredAsSpecified accepted everything, the tests that rely on
// it would prove nothing. Each case spoils one aspect and looks for the message that names it.
TEST(MatchProtocol, ARowThatDiffersIsReported) {
    PlayerMovements pm;
    std::string why;
    EXPECT_FALSE(match::RegisteredAsSpecified(pm, match::kFX, &why));
    EXPECT_NE(why.find("type name"), std::string::npos);

    // Both variables exist in the class, but isAlive is registered first. The order is part of the
    // protocol, so the same set in another order must be refused.
    constexpr std::array swapped{match::pm::health, match::pm::isAlive};
    const match::ClassSpec wrongOrder{"PlayerMovements", swapped, match::pm::kCalls};
    EXPECT_FALSE(match::RegisteredAsSpecified(pm, wrongOrder, &why));
    EXPECT_NE(why.find("variable 0 is isAlive"), std::string::npos) << why;

    // Name, id, direction and ownership are kept as they are and one of the two vectors is
    // dropped, so the field list is the only thing left to object to.
    constexpr std::array otherFields{match::detail::Server("FireServerRPC", 2523973414u, true, match::detail::V("spawnPos")),
                                     match::pm::FireClientRPC};
    const match::ClassSpec wrongFields{"PlayerMovements", match::pm::kVariables, otherFields};
    EXPECT_FALSE(match::RegisteredAsSpecified(pm, wrongFields, &why));
    EXPECT_NE(why.find("carries (vec3, vec3), not (vec3)"), std::string::npos) << why;
}

// The protocol's numbers as every build of the game must speak them, written out here once more, so
// that an edit of the table (an id, a direction, an ownership rule, a field) cannot pass unseen: both
// peers of a test share the table, so no other test would notice.
TEST(MatchProtocol, TheTableHoldsTheMatchsOwnNumbers) {
    using match::Field;
    using match::RpcDirection;
    constexpr auto S = RpcDirection::ServerRpc;
    constexpr auto C = RpcDirection::ClientRpc;
    constexpr Field F = Field::Float, V = Field::Vector3, D = Field::Double, Id = Field::ClientId;
    // One expected call, with its payload fields in the order they are sent.
    struct Row {
        const char* type;
        const char* name;
        std::uint32_t id;
        RpcDirection direction;
        bool ownerOnly;
        std::vector<Field> fields;
    };
    const Row rows[] = {
        {"GameManager", "SpawnHealthIconServerRPC", 569222762u, S, true, {F, F}},
        {"GameManager", "SpawnShieldIconServerRPC", 103474210u, S, true, {F, F}},
        {"GameManager", "SpawnCamIconServerRPC", 742380675u, S, true, {F, F}},
        {"GameManager", "RequestColorServerRpc", 3483013503u, S, false, {}},
        {"GameManager", "SpawnHealthIconClientRPC", 1132649688u, C, false, {F, F}},
        {"GameManager", "SpawnShieldIconClientRPC", 2125981693u, C, false, {F, F}},
        {"GameManager", "SpawnCamIconClientRPC", 533100152u, C, false, {F, F}},
        {"GameManager", "RespawnClientServerRpc", 1924474306u, S, false, {Id}},
        {"GameManager", "RespawnClientClientRPC", 2369849934u, C, false, {Id}},
        {"PlayerMovements", "FireServerRPC", 2523973414u, S, true, {V, V}},
        {"PlayerMovements", "FireClientRPC", 3942943694u, C, false, {V, V, Id}},
        {"FX", "SendDeathServerRPC", 3761319882u, S, true, {Id}},
        {"FX", "SendKillServerRPC", 3177636019u, S, true, {Id}},
        {"FX", "ExplodeServerRPC", 3007539579u, S, true, {V}},
        {"FX", "ExplodeClientRPC", 2544489187u, C, false, {V}},
        {"PingerScript", "PingClientsServerRpc", 269929844u, S, true, {}},
        {"PingerScript", "PingCLientClientRpc", 285442330u, C, false, {D}},
    };
    std::size_t seen = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const match::CallSpec* found = nullptr;
        // Looks the call up by class and name, not by id, so a changed id is reported as a wrong
        // value and not as a missing call.
        for (const auto& cls : match::kClasses)
            for (const auto& call : cls.calls)
                if (cls.typeName == row.type && call.name == row.name) found = &call;
        // Has to be fatal, since found is dereferenced right below.
        ASSERT_NE(found, nullptr);
        ++seen;
        EXPECT_EQ(found->id, row.id);
        EXPECT_EQ(found->direction, row.direction);
        EXPECT_EQ(found->ownerOnly, row.ownerOnly);
        std::vector<Field> fields;
        for (const auto& f : found->Fields()) fields.push_back(f.kind);
        EXPECT_EQ(fields, row.fields);
    }
    // The rows prove that no expected call is missing; this total proves the reverse. A call added
    // to the table without a row here makes calls larger than seen.
    std::size_t calls = 0;
    for (const auto& cls : match::kClasses) calls += cls.calls.size();
    EXPECT_EQ(calls, seen) << "a call the match does not have";

    using match::Kind;
    using Write = match::Write;
    // One expected variable. The initial value is compared as a number for every kind, so false is
    // 0 and a text has 0 as well.
    struct Variable {
        const char* type;
        const char* name;
        Kind kind;
        Write write;
        std::int32_t initial;
    };
    const Variable variables[] = {
        {"GameManager", "availableColorsIndex", Kind::Int32, Write::Server, 7},
        {"PlayerMovements", "isAlive", Kind::Bool, Write::Owner, 0},
        {"PlayerMovements", "health", Kind::Int32, Write::Owner, 100},
        {"FX", "isFiring", Kind::Bool, Write::Owner, 0},
        {"FX", "isShielded", Kind::Bool, Write::Owner, 0},
        {"FX", "isHealing", Kind::Bool, Write::Owner, 0},
        {"FX", "Username", Kind::FixedText, Write::Owner, 0},
        {"FX", "kills", Kind::Int32, Write::Server, 0},
        {"FX", "deaths", Kind::Int32, Write::Server, 0},
        {"FX", "color", Kind::FixedText, Write::Server, 0},
        {"RuntimeMenu", "serverDisconnected", Kind::Bool, Write::Server, 0},
    };
    // Runs on across the classes without restarting, so the list above must follow the order of
    // kClasses and, within each class, the order of its variables.
    std::size_t v = 0;
    for (const auto& cls : match::kClasses) {
        for (const auto& var : cls.variables) {
            // Stops before the array is read past its end when the table has more variables than
            // the list.
            ASSERT_LT(v, std::size(variables));
            const Variable& want = variables[v++];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(cls.typeName, want.type);  // and in this order within the class
            EXPECT_EQ(var.name, want.name);
            EXPECT_EQ(var.kind, want.kind);
            EXPECT_EQ(var.write, want.write);
            EXPECT_EQ(var.number, want.initial);
            EXPECT_EQ(var.text, "");
        }
    }
    // Catches the opposite case, a table that ends before the list does.
    EXPECT_EQ(v, std::size(variables));
}

// Texts of the 64-byte fixed form: at most 61 bytes, cut before the first character that would not fit.
TEST(MatchProtocol, FixedTextCutsBeforeTheFirstCharacterThatDoesNotFit) {
    // kept is counted in bytes, not in characters.
    struct Case {
        std::string text;
        std::size_t kept;
    };
    const std::string sixtyOne(61, 'a');
    // Sixty letters and a 2-byte character make 62 bytes, so the whole character is dropped and 60
    // are kept; half of it would be invalid UTF-8. With 59 letters it ends at byte 61 and stays,
    // and only the letters after it are cut. In the last case 35 letters, a 4-byte character and
    // 22 of the 31 letters that follow make 61.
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
        // The written size is fixed: an empty text takes as many bytes as a full one.
        EXPECT_EQ(w.Release().size(), 64u);
    }
}

// Client ids in payloads: the packed unsigned integer, against the protocol's own examples.
TEST(MatchProtocol, ClientIdsArePackedIntegers) {
    // An id and the exact bytes it must be written as.
    struct Case {
        std::uint64_t id;
        std::vector<std::uint8_t> bytes;
    };
    // The low four bits of the first byte give the total number of bytes, and the high four bits
    // hold the lowest four bits of the id. The rest follows with the low byte first: 4096 is
    // 0x1000, so the first byte is 0x03, followed by 0x00 and 0x01. Eight bytes can carry 60 bits
    // this way, so from 2 to the power of 60 the first byte carries only the count, 9, and the id
    // follows in eight full bytes.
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
        // Reads from the expected bytes and not from the writer's output, so reader and writer
        // cannot agree on a shared mistake.
        ta::net::ByteReader r(c.bytes);
        std::uint64_t back = 0;
        EXPECT_TRUE(ta::net::NetworkSerializer<std::uint64_t>::Read(r, back));
        EXPECT_EQ(back, c.id);
    }
    // The first byte announces two bytes but the buffer ends after one, so the read must report
    // failure.
    const std::vector<std::uint8_t> cut{0x02};
    ta::net::ByteReader r(cut);
    std::uint64_t v = 0;
    EXPECT_FALSE(ta::net::NetworkSerializer<std::uint64_t>::Read(r, v));
}

}  // namespace
