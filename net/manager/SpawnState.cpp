/*
 * Packs an object's networked state for one recipient and unpacks it on the receiving side. Write
 * and Walk must step through behaviours, variables and extra state in the same order, since the
 * data carries no variable names, only counts and lengths. Read runs Walk twice over the same
 * bytes, first to check and then to apply.
 */
#include "net/manager/SpawnState.h"

#include <string>

#include "engine/core/Scene.h"
#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkObject.h"
#include "net/serialize/ByteReader.h"
#include "net/serialize/ByteWriter.h"

namespace ta::net {
namespace {

void WriteBlock(ByteWriter& w, std::span<const std::uint8_t> bytes) {
    w.WritePacked(bytes.size());
    w.WriteBytes(bytes);
}

bool ReadBlock(ByteReader& r, std::span<const std::uint8_t>& out) {
    std::uint64_t n = 0;
    // The length is compared with the bytes left before it is narrowed to size_t, so an oversized
    // one fails here.
    return r.ReadPacked(n) && n <= r.Remaining() && r.ReadView(static_cast<std::size_t>(n), out);
}

}  // namespace

std::vector<std::uint8_t> SpawnState::Write(const NetworkObject& object, std::uint64_t recipient) {
    ByteWriter w;
    const auto& behaviours = object.Behaviours();
    w.WritePacked(behaviours.size());
    for (const auto& ref : behaviours) {
        const NetworkBehaviour* b = ref.get();
        if (b == nullptr) {
            // A behaviour destroyed while its object stays spawned: keep the layout, mark it empty.
            w.WriteU32(0);
            w.WritePacked(0);
            WriteBlock(w, {});
            continue;
        }
        w.WriteU32(StableHash(b->TypeName()));
        w.WritePacked(b->Variables().size());
        for (const NetworkVariableBase* v : b->Variables()) {
            ByteWriter value;
            // An unreadable variable still gets an empty block, which keeps later ones in
            // position: with two variables and the second hidden, the reader sees count 2, the
            // first value, then length 0.
            if (v->CanClientRead(recipient)) v->WriteValue(value);
            WriteBlock(w, value.Bytes());
        }
        ByteWriter extra;
        b->WriteSpawnExtra(extra);
        WriteBlock(w, extra.Bytes());
    }
    return w.Release();
}

bool SpawnState::Read(NetworkObject& object, std::span<const std::uint8_t> state) {
    // The second walk runs only if the first accepted everything, so a mismatch in the last
    // behaviour leaves the earlier ones unchanged.
    return Walk(object, state, false) && Walk(object, state, true);
}

bool SpawnState::Walk(NetworkObject& object, std::span<const std::uint8_t> state, bool apply) {
    ByteReader r(state);
    std::uint64_t count = 0;
    // Destroyed behaviours count too, because both sides keep their slots in the list.
    if (!r.ReadPacked(count) || count != object.Behaviours().size()) return false;
    for (const auto& ref : object.Behaviours()) {
        NetworkBehaviour* b = ref.get();
        std::uint32_t type = 0;
        std::uint64_t variables = 0;
        if (!r.ReadU32(type) || !r.ReadPacked(variables)) return false;
        if (type == 0 && variables == 0) {
            // Destroyed on the host while its object stays spawned: there is nothing of it to take,
            // and the clients that had the object before keep their copy of it too.
            std::span<const std::uint8_t> extra;
            if (!ReadBlock(r, extra) || !extra.empty()) return false;
            continue;
        }
        // The host still has this behaviour but it is gone here, so its values have nowhere to go
        // and the state is refused.
        if (b == nullptr) return false;
        if (type != StableHash(b->TypeName()) || variables != b->Variables().size()) return false;
        for (NetworkVariableBase* v : b->Variables()) {
            std::span<const std::uint8_t> value;
            if (!ReadBlock(r, value)) return false;
            // Empty means hidden from this client: the variable keeps the value it has.
            if (value.empty()) continue;
            if (!apply) {
                // A negative result from Compare marks bytes the variable cannot accept.
                if (v->Compare(value) < 0) return false;
            } else {
                v->Apply(value, false);
            }
        }
        std::span<const std::uint8_t> extra;
        if (!ReadBlock(r, extra) || !b->ReadSpawnExtra(extra, apply)) return false;
    }
    // Leftover bytes mean the two sides disagree on the layout, so they fail the check as well.
    return r.Remaining() == 0;
}

}  // namespace ta::net
