/*
 * Runs the match from the host: it hands out tank colours, sets up the barriers, drops power-ups
 * on a timer and replaces destroyed tanks. Requests travel as remote calls whose handlers are
 * bound in RegisterRemoteCalls. Barriers and tanks are spawned as network objects, while a
 * power-up is a plain local copy that a peer makes when the call with its position arrives.
 * StartStep opens all this and must not run before the manager is spawned.
 */
#include "game/Scripts/GameManager.h"

#include <string>

#include "engine/core/App.h"
#include "engine/ui/Slider.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/Shell/GlobalCanvas.h"
#include "game/Shell/Instance.h"
#include "net/manager/NetworkManager.h"
#include "net/objects/NetworkObject.h"

using ta::net::RpcParams;

namespace {
constexpr float kHealthPeriod = 10;
constexpr float kShieldPeriod = 15;
constexpr float kCamPeriod = 20;
constexpr float kWreckSeconds = 15;
constexpr float kKeepClear = 2;  // no barrier stands within this square around the origin
constexpr int kFullHealth = 100;
}  // namespace

GameManager* GameManager::Instance() { return InstanceSlot<GameManager>::Read(); }

void GameManager::OnNetworkSpawn() {}

// The start step needs the manager spawned (its role known, its calls deliverable); a scene load in
// which it starts first holds it back until then.
void GameManager::Start() {
    if (IsSpawned()) {
        StartStep();
        return;
    }
    // The pointer is passed as a parameter because a coroutine keeps its parameters in its own
    // frame. A capture would live in the lambda object, which is gone once this statement ends,
    // while the wait goes on.
    StartCoroutine([](GameManager* self) -> ta::Routine {
        co_await ta::WaitUntil([self] { return self->IsSpawned(); });
        self->StartStep();
    }(this));
}

void GameManager::StartStep() {
    // Published only now, so the manager is already spawned when this step puts it in the slot.
    InstanceSlot<GameManager>::Write(*this);
    if (GlobalCanvas* overlay = GlobalCanvas::Instance())
        if (ta::GameObject* panel = overlay->loadingScreenPanel.get()) panel->SetActive(false);
    // Stands before the server check because every peer, the host included, needs a colour for its
    // tank.
    RequestColorServerRpc();
    if (!IsServer()) return;
    InitBarriers();
    // The first drop of each kind comes at once. The periods of 10, 15 and 20 s bring all three
    // together again every 60 s.
    InvokeRepeating("SpawnHealth", 0, kHealthPeriod, &GameManager::SpawnHealth);
    InvokeRepeating("SpawnShield", 0, kShieldPeriod, &GameManager::SpawnShield);
    InvokeRepeating("SpawnCam", 0, kCamPeriod, &GameManager::SpawnCam);
}

void GameManager::RegisterNetworkVariables() {
    Register<match::gm::availableColorsIndex>(availableColorsIndex);
}

void GameManager::RegisterRemoteCalls() {
    // The three icon ServerRPC handlers only pass the position on; the matching ClientRPC handlers
    // place the pickup.
    Register<match::gm::SpawnHealthIconServerRPC>([this](float x, float y) { SpawnHealthIconClientRPC(x, y); });
    Register<match::gm::SpawnShieldIconServerRPC>([this](float x, float y) { SpawnShieldIconClientRPC(x, y); });
    Register<match::gm::SpawnCamIconServerRPC>([this](float x, float y) { SpawnCamIconClientRPC(x, y); });
    // The id comes from the call's parameters and not from an argument, so a peer can ask only for
    // its own tank.
    Register<match::gm::RequestColorServerRpc>([this](const RpcParams& p) { OnRequestColor(p.senderClientId); });
    Register<match::gm::SpawnHealthIconClientRPC>([this](float x, float y) { SpawnHealthIcon(x, y); });
    Register<match::gm::SpawnShieldIconClientRPC>([this](float x, float y) { SpawnShieldIcon(x, y); });
    Register<match::gm::SpawnCamIconClientRPC>([this](float x, float y) { SpawnCamIcon(x, y); });
    Register<match::gm::RespawnClientServerRpc>(
        [this](std::uint64_t clientId, const RpcParams& p) { OnRespawnClient(clientId, p.senderClientId); });
    Register<match::gm::RespawnClientClientRPC>([this](std::uint64_t clientId) { OnRespawnClientClient(clientId); });
}

