#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/protocol/RelayWire.h"
#include "services/server/Clock.h"

namespace ta::services {

struct AllocationSettings {
    // A host or a joined client that has not bound to the relay within this is dropped.
    Duration bindTimeout{10'000};
};

// What one participant needs to bind: the host's allocation or a client's join of it.
struct RelayGrant {
    std::string allocationId;
    relay::AllocationIdBytes allocationIdBytes{};
    Bytes key;
    Bytes connectionData;
    Bytes hostConnectionData;  // a client's only
};

enum class AllocationStatus { Ok, NotFound, Forbidden };

enum class BindStatus {
    Accepted,
    Rejected,  // unknown, forged, expired or inconsistent: no answer on the wire
    Full,
    AlreadyBound,
    HostNotConnected,
};

struct BindOutcome {
    BindStatus status = BindStatus::Rejected;
    std::uint64_t allocation = 0;  // the relay's handle of the host's allocation
    bool isHost = false;
    std::uint32_t clientId = 0;
};

// Relay allocations, their join codes and everyone granted a bind, in memory.
// Shared by the REST handlers and the relay thread. Thread-safe.
class AllocationStore {
public:
    explicit AllocationStore(AllocationSettings settings) : settings_(settings) {}

    // maxConnections (clients besides the host) is checked by the caller.
    RelayGrant Create(std::string_view ownerId, std::int32_t maxConnections, TimePoint now);
    // The same code for every request about one allocation; only its creator may ask.
    AllocationStatus JoinCode(std::string_view allocationId, std::string_view playerId, TimePoint now,
                              std::string& code);
    // Takes the code in its issued form (see NormaliseJoinCode).
    std::optional<RelayGrant> Join(std::string_view code, TimePoint now);

    BindOutcome Bind(const relay::ParsedBind& bind, TimePoint now);
    // Whether a bind could still take this grant, without binding: the relay's check of a hello. A grant
    // that has bound binds no more, so a copy of its hello (sent in the clear) opens nothing.
    bool Verify(const relay::ParsedBind& bind, TimePoint now);
    // The host left: the allocation, its code and every grant of it are gone.
    void ReleaseHost(std::uint64_t allocation);
    // A bound client left: its grant is used up and its slot free.
    void ReleaseClient(const relay::AllocationIdBytes& clientIdBytes);
    void Sweep(TimePoint now);

    std::size_t AllocationCount();

private:
    struct Grantee {
        std::uint64_t allocation = 0;
        bool isHost = false;
        std::string allocationId;
        Bytes key;
        Bytes connectionData;
        TimePoint issued;
        bool bound = false;
        std::uint32_t clientId = 0;
    };
    struct State {
        std::string ownerId;
        std::string allocationId;
        std::int32_t maxConnections = 0;
        TimePoint created;
        bool hostBound = false;
        std::string joinCode;
        Bytes hostConnectionData;
        std::uint32_t nextClientId = 1;
        std::int32_t boundClients = 0;
        std::vector<relay::AllocationIdBytes> grantees;  // the host's first
    };

    RelayGrant Issue(std::uint64_t allocation, bool isHost, TimePoint now);
    // The grantee a bind names when its MAC and data hold and the grant lives, with its allocation.
    Grantee* Verified(const relay::ParsedBind& bind, TimePoint now, State*& state);
    State* FindLive(std::uint64_t allocation, TimePoint now);
    bool Expired(const Grantee& grantee, TimePoint now) const;
    void Free(std::uint64_t allocation);

    AllocationSettings settings_;
    std::mutex mutex_;
    std::uint64_t nextHandle_ = 1;
    std::unordered_map<std::uint64_t, State> allocations_;
    std::unordered_map<std::string, std::uint64_t> byId_;    // host allocation id -> handle
    std::unordered_map<std::string, std::uint64_t> byCode_;  // join code -> handle
    std::map<relay::AllocationIdBytes, Grantee> grantees_;
};

}  // namespace ta::services
