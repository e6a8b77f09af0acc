#include "services/server/AllocationStore.h"

#include <gtest/gtest.h>

#include <set>

namespace ta::services {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Lies well past the clock's epoch, so it cannot be confused with a default TimePoint.
const TimePoint t0 = TimePoint{} + std::chrono::hours(1000);

// Encodes and decodes the request so that the store gets it in the form a real message would have.
// Key and host data are separate arguments, which lets a test sign with the wrong key or name the
// wrong host.
relay::ParsedBind BindOf(const RelayGrant& grant, const Bytes& key, const Bytes& hostConnectionData) {
    relay::BindRequest request{grant.allocationIdBytes, grant.connectionData, hostConnectionData};
    return *relay::DecodeBind(relay::EncodeBind(request, key));
}
relay::ParsedBind BindOf(const RelayGrant& grant) {
    return BindOf(grant, grant.key, grant.hostConnectionData);
}

class Allocations : public ::testing::Test {
protected:
    AllocationStore store{AllocationSettings{.bindTimeout = seconds(10)}};

    // The store returns the code through its last argument and a status as the result. The owner
    // must be the one given to Create, which is why the tests create with the same text.
    std::string CodeOf(const RelayGrant& host, TimePoint now = t0) {
        std::string code;
        EXPECT_EQ(store.JoinCode(host.allocationId, "owner", now, code), AllocationStatus::Ok);
        return code;
    }
};

TEST_F(Allocations, HostThenClientsBindUpToCapacity) {
    const RelayGrant host = store.Create("owner", 2, t0);
    const std::string code = CodeOf(host);
    const auto a = store.Join(code, t0);
    const auto b = store.Join(code, t0);
    // A third grant is handed out although the capacity is two. The limit counts bound clients,
    // not the host, and is applied by Bind.
    const auto c = store.Join(code, t0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->hostConnectionData, host.connectionData);

    // A client cannot get in before its host, but this refusal does not use up the grant: the same
    // one is accepted further down.
    EXPECT_EQ(store.Bind(BindOf(*a), t0).status, BindStatus::HostNotConnected);
    const BindOutcome hostBound = store.Bind(BindOf(host), t0);
    EXPECT_EQ(hostBound.status, BindStatus::Accepted);
    EXPECT_TRUE(hostBound.isHost);
    EXPECT_EQ(hostBound.clientId, relay::kHostClientId);

    const BindOutcome first = store.Bind(BindOf(*a), t0);
    EXPECT_EQ(first.status, BindStatus::Accepted);
    EXPECT_EQ(first.allocation, hostBound.allocation);
    EXPECT_EQ(first.clientId, 1u);
    EXPECT_EQ(store.Bind(BindOf(*b), t0).clientId, 2u);
    EXPECT_EQ(store.Bind(BindOf(*c), t0).status, BindStatus::Full);

    // Each client has allocation id bytes of its own, which name the one to release. That frees a
    // place, so the grant refused as Full just above now gets in.
    store.ReleaseClient(a->allocationIdBytes);
    const BindOutcome later = store.Bind(BindOf(*c), t0 + seconds(1));
    EXPECT_EQ(later.status, BindStatus::Accepted);
    EXPECT_EQ(later.clientId, 3u) << "ids are not reused within an allocation";
    EXPECT_EQ(store.Bind(BindOf(*a), t0).status, BindStatus::Rejected) << "a used grant is gone";
}

TEST_F(Allocations, ForgedInconsistentAndRepeatedBindsAreTurnedAway) {
    const RelayGrant host = store.Create("owner", 2, t0);
    const RelayGrant other = store.Create("owner", 2, t0);
    const auto client = store.Join(CodeOf(host), t0);
    Bytes wrongKey = host.key;
    wrongKey[0] ^= 1;
    RelayGrant wrongData = host;
    wrongData.connectionData[0] ^= 1;

    EXPECT_EQ(store.Bind(BindOf(host, wrongKey, {}), t0).status, BindStatus::Rejected);
    EXPECT_EQ(store.Bind(BindOf(host, other.key, {}), t0).status, BindStatus::Rejected);
    EXPECT_EQ(store.Bind(BindOf(wrongData), t0).status, BindStatus::Rejected);
    EXPECT_EQ(store.Bind(BindOf(host, host.key, other.connectionData), t0).status, BindStatus::Rejected);
    EXPECT_FALSE(store.Verify(BindOf(host, wrongKey, {}), t0));
    EXPECT_TRUE(store.Verify(BindOf(host), t0));
    EXPECT_EQ(store.Bind(BindOf(host), t0).status, BindStatus::Accepted);
    EXPECT_EQ(store.Bind(BindOf(host), t0).status, BindStatus::AlreadyBound);
    EXPECT_FALSE(store.Verify(BindOf(host), t0)) << "a bound grant's hello opens nothing";
    EXPECT_EQ(store.Bind(BindOf(*client, client->key, other.connectionData), t0).status, BindStatus::Rejected)
        << "a client must name its own allocation's host";
    EXPECT_TRUE(store.Verify(BindOf(*client), t0));
    EXPECT_EQ(store.Bind(BindOf(*client), t0).status, BindStatus::Accepted);
    EXPECT_EQ(store.Bind(BindOf(*client), t0).status, BindStatus::AlreadyBound);
    EXPECT_FALSE(store.Verify(BindOf(*client), t0));
}

TEST_F(Allocations, AHostThatDoesNotBindInTimeLosesItsAllocation) {
    const RelayGrant host = store.Create("owner", 2, t0);
    const std::string code = CodeOf(host);
    // The limit of 10 seconds is exclusive: at 9999 ms a join still works, and at 10 seconds
    // exactly the allocation is gone.
    EXPECT_TRUE(store.Join(code, t0 + milliseconds(9999)));
    EXPECT_FALSE(store.Join(code, t0 + seconds(10)));
    std::string again;
    EXPECT_EQ(store.JoinCode(host.allocationId, "owner", t0 + seconds(10), again),
              AllocationStatus::NotFound);
    EXPECT_EQ(store.Bind(BindOf(host), t0 + seconds(10)).status, BindStatus::Rejected);
    // No sweep was run, so the calls made at the deadline have dropped the allocation themselves.
    EXPECT_EQ(store.AllocationCount(), 0u);
}

TEST_F(Allocations, AJoinedClientThatDoesNotBindInTimeLosesItsGrant) {
    const RelayGrant host = store.Create("owner", 2, t0);
    const auto client = store.Join(CodeOf(host), t0);
    // The host has to be bound first. Otherwise its own allocation would expire at the same
    // moment, and the client's rejection would not show that the grant has a deadline too.
    ASSERT_EQ(store.Bind(BindOf(host), t0 + seconds(1)).status, BindStatus::Accepted);
    EXPECT_EQ(store.Bind(BindOf(*client), t0 + seconds(10)).status, BindStatus::Rejected);
    store.Sweep(t0 + seconds(30));
    EXPECT_EQ(store.AllocationCount(), 1u) << "a bound host keeps its allocation whatever the time";
}

TEST_F(Allocations, TheHostLeavingFreesEverything) {
    const RelayGrant host = store.Create("owner", 2, t0);
    const std::string code = CodeOf(host);
    const auto client = store.Join(code, t0);
    const BindOutcome bound = store.Bind(BindOf(host), t0);
    // Takes the allocation handle returned by Bind, not the id from the grant. The client's unused
    // grant goes along with it.
    store.ReleaseHost(bound.allocation);
    EXPECT_FALSE(store.Join(code, t0));
    EXPECT_EQ(store.Bind(BindOf(*client), t0).status, BindStatus::Rejected);
    EXPECT_EQ(store.AllocationCount(), 0u);
}

TEST_F(Allocations, OnlyTheOwnerGetsTheCodeAndCodesDiffer) {
    const RelayGrant host = store.Create("owner", 2, t0);
    std::string code;
    // Someone else's allocation is Forbidden and an unknown id is NotFound, so the two cases can
    // be told apart.
    EXPECT_EQ(store.JoinCode(host.allocationId, "someone", t0, code), AllocationStatus::Forbidden);
    EXPECT_EQ(store.JoinCode("no-such-id", "owner", t0, code), AllocationStatus::NotFound);
    // Asking again gives the same code rather than a new one.
    EXPECT_EQ(CodeOf(host), CodeOf(host));
    std::set<std::string> codes;
    // All are made at the same instant, so none has expired and its code been freed when the next
    // is drawn.
    for (int i = 0; i < 200; ++i) codes.insert(CodeOf(store.Create("owner", 1, t0)));
    EXPECT_EQ(codes.size(), 200u);
}

}  // namespace
}  // namespace ta::services
