#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "net/serialize/BitStream.h"
#include "net/sync/SnapshotLink.h"

namespace ta::net {
namespace {

TEST(BitStream, GolombCodesRoundTripAndAShortOrPaddedStreamIsCaught) {
    const std::uint64_t values[] = {0, 1, 2, 3, 6, 7, 1000, 1ull << 40, std::numeric_limits<std::uint64_t>::max() - 1,
                                    std::numeric_limits<std::uint64_t>::max()};
    const std::int64_t signedValues[] = {0, -1, 1, -1000, std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max()};
    BitWriter w;
    for (auto v : values) w.WriteGolomb(v);
    for (auto v : signedValues) w.WriteSignedGolomb(v);
    w.Write(5, 3);
    BitReader r(w.Bytes());
    for (auto v : values) {
        std::uint64_t got = 0;
        ASSERT_TRUE(r.ReadGolomb(got));
        EXPECT_EQ(got, v);
    }
    for (auto v : signedValues) {
        std::int64_t got = 0;
        ASSERT_TRUE(r.ReadSignedGolomb(got));
        EXPECT_EQ(got, v);
    }
    std::uint64_t three = 0;
    ASSERT_TRUE(r.Read(3, three));
    EXPECT_EQ(three, 5u);
    EXPECT_TRUE(r.AtEnd());

    BitWriter one;
    one.WriteGolomb(0);
    EXPECT_EQ(one.Bytes().size(), 1u) << "zero is one bit";
    const std::vector<std::uint8_t> zeros(9, 0);  // 72 zero bits: a code longer than any value
    BitReader bad(zeros);
    std::uint64_t v = 0;
    EXPECT_FALSE(bad.ReadGolomb(v));
    EXPECT_FALSE(bad.Ok());
    const std::vector<std::uint8_t> extra = {0x01, 0x01};  // "0", then a whole byte more
    BitReader padded(extra);
    ASSERT_TRUE(padded.ReadGolomb(v));
    EXPECT_FALSE(padded.AtEnd());
}

// A few transforms moving along arcs, as the owner's view at each tick.
std::vector<SnapshotLink::ViewEntry> ViewAt(std::uint64_t tick, int objects) {
    std::vector<SnapshotLink::ViewEntry> view;
    for (int o = 0; o < objects; ++o) {
        const double t = static_cast<double>(tick) * 0.05;
        const double a = t * (0.5 + 0.1 * o) + o;
        QuantizedPose hull{static_cast<std::int32_t>(5000 * std::cos(a)), static_cast<std::int32_t>(5000 * std::sin(a)),
                           0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(a * 10430.0) & 0xFFFF)};
        QuantizedPose turret{0, 0, 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(t * 3000) & 0xFFFF)};
        const auto id = static_cast<std::uint64_t>(3 + o);
        view.push_back({{id, 1}, hull, tick, tick});
        view.push_back({{id, 2}, turret, tick, tick});
    }
    return view;
}

struct InFlight {
    std::uint64_t arrives;
    Snapshot snapshot;
};

// Sender and receiver over a link that loses, delays and reorders snapshots both ways; every
// snapshot taken must rebuild exactly the owner's view at its tick, and the stream must stay
// small once acknowledgements flow.
TEST(SnapshotLink, DeltasSurviveLossAndReorderingAndRebuildTheOwnersViewExactly) {
    struct Case {
        const char* name;
        double loss;
        double reorder;
    };
    for (const Case& c : {Case{"clean", 0, 0}, Case{"5% loss", 0.05, 0}, Case{"30% loss, 20% reordered", 0.3, 0.2}}) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0, 1);
        SnapshotLink owner, viewer;
        std::deque<InFlight> down, up;
        std::size_t taken = 0, bytesLate = 0, sentLate = 0, absolute = 0;
        std::vector<SnapshotEntry> entries;
        auto deliver = [&](std::deque<InFlight>& q, std::uint64_t now, auto&& take) {
            for (auto it = q.begin(); it != q.end();) {
                if (it->arrives > now) {
                    ++it;
                    continue;
                }
                take(it->snapshot);
                it = q.erase(it);
            }
        };
        auto send = [&](std::deque<InFlight>& q, std::uint64_t now, Snapshot s) {
            if (unit(rng) < c.loss) return;
            const std::uint64_t delay = 2 + (unit(rng) < c.reorder ? 3 : 0);
            q.push_back({now + delay, std::move(s)});
        };
        for (std::uint64_t tick = 100; tick < 400; ++tick) {
            const auto view = ViewAt(tick, 4);
            if (auto s = owner.Build(tick, view)) {
                if (s->base == 0) absolute = std::max(absolute, s->body.size());
                if (tick >= 200) {
                    bytesLate += s->body.size();
                    ++sentLate;
                }
                send(down, tick, std::move(*s));
            }
            deliver(down, tick, [&](const Snapshot& s) {
                const auto result = viewer.Receive(s, entries);
                ASSERT_NE(result, SnapshotLink::Received::Malformed);
                if (result != SnapshotLink::Received::Taken) return;
                ++taken;
                const auto truth = ViewAt(s.tick, 4);
                for (const auto& v : truth) {
                    const QuantizedPose* got = viewer.Latest(v.key);
                    ASSERT_NE(got, nullptr);
                    EXPECT_EQ(*got, v.pose) << "tick " << s.tick;
                }
            });
            if (auto ack = viewer.Build(tick, {})) send(up, tick, std::move(*ack));
            deliver(up, tick, [&](const Snapshot& s) { owner.Receive(s, entries); });
        }
        EXPECT_GT(taken, 150u);
        ASSERT_GT(sentLate, 0u);
        // Deltas with the motion carried forward take well under half of absolute values.
        EXPECT_LT(static_cast<double>(bytesLate) / static_cast<double>(sentLate), 0.5 * static_cast<double>(absolute));
    }
}