// Seven colours in turn, from the last entry down; entry 0 is never handed out.
void GameManager::OnRequestColor(std::uint64_t sender) {
    // With 8 colours the index wraps to 7. At index 1 the request gets entry 1 and leaves 0, so
    // the next one starts again from entry 7.
    if (availableColorsIndex.Value() <= 0) availableColorsIndex.SetValue(static_cast<std::int32_t>(colors.size()) - 1);
    const auto& clients = GetNetworkManager()->ConnectedClients();
    const auto it = clients.find(sender);
    // The client may have left, or have no tank yet, by the time its request is handled; then no
    // colour is used up.
    if (it == clients.end() || !it->second.playerObject) return;
    FX* tank = it->second.playerObject->gameObject().GetComponent<FX>();
    if (tank == nullptr) return;
    const std::string_view colour = colors[static_cast<std::size_t>(availableColorsIndex.Value())];
    tank->color.SetValue(ta::net::FixedString64Bytes(colour));
    app().log.Info("[Server] Assigned color " + std::string(colour) + " to client " + std::to_string(sender));
    // Moves on only after a colour was really given.
    availableColorsIndex.SetValue(availableColorsIndex.Value() - 1);
}

void GameManager::InitBarriers() {
    if (Barriers.empty()) {
        app().log.Error("No barriers assigned in GameManager!");
        return;
    }
    const int count = ta::Random::Range(5, 7);
    for (int i = 0; i < count; ++i) {
        float x = 0;
        float y = 0;
        // Draws again while both coordinates lie within 2 of the origin: (1, -2) is rejected, (1,
        // 5) is kept. At least one map range must exceed 2, or the loop could not end.
        do {
            x = ta::Random::Range(-mapXRange, mapXRange);
            y = ta::Random::Range(-mapYRange, mapYRange);
        } while (-kKeepClear <= x && x <= kKeepClear && -kKeepClear <= y && y <= kKeepClear);
        const ta::Prefab* barrier = Barriers[static_cast<std::size_t>(ta::Random::Range(0, static_cast<int>(Barriers.size()) - 1))];
        // The whole number is an angle in radians.
        const int a = ta::Random::Range(0, 359);
        // Euler takes degrees, so a = 2 becomes about 114.6 degrees.
        const ta::Quaternion rotation = ta::Quaternion::Euler(0, 0, static_cast<float>(a) * ta::Mathf::Rad2Deg);
        // An empty entry in the list uses up its turn, so fewer barriers than count may stand.
        if (barrier == nullptr) continue;
        ta::GameObject& go = ta::Instantiate(*barrier, {x, y, 0}, rotation);
        if (auto* object = go.GetComponent<ta::net::NetworkObject>()) object->Spawn();
    }
}

ta::Vector3 GameManager::RandomPoint() const {
    const float x = ta::Random::Range(-mapXRange, mapXRange);
    const float y = ta::Random::Range(-mapYRange, mapYRange);
    return {x, y, 0};
}

// The point is drawn once, on the host, and sent along; peers drawing their own would see the
// pickup in different places.
void GameManager::SpawnHealth() {
    const ta::Vector3 p = RandomPoint();
    SpawnHealthIconServerRPC(p.x, p.y);
}

void GameManager::SpawnShield() {
    const ta::Vector3 p = RandomPoint();
    SpawnShieldIconServerRPC(p.x, p.y);
}

