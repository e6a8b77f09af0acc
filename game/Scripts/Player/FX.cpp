/*
 * Runs a tank's combat state on each peer: hits, death, colour, smoke and the kill and death
 * counts. At spawn it connects handlers to the networked variables, so what a peer shows follows
 * the replicated values, while only the owner writes health and life. A bullet collision is
 * handled locally: the owner subtracts the damage, and once health is at or below zero Die changes
 * the tank's look and freezes it. The owner then reports the death and kill to the host, which
 * writes the counters; the explosion also travels through the host to the clients.
 */
#include "game/Scripts/Player/FX.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/core/App.h"
#include "engine/core/Color.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/BulletBasicBehaviour.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "game/Scripts/VisualFXHandler.h"
#include "game/Shell/SFXManager.h"
#include "net/manager/NetworkManager.h"
#include "net/objects/NetworkObject.h"
#include "services/client/AuthenticationService.h"

using ta::net::RpcParams;

namespace {
constexpr int kSmokeBelow = 30;
constexpr float kSpawnProtection = 5;
constexpr float kRMenuPeriod = 0.1f;
// Replaces the body's green channel outright, while the turret shade below is a factor on each
// colour channel.
constexpr float kWreckGreen = 0.25f;
constexpr float kWreckTurretShade = 0.25f;
}  // namespace

namespace {
struct Hit {
    int damage;
    std::uint64_t shooterId;
};
// A "bullet" without the projectile component carries no damage and no shooter.
std::optional<Hit> HitBy(ta::GameObject& projectile) {
    if (auto* bullet = projectile.GetComponent<BulletBasicBehaviour>()) return Hit{bullet->damage, bullet->shooterId};
    return std::nullopt;
}
}  // namespace

void FX::OnNetworkSpawn() {
    InvokeRepeating("RMenu", 0, kRMenuPeriod, &FX::RMenu);

    pm = gameObject().GetComponent<PlayerMovements>();
    playerTransform = pm->playerTransform;
    rb = gameObject().GetComponent<ta::Rigidbody2D>();
    turretPivot = pm->turretPivot;

    // The handlers hold a Ref and test it, so an event raised after this component is gone does
    // nothing; health belongs to another component, pm.
    ta::Ref<FX> self(this);
    isFiring.OnValueChanged.Connect([self](bool, bool now) {
        if (self) self->OnFiringChanged(now);
    });
    isShielded.OnValueChanged.Connect([self](bool, bool now) {
        if (self) self->OnShieldChanged(now);
    });
    color.OnValueChanged.Connect([self](const ta::net::FixedString64Bytes&, const ta::net::FixedString64Bytes& now) {
        if (self) self->ApplyColor(now);
    });
    // A colour set before the handler was connected raises no event for it, so the current value
    // is applied by hand.
    ApplyColor(color.Value());
    pm->health.OnValueChanged.Connect([self](int, int now) {
        if (self) self->OnHealthChanged(now);
    });

    // The variables written below are owner-writable in the match table, so other peers stop here.
    // The handlers are already connected and see these first changes.
    if (!IsOwner()) return;
    pm->isAlive.SetValue(true);
    pm->health.SetValue(kFullHealth);
    // White is the fallback: ApplyColor leaves the turret as it is when the colour does not parse.
    SetTurretColor(ta::Color::white());
    ApplyColor(color.Value());
    const std::string& name = app().Get<ta::services::AuthenticationService>().PlayerName();
    Username.SetValue(ta::net::FixedString64Bytes(name));
    StartCoroutine(Shield(kSpawnProtection));
    SetChildRB(0, false);
}

void FX::OnNetworkDespawn() {}

// The order must be that of match::fx::kVariables, because a variable is identified by its place.
void FX::RegisterNetworkVariables() {
    Register<match::fx::isFiring>(isFiring);
    Register<match::fx::isShielded>(isShielded);
    Register<match::fx::isHealing>(isHealing);
    Register<match::fx::Username>(Username);
    Register<match::fx::kills>(kills);
    Register<match::fx::deaths>(deaths);
    Register<match::fx::color>(color);
}

void FX::RegisterRemoteCalls() {
    // The sender's id comes from the call's parameters, not the payload, so OnSendDeath can
    // compare the two.
    Register<match::fx::SendDeathServerRPC>(
        [this](std::uint64_t playerId, const RpcParams& p) { OnSendDeath(playerId, p.senderClientId); });
    Register<match::fx::SendKillServerRPC>([this](std::uint64_t shooterId) { OnSendKill(shooterId); });
    Register<match::fx::ExplodeServerRPC>([this](ta::Vector3 pos) { ExplodeClientRPC(pos); });
    Register<match::fx::ExplodeClientRPC>([this](ta::Vector3 pos) { OnExplode(pos); });
}

// Repeats every 0.1 s until the menu exists and, for the owner, its death panel is live; each
// early return leaves the repeat running. CancelInvoke must use the same name that OnNetworkSpawn
// gave.
void FX::RMenu() {
    rMenu = app().FindObjectOfType<RuntimeMenu>();
    if (!rMenu) return;
    if (IsOwner()) {
        if (!DeathPanelLive()) return;
        ShowDeathPanel(!pm->isAlive.Value());
    }
    sfxm = SFXManager::Instance();
    CancelInvoke("RMenu");
}

void FX::SetTurretColor(const ta::Color& c) {
    if (!pm || !pm->turret) return;
    if (auto* sprite = pm->turret->GetComponent<ta::SpriteRenderer>()) sprite->color = c;
}

