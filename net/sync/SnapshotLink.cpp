#include "net/sync/SnapshotLink.h"

#include <algorithm>

namespace ta::net {

const SnapshotLink::Kept* SnapshotLink::At(const std::deque<Kept>& list, std::uint64_t tick) {
    for (const Kept& k : list)
        if (k.tick == tick) return &k;
    return nullptr;
}

std::optional<Snapshot> SnapshotLink::Build(std::uint64_t tick, std::span<const ViewEntry> view) {
    if (!sent_.empty() && sent_.back().tick >= tick) return std::nullopt;  // one per tick, in order
    // The acknowledged state stays however old: at rest it is what tells that nothing is due.
    std::erase_if(sent_, [&](const Kept& k) { return k.tick + kHistory <= tick && k.tick != acked_; });
    const Kept* acked = acked_ ? At(sent_, *acked_) : nullptr;
    // A delta only against a state the other side is sure to hold still.
    const Kept* newer = acked != nullptr && tick - acked->tick < kHistory ? acked : nullptr;
    SnapshotBase base;
    if (newer != nullptr) {
        base.newer = &newer->state;
        base.ticksSince = tick - newer->tick;
        if (const Kept* older = newer->base ? At(sent_, *newer->base) : nullptr) {
            base.older = &older->state;
            base.span = newer->tick - older->tick;
        }
    }

    scratch_.clear();
    bool due = false;
    for (const ViewEntry& v : view) {
        const QuantizedPose* held = acked ? Find(acked->state, v.key) : nullptr;
        const bool changed = held == nullptr || !(*held == v.pose) || v.changedTick + kRestTicks >= tick;
        due = due || changed;
        if (!changed && newer != nullptr) continue;
        const std::uint64_t age = tick > v.sampledTick ? tick - v.sampledTick : 0;
        scratch_.push_back({v.key, v.pose, static_cast<std::uint32_t>(std::min<std::uint64_t>(age, kMaxSnapshotAge))});
    }
    if (!due) scratch_.clear();
    // A snapshot with nothing but an acknowledgement is itself never acknowledged on its own,
    // or two idle peers would answer each other for ever.
    if (scratch_.empty() && !owesAck_) return std::nullopt;

    Snapshot s;
    s.tick = tick;
    if (newest_) {
        s.ack = ZigZag(static_cast<std::int64_t>(tick) - static_cast<std::int64_t>(*newest_)) + 1;
        owesAck_ = false;
    }
    s.base = newer != nullptr ? tick - newer->tick : 0;
    bits_.Clear();
    EncodeSnapshotBody(scratch_, base, bits_);
    s.body.assign(bits_.Bytes().begin(), bits_.Bytes().end());

    // What the other side will hold once it takes this snapshot: the base with the entries put
    // in, not the whole view. A transform left out stays at the base's pose, and one that the
    // base lacks stays missing (an absolute snapshot that only acknowledges holds nothing).
    sent_.push_back({tick, newer ? std::optional<std::uint64_t>(newer->tick) : std::nullopt,
                     ApplySnapshot(newer ? &newer->state : nullptr, scratch_)});
    return s;
}

void SnapshotLink::TakeAck(const Snapshot& s) {
    if (s.ack == 0) return;
    const std::int64_t back = UnZigZag(s.ack - 1);
    const std::int64_t tick = static_cast<std::int64_t>(s.tick) - back;
    if (tick < 0) return;
    const auto acked = static_cast<std::uint64_t>(tick);
    // Only a tick we sent and still hold; acknowledgements may arrive out of order.
    if (At(sent_, acked) != nullptr && (!acked_ || acked > *acked_)) acked_ = acked;
}

SnapshotLink::Received SnapshotLink::Receive(const Snapshot& s, std::vector<SnapshotEntry>& entries) {
    entries.clear();
    if (s.base > s.tick) return Received::Malformed;
    TakeAck(s);
    if (newest_ && s.tick <= *newest_) return Received::Ignored;

    const Kept* newer = nullptr;
    SnapshotBase base;
    if (s.base != 0) {
        newer = At(received_, s.tick - s.base);
        if (newer == nullptr) return Received::Ignored;
        base.newer = &newer->state;
        base.ticksSince = s.base;
        if (const Kept* older = newer->base ? At(received_, *newer->base) : nullptr) {
            base.older = &older->state;
            base.span = newer->tick - older->tick;
        }
    }
    if (!DecodeSnapshotBody(s.body, base, entries)) {
        entries.clear();
        return Received::Malformed;
    }
    ++taken_;
    const bool carried = !entries.empty();
    std::erase_if(forgotten_, [&](const Forgotten& f) { return f.at + kForgetSnapshots < taken_; });
    if (!forgotten_.empty()) {
        std::erase_if(entries, [&](const SnapshotEntry& e) {
            return std::any_of(forgotten_.begin(), forgotten_.end(), [&](const Forgotten& f) { return f.key == e.key; });
        });
    }
    Kept kept{s.tick, newer ? std::optional<std::uint64_t>(newer->tick) : std::nullopt,
              ApplySnapshot(newer ? &newer->state : nullptr, entries)};
    received_.push_back(std::move(kept));
    newest_ = s.tick;
    if (carried) owesAck_ = true;
    // Twice the sender's history: every base it may name, and that base's own.
    while (!received_.empty() && received_.front().tick + 2 * kHistory <= s.tick) received_.pop_front();
    return Received::Taken;
}

const QuantizedPose* SnapshotLink::Latest(const TransformKey& key) const {
    return received_.empty() ? nullptr : Find(received_.back().state, key);
}

void SnapshotLink::Forget(const TransformKey& key) {
    // It is never sent again, so the states sent need not hold it either.
    for (std::deque<Kept>* list : {&sent_, &received_})
        for (Kept& k : *list) std::erase_if(k.state, [&](const StateEntry& e) { return e.key == key; });
    std::erase_if(forgotten_, [&](const Forgotten& f) { return f.key == key; });
    forgotten_.push_back({key, taken_});
}

}  // namespace ta::net
