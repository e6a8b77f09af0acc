/*
 * Keeps the relay's allocations and the grants that let one host and its clients bind to them.
 * Create issues the host's grant, JoinCode gives the owner a code to pass on, Join trades that
 * code for a client grant, and Bind turns a grant into a connection until it is released.
 * Allocations live under a numeric handle, with indexes by id, by join code and by grant bytes
 * that Free clears together. Public methods take the mutex; Issue, FindLive, Verified and Free
 * take none and rely on their caller holding it. Time comes in as a parameter, and expired entries
 * go either in Sweep or when FindLive meets them.
 */
#include "services/server/AllocationStore.h"

#include <algorithm>

#include "services/protocol/Crypto.h"
#include "services/server/JoinCode.h"
#include "services/server/Random.h"

namespace ta::services {
namespace {

constexpr std::size_t kKeySize = 32;
// Has to stay between 1 and relay::kMaxConnectionDataSize, or EncodeBind would refuse the data
// that Issue hands out.
constexpr std::size_t kConnectionDataSize = 16;

}  // namespace

RelayGrant AllocationStore::Create(std::string_view ownerId, std::int32_t maxConnections, TimePoint now) {
    std::lock_guard lock(mutex_);
    const std::uint64_t handle = nextHandle_++;
    // The entry must exist before Issue runs, since Issue looks it up with at() and records the
    // grant in it.
    State& state = allocations_[handle];
    state.ownerId = std::string(ownerId);
    state.maxConnections = maxConnections;
    state.created = now;
    RelayGrant grant = Issue(handle, true, now);
    // The allocation is known by the id of its host's grant; client grants get ids of their own,
    // which byId_ does not hold.
    state.allocationId = grant.allocationId;
    state.hostConnectionData = grant.connectionData;
    byId_[grant.allocationId] = handle;
    return grant;
}

AllocationStatus AllocationStore::JoinCode(std::string_view allocationId, std::string_view playerId,
                                           TimePoint now, std::string& code) {
    std::lock_guard lock(mutex_);
    const auto it = byId_.find(std::string(allocationId));
    if (it == byId_.end()) return AllocationStatus::NotFound;
    State* state = FindLive(it->second, now);
    // An expired allocation was freed by FindLive, which also erased the entry that the iterator
    // points to, so it must not be used after a null answer.
    if (!state) return AllocationStatus::NotFound;
    if (state->ownerId != playerId) return AllocationStatus::Forbidden;
    // The code is made on the first request and then kept, so asking again gives the same one. A
    // draw that is already in byCode_ is repeated, as storing it would redirect another
    // allocation's code.
    if (state->joinCode.empty()) {
        do {
            state->joinCode = NewJoinCode();
        } while (byCode_.contains(state->joinCode));
        byCode_[state->joinCode] = it->second;
    }
    code = state->joinCode;
    return AllocationStatus::Ok;
}

std::optional<RelayGrant> AllocationStore::Join(std::string_view code, TimePoint now) {
    std::lock_guard lock(mutex_);
    const auto it = byCode_.find(std::string(code));
    if (it == byCode_.end()) return std::nullopt;
    const std::uint64_t handle = it->second;
    State* state = FindLive(handle, now);
    if (!state) return std::nullopt;
    // Every join gets a grant with its own id and key, even with the same code. The client limit
    // is not applied here but in Bind, so more grants than places can be out at once.
    RelayGrant grant = Issue(handle, false, now);
    // The client has to present this in its bind, where Verified compares it with the allocation's
    // copy.
    grant.hostConnectionData = state->hostConnectionData;
    return grant;
}

AllocationStore::Grantee* AllocationStore::Verified(const relay::ParsedBind& bind, TimePoint now,
                                                    State*& state) {
    const auto it = grantees_.find(bind.request.allocationId);
    if (it == grantees_.end()) return nullptr;
    Grantee& grantee = it->second;
    // The MAC first: nothing about a grant is revealed to a peer that lacks its key.
    if (!relay::VerifyBind(bind, grantee.key) ||
        !ConstantTimeEqual(bind.request.connectionData, grantee.connectionData))
        return nullptr;
    state = FindLive(grantee.allocation, now);
    // The order matters: when FindLive frees the allocation, the grantee reference is gone too,
    // and the null test keeps Expired from reading it.
    if (!state || Expired(grantee, now)) return nullptr;
    const bool hostDataRight = grantee.isHost
                                   ? bind.request.hostConnectionData.empty()
                                   : ConstantTimeEqual(bind.request.hostConnectionData, state->hostConnectionData);
    if (!hostDataRight) return nullptr;
    return &grantee;
}

// Answers whether a bind would be worth trying, without taking a place. A grant already in use
// gives false here, while Bind reports it as AlreadyBound; a missing host or a full allocation is
// left to Bind.
bool AllocationStore::Verify(const relay::ParsedBind& bind, TimePoint now) {
    std::lock_guard lock(mutex_);
    State* state = nullptr;
    const Grantee* grantee = Verified(bind, now, state);
    return grantee != nullptr && !grantee->bound;
}

BindOutcome AllocationStore::Bind(const relay::ParsedBind& bind, TimePoint now) {
    std::lock_guard lock(mutex_);
    State* state = nullptr;
    Grantee* verified = Verified(bind, now, state);
    if (!verified) return {};
    Grantee& grantee = *verified;
    BindOutcome outcome{.allocation = grantee.allocation, .isHost = grantee.isHost};
    if (grantee.isHost) {
        if (grantee.bound) return {.status = BindStatus::AlreadyBound};
        grantee.bound = true;
        // From here on the allocation no longer times out, and its clients may bind.
        state->hostBound = true;
        outcome.status = BindStatus::Accepted;
        outcome.clientId = relay::kHostClientId;
        return outcome;
    }
    if (grantee.bound) return {.status = BindStatus::AlreadyBound};
    if (!state->hostBound) return {.status = BindStatus::HostNotConnected};
    // With maxConnections 3 and three clients bound, 3 >= 3 refuses the fourth. Once ReleaseClient
    // brings the count down to 2, the next one gets in.
    if (state->boundClients >= state->maxConnections) return {.status = BindStatus::Full};
    grantee.bound = true;
    // Counts up separately from boundClients, so the id of a client that left is not handed to a
    // later one.
    grantee.clientId = state->nextClientId++;
    ++state->boundClients;
    outcome.status = BindStatus::Accepted;
    outcome.clientId = grantee.clientId;
    return outcome;
}

// Ends the whole allocation: the join code and all client grants go with the host's, so none of
// them can bind again.
void AllocationStore::ReleaseHost(std::uint64_t allocation) {
    std::lock_guard lock(mutex_);
    Free(allocation);
}

void AllocationStore::ReleaseClient(const relay::AllocationIdBytes& clientIdBytes) {
    std::lock_guard lock(mutex_);
    const auto it = grantees_.find(clientIdBytes);
    // Host ids are ignored, because removing only the host's grant would leave its allocation
    // behind; ReleaseHost is the way for those.
    if (it == grantees_.end() || it->second.isHost) return;
    const auto state = allocations_.find(it->second.allocation);
    if (state != allocations_.end()) {
        // Only a bound client was counted, so releasing an unused grant must not lower the count.
        if (it->second.bound) --state->second.boundClients;
        std::erase(state->second.grantees, clientIdBytes);
    }
    grantees_.erase(it);
}

void AllocationStore::Sweep(TimePoint now) {
    std::lock_guard lock(mutex_);
    // Collected first, because Free erases from the map that the loop walks.
    std::vector<std::uint64_t> expired;
    for (const auto& [handle, state] : allocations_)
        if (!state.hostBound && now - state.created >= settings_.bindTimeout) expired.push_back(handle);
    for (const auto handle : expired) Free(handle);
    std::erase_if(grantees_, [&](const auto& entry) {
        const Grantee& g = entry.second;
        // Host grants go only together with their allocation. For an unused client grant, the id
        // is also taken out of the allocation's list, so that list does not grow with dead
        // entries.
        if (g.isHost || !Expired(g, now)) return false;
        if (const auto state = allocations_.find(g.allocation); state != allocations_.end())
            std::erase(state->second.grantees, entry.first);
        return true;
    });
}

std::size_t AllocationStore::AllocationCount() {
    std::lock_guard lock(mutex_);
    return allocations_.size();
}

RelayGrant AllocationStore::Issue(std::uint64_t allocation, bool isHost, TimePoint now) {
    RelayGrant grant;
    do {
        // Drawn again if the id is taken, since the assignment below would otherwise overwrite
        // another peer's grant.
        grant.allocationIdBytes = NewGuidBytes();
    } while (grantees_.contains(grant.allocationIdBytes));
    grant.allocationId = FormatGuid(grant.allocationIdBytes);
    grant.key = RandomBytes(kKeySize);
    grant.connectionData = RandomBytes(kConnectionDataSize);
    grantees_[grant.allocationIdBytes] = Grantee{.allocation = allocation,
                                                 .isHost = isHost,
                                                 .allocationId = grant.allocationId,
                                                 .key = grant.key,
                                                 .connectionData = grant.connectionData,
                                                 .issued = now};
    allocations_.at(allocation).grantees.push_back(grant.allocationIdBytes);
    return grant;
}

AllocationStore::State* AllocationStore::FindLive(std::uint64_t allocation, TimePoint now) {
    const auto it = allocations_.find(allocation);
    if (it == allocations_.end()) return nullptr;
    // Only an unbound host lets an allocation expire, and it does so at exactly bindTimeout, not
    // just after it. Callers must drop references to the allocation and its grants when the answer
    // is null.
    if (!it->second.hostBound && now - it->second.created >= settings_.bindTimeout) {
        Free(allocation);
        return nullptr;
    }
    return &it->second;
}

bool AllocationStore::Expired(const Grantee& grantee, TimePoint now) const {
    // A grant has to be used within bindTimeout of its issue; once bound it does not expire,
    // however long the connection lasts.
    return !grantee.bound && now - grantee.issued >= settings_.bindTimeout;
}

void AllocationStore::Free(std::uint64_t allocation) {
    const auto it = allocations_.find(allocation);
    if (it == allocations_.end()) return;
    for (const auto& id : it->second.grantees) grantees_.erase(id);
    byId_.erase(it->second.allocationId);
    if (!it->second.joinCode.empty()) byCode_.erase(it->second.joinCode);
    // Comes last, because the steps above read the grant list, id and join code from this entry.
    allocations_.erase(it);
}

}  // namespace ta::services