void FX::ApplyColor(const ta::net::FixedString64Bytes& newColor) {
    ta::Color parsed;
    if (!ta::ColorUtility::TryParseHtmlString(newColor.View(), parsed)) {
        app().log.Warning("Failed to parse color: " + newColor.ToString());
        return;
    }
    SetTurretColor(parsed);
}

// Above 30 the smoke is off, from 1 to 29 it is on, and at exactly 30 it stays as it was. At 0 or
// below the wreck look follows, so an unclamped value such as -5 acts like 0.
void FX::OnHealthChanged(int h) {
    if (h > kSmokeBelow && visualFxHandler) visualFxHandler->SetActive(false);
    if (h > 0 && h < kSmokeBelow) {
        if (visualFxHandler) visualFxHandler->SetActive(true);
        return;
    }
    if (h > 0) return;
    if (visualFxHandler) {
        if (auto* emitter = visualFxHandler->GetComponent<VisualFXHandler>()) emitter->isAlive = false;
    }
    if (pm->body) {
        ta::Color c = pm->body->color;
        c.g = kWreckGreen;
        pm->body->color = c;
    }
}

void FX::OnCollisionEnter2D(const ta::Collision2D& collision) {
    ta::GameObject& other = collision.gameObject();
    if (!other.CompareTag("bullet") || !gameObject().CompareTag("Player") || !pm || !pm->isAlive.Value()) return;
    const std::optional<Hit> bullet = HitBy(other);
    // FirstTouch comes last because it records the projectile, and one without damage data should
    // not be recorded.
    if (!bullet || !FirstTouch(other)) return;

    const bool owner = IsOwner();
    // Only the owner subtracts; other peers read the replicated value in the test below. With 20
    // health and 25 damage the owner gets -5 and goes on to Die.
    if (owner) pm->health.SetValue(pm->health.Value() - bullet->damage);
    Shake();
    if (pm->health.Value() > 0) return;
    Die();
    if (!owner) return;
    const std::uint64_t self = GetNetworkManager()->LocalClientId();
    SendDeathServerRPC(self);
    // A tank hit by its own bullet counts a death but no kill.
    if (bullet->shooterId != self) SendKillServerRPC(bullet->shooterId);
}

// One projectile can touch the tank repeatedly but counts once. Dropping dead references first
// keeps the list to projectiles that still exist.
bool FX::FirstTouch(ta::GameObject& projectile) {
    std::erase_if(touchedBy_, [](const ta::Ref<ta::GameObject>& r) { return !r; });
    for (const auto& r : touchedBy_)
        if (r.get() == &projectile) return false;
    touchedBy_.emplace_back(&projectile);
    return true;
}

void FX::Die() {
    if (IsOwner()) {
        ExplodeServerRPC(transform().position());
        // From here on OnCollisionEnter2D ignores further bullets, so a wreck is not killed twice
        // by its owner.
        pm->isAlive.SetValue(false);
    }
    if (pm->turret) {
        if (auto* sprite = pm->turret->GetComponent<ta::SpriteRenderer>()) {
            const ta::Color c = sprite->color;
            // A white turret becomes (0.25, 0.25, 0.25), and alpha is forced to 1.
            sprite->color = {c.r * kWreckTurretShade, c.g * kWreckTurretShade, c.b * kWreckTurretShade, 1};
        }
    }
    if (rb) rb->SetConstraints(ta::RigidbodyConstraints2D::FreezeAll);
    StartCoroutine(Deadfx());
    SetChildRB(0, true);
}

namespace {
// The tank of a connected client, on the host; null when the client has left or has no tank.
FX* TankOf(ta::net::NetworkManager* manager, std::uint64_t clientId) {
    if (!manager) return nullptr;
    const auto& clients = manager->ConnectedClients();
    auto it = clients.find(clientId);
    if (it == clients.end() || !it->second.playerObject) return nullptr;
    return it->second.playerObject->gameObject().GetComponent<FX>();
}
}  // namespace

void FX::OnSendDeath(std::uint64_t playerId, std::uint64_t sender) {
    // A client can count only its own death; a report naming another player is dropped.
    if (playerId != sender) return;
    if (FX* tank = TankOf(GetNetworkManager(), playerId)) tank->deaths.SetValue(tank->deaths.Value() + 1);
}

// The call arrives on the victim's object, so the shooter's tank is looked up by id; a shooter who
// has left gets nothing.
void FX::OnSendKill(std::uint64_t shooterId) {
    if (FX* tank = TankOf(GetNetworkManager(), shooterId)) tank->kills.SetValue(tank->kills.Value() + 1);
}

std::string FX::KdText(int killCount, int deathCount) {
    // Without deaths there is no ratio to divide, so 3 kills show as "3".
    if (deathCount <= 0) return std::to_string(killCount);
    const float ratio = static_cast<float>(killCount) / static_cast<float>(deathCount);
    // Two decimals with halves rounded away from zero (1 / 8 shows 0.13), not to the even neighbour.
    const long long hundredths = std::llround(static_cast<double>(ratio) * 100);
    char text[32];
    // The sign is printed apart because -50 / 100 is 0 and would lose it: -0.5 shows as "-0.50".
    // The padding keeps 105 hundredths as "1.05", not "1.5".
    std::snprintf(text, sizeof text, "%s%lld.%02lld", hundredths < 0 ? "-" : "", std::llabs(hundredths) / 100,
                  std::llabs(hundredths) % 100);
    return text;
}
