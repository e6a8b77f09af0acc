/*
 * Checks the table DescribeNetworkClass makes of a networked class, and the protocol hash taken
 * from that table. A class describes itself through its TypeName, RegisterNetworkVariables and
 * RegisterRemoteCalls overrides, so the tests change what those register and look at what comes
 * out. One test reads the table of the shared Probe class, one compares the hashes of Bendable
 * objects built from different Shape values, and one registers clashing entries and reads the
 * collected errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/objects/NetworkClassTable.h"
#include "net/wire/Protocol.h"
#include "net/manager/NetworkManager.h"
#include "tests/net/support/Probe.h"

namespace ta::net {
namespace {

// A networked class whose tables a test bends one way at a time.
struct Shape {
    // A default Shape is the base that the hash test compares against; each field below changes
    // one thing about what Bendable registers.
    std::string typeName = "Shape";
    bool swapVariables = false;       // order of the variables
    bool renameVariable = false;      // "hp" instead of "health"
    bool otherVariableType = false;   // health as u32 instead of i32
    bool otherPermission = false;     // health written by its owner
    bool otherCallId = false;
    bool otherDirection = false;      // Fire as a client call
    bool otherOwnership = false;      // Fire open to anyone
    bool otherFieldTypes = false;     // Fire(f64) instead of Fire(f32)
    bool extraField = false;          // Fire(f32, packed u64)
    bool renameCall = false;
    bool callsInOtherOrder = false;   // same calls, registered the other way round
};

// Registers two variables and two calls as its Shape says. The flags are read during registration,
// so the Shape has to be complete at construction.
class Bendable final : public NetworkBehaviour {
public:
    explicit Bendable(Shape shape) : shape_(std::move(shape)) {}
    // The view points into shape_, so it is valid only while this object lives.
    std::string_view TypeName() const override { return shape_.typeName; }

    void RegisterNetworkVariables() override {
        const char* healthName = shape_.renameVariable ? "hp" : "health";
        // The casts give the branches one common type, since health_ and healthU32_ are different
        // NetworkVariable types. If both flags were set, otherVariableType would win over
        // otherPermission.
        auto& health = shape_.otherVariableType ? static_cast<NetworkVariableBase&>(healthU32_)
                       : shape_.otherPermission ? static_cast<NetworkVariableBase&>(ownedHealth_)
                                                : static_cast<NetworkVariableBase&>(health_);
        // "name" is registered exactly once, either before or after health, so the flag alters the
        // order and nothing else.
        if (shape_.swapVariables) RegisterVariable("name", name_);
        RegisterVariable(healthName, health);
        if (!shape_.swapVariables) RegisterVariable("name", name_);
    }
    void RegisterRemoteCalls() override {
        if (shape_.callsInOtherOrder) Respawn();
        Fire();
        if (!shape_.callsInOtherOrder) Respawn();
    }

private:
    void Fire() {
        const std::string name = shape_.renameCall ? "ShootServerRpc" : "FireServerRpc";
        const std::uint32_t id = shape_.otherCallId ? 11 : 10;
        // The flag is negated: a default Shape gives requireOwnership = true. The client call
        // below takes no options, so otherOwnership has no effect together with otherDirection.
        const ServerRpcOptions options{.requireOwnership = !shape_.otherOwnership};
        // The first flag that holds picks the signature, so these three are meant to be set one at
        // a time. The field list comes from the lambda's parameter types, with a trailing
        // RpcParams left out.
        if (shape_.otherDirection) {
            RegisterClientRpc(name, id, [](float) {});
        } else if (shape_.otherFieldTypes) {
            RegisterServerRpc(name, id, [](double) {}, options);
        } else if (shape_.extraField) {
            RegisterServerRpc(name, id, [](float, std::uint64_t, const RpcParams&) {}, options);
        } else {
            RegisterServerRpc(name, id, [](float, const RpcParams&) {}, options);
        }
    }
    void Respawn() { RegisterClientRpc("RespawnClientRpc", 20, [](std::uint64_t) {}); }

    Shape shape_;
    NetworkVariable<std::int32_t> health_{100};
    NetworkVariable<std::uint32_t> healthU32_{100};
    NetworkVariable<std::int32_t> ownedHealth_{100, NetworkVariableReadPermission::Everyone,
                                               NetworkVariableWritePermission::Owner};
    NetworkVariable<FixedString64Bytes> name_;
};

// Describes an object rather than a type, because the tables depend on the Shape it was built
// with.
std::uint64_t HashOf(const Shape& shape) {
    Bendable b(shape);
    ProtocolHash hash;
    DescribeNetworkClass(b).AddTo(hash);
    return hash.Value();
}

TEST(NetworkClassTable, DescribesTypeNameVariablesAndCallsWithTheirEncodings) {
    const NetworkClassTable t = DescribeNetworkClass<test::Probe>();
    EXPECT_EQ(t.typeName, "Probe");
    ASSERT_EQ(t.variables.size(), 4u);
    EXPECT_EQ(t.variables[0].name, "flag");
    EXPECT_EQ(t.variables[0].type, "bool");
    EXPECT_EQ(t.variables[1].type, "i32");
    EXPECT_EQ(t.variables[1].write, NetworkVariableWritePermission::Owner);
    EXPECT_EQ(t.variables[2].type, "fixed string 64");
    EXPECT_EQ(t.variables[3].read, NetworkVariableReadPermission::Owner);
    ASSERT_EQ(t.calls.size(), 5u);
    // By id, whatever the order of registration.
    EXPECT_EQ(t.calls[0].name, "TallyServerRpc");
    EXPECT_EQ(t.calls[0].fields, "f64");
    // Looked up by name, as its place depends on the ids of the other calls; the assertion after
    // it keeps the end iterator from being dereferenced.
    const auto echo = std::find_if(t.calls.begin(), t.calls.end(), [](auto& c) { return c.name == "EchoClientRpc"; });
    ASSERT_NE(echo, t.calls.end());
    EXPECT_EQ(echo->fields, "vec3, f64, packed u64");
    EXPECT_EQ(echo->direction, RpcDirection::ClientRpc);
    const auto ownerOnly =
        std::find_if(t.calls.begin(), t.calls.end(), [](auto& c) { return c.id == test::Probe::kOwnerOnly; });
    ASSERT_NE(ownerOnly, t.calls.end());
    EXPECT_EQ(ownerOnly->fields, "f32, f32") << "the trailing RpcParams is no field";
    EXPECT_TRUE(ownerOnly->requireOwnership);
    EXPECT_TRUE(t.errors.empty());
}

TEST(NetworkClassTable, TheHashChangesWithEveryPartOfTheTablesButNotTheOrderOfCalls) {
    const std::uint64_t base = HashOf({});
    struct Case {
        const char* what;
        Shape shape;
    };
    // Each case departs from the default in one field, so a failure names the part that the hash
    // misses. For "call id", Fire is registered as 11 instead of 10 and all else stays equal.
    for (const Case& c : {Case{"type name", {.typeName = "Shape2"}}, Case{"variable order", {.swapVariables = true}},
                          Case{"variable name", {.renameVariable = true}},
                          Case{"variable type", {.otherVariableType = true}},
                          Case{"variable permission", {.otherPermission = true}},
                          Case{"call id", {.otherCallId = true}}, Case{"call direction", {.otherDirection = true}},
                          Case{"call ownership", {.otherOwnership = true}},
                          Case{"call field types", {.otherFieldTypes = true}},
                          Case{"call field count", {.extraField = true}}, Case{"call name", {.renameCall = true}}})
        EXPECT_NE(HashOf(c.shape), base) << c.what;
    // Respawn (20) is registered before Fire (10) here, yet the table lists 10 and then 20 either
    // way.
    EXPECT_EQ(HashOf({.callsInOtherOrder = true}), base) << "calls are found by id, not by place";
}

TEST(NetworkClassTable, PlainValuesAreNamedByTheirSizeAndRegistrationErrorsAreCollected) {
    struct Pair {
        std::uint16_t a, b;
    };
    // Two 16-bit members make 4 bytes. A 64-bit unsigned integer has an encoding of its own and is
    // not named by size.
    EXPECT_EQ(WireTypeName<Pair>(), "bytes 4");
    EXPECT_EQ(WireTypeName<std::uint64_t>(), "packed u64");

    // Registers one variable object under two names and two calls under id 1, to get one error of
    // each kind.
    class Clash final : public NetworkBehaviour {
    public:
        std::string_view TypeName() const override { return "Clash"; }
        void RegisterNetworkVariables() override {
            RegisterVariable("a", v_);
            RegisterVariable("b", v_);
        }
        void RegisterRemoteCalls() override {
            RegisterClientRpc("One", 1, [] {});
            RegisterClientRpc("Two", 1, [] {});
        }
        NetworkVariable<bool> v_;
    };
    const NetworkClassTable t = DescribeNetworkClass<Clash>();
    // The clashing entry is left out while the rest of the table is still built, and the errors
    // follow in order: the variable's, then the call's.
    EXPECT_EQ(t.variables.size(), 1u);
    EXPECT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(t.calls[0].fields, "");
    ASSERT_EQ(t.errors.size(), 2u);
    EXPECT_NE(t.errors[0].find("registered twice"), std::string::npos);
    EXPECT_NE(t.errors[1].find("is taken"), std::string::npos);
}

}  // namespace
}  // namespace ta::net