void GameManager::SpawnCam() {
    const ta::Vector3 p = RandomPoint();
    SpawnCamIconServerRPC(p.x, p.y);
}

void GameManager::Place(const ta::Prefab* pickup, float x, float y) {
    // Not spawned on the network: each peer that handles the call owns its separate copy.
    if (pickup != nullptr) ta::Instantiate(*pickup, {x, y, 0}, ta::Quaternion::identity());
}

void GameManager::SpawnHealthIcon(float x, float y) { Place(healthIcon, x, y); }

void GameManager::SpawnShieldIcon(float x, float y) { Place(shieldIcon, x, y); }

void GameManager::SpawnCamIcon(float x, float y) { Place(camIcon, x, y); }

void GameManager::OnRespawnClient(std::uint64_t clientId, std::uint64_t sender) {
    // A client may respawn only itself.
    if (clientId != sender || playerPrefab == nullptr) return;
    ta::net::NetworkManager* nm = GetNetworkManager();
    const auto& clients = nm->ConnectedClients();
    const auto it = clients.find(clientId);
    if (it == clients.end() || !it->second.playerObject) return;
    // Held by reference from here on, because spawning the new player object changes which tank
    // the client record points to.
    ta::net::NetworkObject& old = *it->second.playerObject;
    FX* oldFx = old.gameObject().GetComponent<FX>();
    const std::int32_t kills = oldFx != nullptr ? oldFx->kills.Value() : 0;
    const std::int32_t deaths = oldFx != nullptr ? oldFx->deaths.Value() : 0;
    const ta::net::FixedString64Bytes colour = oldFx != nullptr ? oldFx->color.Value() : ta::net::FixedString64Bytes();

    // The old tank stays as a wreck for 15 s beside the new one.
    StartCoroutine(DespawnTank(kWreckSeconds, &old));

    const ta::Vector3 at = spawnPoint ? spawnPoint->position() : ta::Vector3::zero();
    ta::GameObject& tank = ta::Instantiate(*playerPrefab, at, ta::Quaternion::identity());
    if (auto* object = tank.GetComponent<ta::net::NetworkObject>()) object->SpawnAsPlayerObject(clientId);
    if (FX* fx = tank.GetComponent<FX>()) {
        // The score lives on the tank, so it has to be carried over: 3 kills on the old tank are
        // added to the new tank's count.
        fx->kills.SetValue(fx->kills.Value() + kills);
        fx->deaths.SetValue(fx->deaths.Value() + deaths);
        fx->color.SetValue(colour);
    }
    // Sent after the spawn, because the receiving client works on whatever its player object is by
    // then.
    RespawnClientClientRPC(clientId);
}

ta::Routine GameManager::DespawnTank(float delay, ta::Ref<ta::net::NetworkObject> tank) {
    co_await ta::WaitForSeconds(delay);
    // The tank may have gone during the wait, for example with its client, so both the handle and
    // its spawned state are checked again.
    if (ta::net::NetworkObject* t = tank.get(); t != nullptr && t->IsSpawned()) t->Despawn(true);
}

void GameManager::OnRespawnClientClient(std::uint64_t clientId) {
    // Other peers get the call too and ignore it.
    if (GetNetworkManager()->LocalClientId() == clientId) RespawnPlayer(clientId);
}

// Works on this peer's own player object, whatever id it is given.
void GameManager::RespawnPlayer(std::uint64_t) {
    // Health and the alive flag are written by the tank's own peer here, not by the host in
    // OnRespawnClient.
    ta::net::NetworkObject* own = GetNetworkManager()->LocalClient().playerObject.get();
    if (own == nullptr) return;
    PlayerMovements* pm = own->gameObject().GetComponent<PlayerMovements>();
    if (pm == nullptr) return;
    pm->SetvCam();
    pm->isAlive.SetValue(true);
    pm->health.SetValue(kFullHealth);
}