TEST(SnapshotLink, AFirstSnapshotIsAbsoluteAndARestingViewSendsNothingOnceAcknowledged) {
    SnapshotLink owner, viewer;
    std::vector<SnapshotEntry> entries;
    const auto view = ViewAt(10, 2);
    auto first = owner.Build(10, view);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->base, 0u) << "nothing acknowledged yet: absolute";
    ASSERT_EQ(viewer.Receive(*first, entries), SnapshotLink::Received::Taken);
    EXPECT_EQ(entries.size(), view.size());
    // An older or repeated snapshot is ignored.
    EXPECT_EQ(viewer.Receive(*first, entries), SnapshotLink::Received::Ignored);
    auto ack = viewer.Build(11, {});
    ASSERT_TRUE(ack);
    owner.Receive(*ack, entries);
    EXPECT_EQ(owner.Acknowledged(), 10u);
    // The same poses, no longer recent changes: nothing is due, now or much later.
    std::vector<SnapshotLink::ViewEntry> resting = view;
    for (auto& v : resting) v.changedTick = 0;
    EXPECT_FALSE(owner.Build(12, resting));
    EXPECT_FALSE(owner.Build(500, resting)) << "the acknowledged state is kept through a long rest";
    EXPECT_FALSE(viewer.Build(13, {})) << "an acknowledgement is not itself acknowledged";
    // One pose moves after the rest: only it goes, absolute (its base is too old to name).
    resting[1].pose.angle += 100;
    resting[1].changedTick = 600;
    auto moved = owner.Build(600, resting);
    ASSERT_TRUE(moved);
    ASSERT_EQ(viewer.Receive(*moved, entries), SnapshotLink::Received::Taken);
    EXPECT_EQ(*viewer.Latest(resting[1].key), resting[1].pose);
}

TEST(SnapshotLink, BadBodiesAreMalformedAndADeltaAgainstAnUnknownStateIsIgnored) {
    SnapshotLink viewer;
    std::vector<SnapshotEntry> entries;
    const std::vector<std::vector<std::uint8_t>> bodies = {
        {}, {0xFF}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x02, 0xFF, 0xFF}, {0x01, 0x00}};
    std::uint64_t tick = 1;
    for (const auto& body : bodies) {
        Snapshot s{.tick = tick++, .body = body};
        EXPECT_EQ(viewer.Receive(s, entries), SnapshotLink::Received::Malformed) << "body of " << body.size();
    }
    EXPECT_EQ(viewer.Receive(Snapshot{.tick = 5, .base = 9}, entries), SnapshotLink::Received::Malformed)
        << "a base before tick 0";
    SnapshotLink owner;
    auto s = owner.Build(50, ViewAt(50, 1));
    ASSERT_TRUE(s);
    s->base = 3;  // a state this receiver never took
    EXPECT_EQ(viewer.Receive(*s, entries), SnapshotLink::Received::Ignored);
}

// Snapshots on their way when the receiver drops a transform (its object despawned) may carry
// it as a delta against a state that held it. The link drops the forgotten transform's entries
// and takes the rest; without the forgetting, such an entry decodes as partial (its pose is not
// known) and stays out of the state, for the caller to judge.
TEST(SnapshotLink, AForgottenTransformsDeltasAreDroppedAndAnEntryWithoutItsBaseIsPartial) {
    SnapshotLink owner, viewer;
    std::vector<SnapshotEntry> entries;
    auto first = owner.Build(50, ViewAt(50, 2));
    ASSERT_TRUE(first);
    ASSERT_EQ(viewer.Receive(*first, entries), SnapshotLink::Received::Taken);
    auto ack = viewer.Build(51, {});
    ASSERT_TRUE(ack);
    ASSERT_EQ(owner.Receive(*ack, entries), SnapshotLink::Received::Taken);
    auto delta = owner.Build(52, ViewAt(52, 2));  // the turrets turn: angle only, a delta
    ASSERT_TRUE(delta);
    ASSERT_NE(delta->base, 0u);

    viewer.Forget({3, 2});
    ASSERT_EQ(viewer.Receive(*delta, entries), SnapshotLink::Received::Taken);
    std::vector<TransformKey> keys;
    for (const SnapshotEntry& e : entries) {
        keys.push_back(e.key);
        EXPECT_FALSE(e.partial);
    }
    EXPECT_EQ(keys, (std::vector<TransformKey>{{3, 1}, {4, 1}, {4, 2}}));
    EXPECT_EQ(viewer.Latest({3, 2}), nullptr);
    ASSERT_NE(viewer.Latest({4, 2}), nullptr);
    EXPECT_EQ(*viewer.Latest({4, 2}), ViewAt(52, 2)[3].pose);

    // The codec alone: the same kind of entry against a base without that transform.
    const SnapshotState held = {{{3, 2}, {0, 0, 0, 100}}};
    const SnapshotState without;
    BitWriter bits;
    const SnapshotEntry turned{{3, 2}, {0, 0, 0, 200}, 0};
    EncodeSnapshotBody(std::span(&turned, 1), {.newer = &held, .ticksSince = 1}, bits);
    ASSERT_TRUE(DecodeSnapshotBody(bits.Bytes(), {.newer = &without, .ticksSince = 1}, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].partial);
    EXPECT_TRUE(ApplySnapshot(&without, entries).empty());
    ASSERT_TRUE(DecodeSnapshotBody(bits.Bytes(), {.newer = &held, .ticksSince = 1}, entries));
    EXPECT_FALSE(entries[0].partial);
    EXPECT_EQ(entries[0].pose, turned.pose);
}

}  // namespace
}  // namespace ta::net
