#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody2D.h"
#include "game/Scripts/GameManager.h"
#include "game/Scripts/Player/FX.h"
#include "net/wire/Protocol.h"
#include "tests/game/match/MatchWorld.h"

namespace match_test {

inline GameManager& ManagerOf(Peer& p) { return *p.app->FindObjectOfType<GameManager>(); }
inline FX& FxOf(PlayerMovements& tank) { return *tank.gameObject().GetComponent<FX>(); }

// The owner puts its tank somewhere, facing up with its turret along the hull (owner-authoritative:
// the other peers follow through the transform sync).
inline void Place(Peer& owner, ta::Vector3 at) {
    owner.Within([&] {
        PlayerMovements& tank = owner.OwnTank();
        tank.playerTransform->SetPositionAndRotation(at, ta::Quaternion::identity());
        tank.turretPivot->SetRotation(ta::Quaternion::identity());
        tank.rb->SetLinearVelocity({0, 0});
    });
}

inline void Fire(Peer& owner) {
    owner.Within([&] { owner.input().OnFire1Action.Raise(true); });
}

// Pickups of every kind that this peer holds.
inline int Pickups(Peer& p) {
    int n = 0;
    for (auto* t : p.app->FindObjectsOfType<ta::Transform>()) {
        const std::string& tag = t->gameObject().tag;
        n += tag == "health++" || tag == "shield" || tag == "camicon";
    }
    return n;
}

// The spawned barriers' centres, in a fixed order (a shielded tank or a wreck is tagged "Barrier" too).
inline std::vector<ta::Vector3> BarrierCentres(Peer& p) {
    std::vector<ta::Vector3> out;
    for (auto* o : p.app->FindObjectsOfType<ta::net::NetworkObject>())
        if (o->IsSpawned() && o->gameObject().tag == "Barrier" && !o->gameObject().GetComponent<PlayerMovements>())
            out.push_back(o->transform().position());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return out;
}

// The shooter's tank sits below the target's, inside the square kept clear of barriers, and fires
// every 2.6 s until the target is a wreck (at most `shots` times).
inline int Duel(const std::function<void(double)>& step, Peer& shooter, Peer& target, int shots = 4) {
    Place(shooter, {0, -1.6f, 0});
    Place(target, {0, 1.6f, 0});
    step(0.5);
    int fired = 0;
    const std::uint64_t id = target.nm().LocalClientId();
    while (fired < shots && target.Tank(id)->isAlive.Value()) {
        Place(shooter, {0, -1.6f, 0});
        Place(target, {0, 1.6f, 0});
        step(0.1);
        Fire(shooter);
        ++fired;
        step(2.6);
    }
    return fired;
}
inline int Duel(MatchWorld& world, Peer& shooter, Peer& target, int shots = 4) {
    return Duel([&](double s) { world.Step(s); }, shooter, target, shots);
}

// A hash of what a match ends with: every tank's owner, counters, health and position as the host
// holds them, rounded to a millimetre.
inline std::uint64_t MatchHash(Peer& host) {
    ta::net::ProtocolHash h;
    for (auto* pm : host.app->FindObjectsOfType<PlayerMovements>()) {
        if (!pm->IsSpawned()) continue;
        FX& fx = FxOf(*pm);
        const ta::Vector3 p = pm->playerTransform->position();
        h.Add(pm->OwnerClientId())
            .Add(static_cast<std::uint64_t>(fx.kills.Value()))
            .Add(static_cast<std::uint64_t>(fx.deaths.Value()))
            .Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(pm->health.Value())))
            .Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(p.x * 1000))))
            .Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(p.y * 1000))))
            .Add(fx.color.Value().ToString());
    }
    return h.Value();
}

}  // namespace match_test
