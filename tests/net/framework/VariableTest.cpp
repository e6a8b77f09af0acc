/*
 * Checks networked variables between a host and two clients that have already joined: who may
 * write, who may read, when the change event is raised and what gets sent. A test writes on one
 * peer, steps the world so that packets travel, then reads values, journals and logs on the
 * others. The copies of one object are matched by network id, or by the client that owns the
 * player. The last test goes past the writer's own check by injecting packets at the host.
 */
#include <gtest/gtest.h>

#include "tests/net/support/Joined.h"

namespace ta::net::test {
namespace {

TEST_F(Joined, WritesFollowThePermissionsAndRaiseTheEventAtOnceOnTheWriterAndOnArrivalElsewhere) {
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    w.Step(0.1);
    const std::uint64_t id = barrier.NetworkObjectId();

    // Server-written, by the host.
    barrier.flag.SetValue(true);
    // No step has run since the write, so the host's entry comes from SetValue itself and client 1
    // cannot have heard yet.
    EXPECT_EQ(w.host().journal().Count("Barrier(Clone): flag 0->1"), 1);
    EXPECT_EQ(w.client(1).journal().Count("Barrier(Clone): flag 0->1"), 0);
    w.Step(0.1);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(w.client(i).ProbeWithId(id)->flag.Value());
        EXPECT_EQ(w.client(i).journal().Count("Barrier(Clone): flag 0->1"), 1);
    }

    // Server-written, by a client: refused there, and nobody hears of it.
    Probe& seen = *w.client(1).ProbeWithId(id);
    EXPECT_FALSE(seen.flag.CanWrite());
    // The held value is true, so false would be a real change. A refused write keeps the old value
    // and logs an error; it does not throw.
    seen.flag.SetValue(false);
    EXPECT_TRUE(seen.flag.Value());
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, "may not write Probe.flag"));

    // Owner-written, by the owner (client 1 and its tank).
    Probe& mine = PlayerProbe(w.client(1), 1);
    // The single step after this covers both hops: client 1 to the host, then the host to client
    // 2.
    mine.count.SetValue(5);
    EXPECT_EQ(w.client(1).journal().Count("Tank(Clone): count 0->5"), 1);
    w.Step(0.1);
    EXPECT_EQ(PlayerProbe(w.host(), 1).count.Value(), 5);
    EXPECT_EQ(PlayerProbe(w.client(2), 1).count.Value(), 5);
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): count 0->5"), 1);
    EXPECT_EQ(w.client(2).journal().Count("Tank(Clone): count 0->5"), 1);

    // Owner-written, by anyone else: the host and client 2 are refused.
    PlayerProbe(w.host(), 1).count.SetValue(9);
    PlayerProbe(w.client(2), 1).count.SetValue(9);
    w.Step(0.1);
    for (auto& p : w.peers()) EXPECT_EQ(PlayerProbe(p, 1).count.Value(), 5) << p.app->config().name;
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "may not write Probe.count"));
    EXPECT_TRUE(w.client(2).log->Contains(LogLevel::Error, "may not write Probe.count"));
}

TEST_F(Joined, WritingTheHeldValueChangesNothingRaisesNothingAndSendsNothing) {
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    w.Step(0.1);
    // Compared with a baseline, so the test does not need the hub to be empty at this point.
    const std::size_t inFlight = w.hub().InFlight();
    barrier.flag.SetValue(false);
    PlayerProbe(w.client(1), 1).count.SetValue(0);
    EXPECT_EQ(w.hub().InFlight(), inFlight);
    w.Step(0.1);
    for (auto& p : w.peers()) {
        for (const auto& line : p.journal().lines) {
            EXPECT_EQ(line.find("flag "), std::string::npos) << line;
            EXPECT_EQ(line.find("count "), std::string::npos) << line;
        }
    }
}

TEST_F(Joined, FixedTextsTravelCutAtACharacterBoundary) {
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    // 35 characters of two bytes make 70, over the 61 that fit. 30 characters fill 60 bytes, and
    // the 31st would need bytes 61 and 62.
    std::string seventy;
    for (int i = 0; i < 35; ++i) seventy += "\xC3\xA9";  // "é", two bytes each
    barrier.label.SetValue(FixedString64Bytes(seventy));
    w.Step(0.1);
    const std::string expected = seventy.substr(0, 60);  // 61 would split an "é"
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(w.client(i).ProbeWithId(barrier.NetworkObjectId())->label.Value().ToString(), expected);

    // Exactly at the limit: all 61 bytes arrive and nothing is cut.
    const std::string exact(61, 'n');
    barrier.label.SetValue(FixedString64Bytes(exact));
    w.Step(0.1);
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(w.client(i).ProbeWithId(barrier.NetworkObjectId())->label.Value().ToString(), exact);
}

TEST_F(Joined, AnOwnerReadVariableReachesOnlyTheOwner) {
    // The host writes this one although client 1 owns the tank: the right to read is separate from
    // the right to write.
    PlayerProbe(w.host(), 1).secret.SetValue(42);
    w.Step(0.1);
    EXPECT_EQ(PlayerProbe(w.client(1), 1).secret.Value(), 42);
    EXPECT_EQ(PlayerProbe(w.client(2), 1).secret.Value(), 0);
}

TEST_F(Joined, TheHostDropsAWriteThatTheSenderMayNotMake) {
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    w.Step(0.1);
    // SetValue on the client would refuse before anything was sent, so the packet is built by
    // hand. Its third field picks the variable: 0 is flag, and 1 below is count.
    ByteWriter value;
    value.WriteBool(true);
    w.Inject(w.client(1), Packet(VariableUpdate{barrier.NetworkObjectId(), 0, 0, value.Release()}));
    // Client 1 may not write another client's owner variable either.
    ByteWriter count;
    count.WriteI32(77);
    w.Inject(w.client(1), Packet(VariableUpdate{PlayerProbe(w.host(), 2).NetworkObjectId(), 0, 1, count.Release()}));
    w.Step(0.1);
    EXPECT_FALSE(barrier.flag.Value());
    EXPECT_EQ(PlayerProbe(w.host(), 2).count.Value(), 0);
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "client 1 may not write Probe.flag"));
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "client 1 may not write Probe.count"));
    // The host must not pass a dropped write on to the other client either.
    EXPECT_FALSE(w.client(2).ProbeWithId(barrier.NetworkObjectId())->flag.Value());
}

}  // namespace
}  // namespace ta::net::test
