/*
 * Puts a scene component in front of the one NetworkSession it owns: starts, stops and queries go
 * to that session, which in turn reads the templates, classes and settings kept here. Waking
 * registers the component with the App's NetworkSystem, where Singleton finds it, and destruction
 * ends the session before leaving that system. Starting and stopping first enter the scope of this
 * component's App.
 */
#include "net/manager/NetworkManager.h"

#include <algorithm>

#include "engine/core/App.h"
#include "net/manager/NetworkSession.h"
#include "net/manager/NetworkSystem.h"

namespace ta::net {

NetworkManager::NetworkManager() : session_(std::make_unique<NetworkSession>(*this)) { wantsUpdate = false; }

// Defaulted here because the header only forward-declares NetworkSession, and unique_ptr needs the
// complete type to delete it.
NetworkManager::~NetworkManager() = default;

NetworkManager* NetworkManager::Singleton() {
    App* app = App::TryCurrent();
    if (app == nullptr) return nullptr;
    // Callers must be ready for null: there may be no current App, or one without a NetworkSystem.
    const NetworkSystem* system = app->TryGet<NetworkSystem>();
    return system ? system->Current() : nullptr;
}

void NetworkManager::AddNetworkPrefab(const Prefab& prefab) {
    // Compared by address, and the address is kept, so the template must stay alive as long as it
    // is listed.
    if (std::find(networkPrefabs.begin(), networkPrefabs.end(), &prefab) == networkPrefabs.end())
        networkPrefabs.push_back(&prefab);
}

void NetworkManager::AddNetworkClass(NetworkClassTable table) {
    // Logged straight to the App, so logLevel does not hide these errors; the table is still
    // taken.
    for (const std::string& error : table.errors) app().log.Error(error);
    for (NetworkClassTable& c : networkClasses) {
        if (c.typeName == table.typeName) {
            c = std::move(table);
            return;
        }
    }
    networkClasses.push_back(std::move(table));
}

bool NetworkManager::DeclaresNetworkClass(std::string_view typeName) const {
    for (const NetworkClassTable& c : networkClasses)
        if (c.typeName == typeName) return true;
    return false;
}

void NetworkManager::Awake() { app().Get<NetworkSystem>().Add(*this); }

void NetworkManager::OnDestroy() {
    // What was queued still goes out; the components that would hear of it go with this one.
    App::Scope scope(app());
    session_->Shutdown(false);
    if (auto* system = app().TryGet<NetworkSystem>()) system->Remove(*this);
}

bool NetworkManager::Begin(SessionMode mode) {
    App::Scope scope(app());
    return session_->Start(mode);
}

bool NetworkManager::StartHost() { return Begin(SessionMode::Host); }
bool NetworkManager::StartServer() { return Begin(SessionMode::Server); }
bool NetworkManager::StartClient() { return Begin(SessionMode::Client); }

void NetworkManager::Shutdown() {
    App::Scope scope(app());
    session_->Shutdown();
}

bool NetworkManager::IsListening() const { return session_->IsListening(); }
bool NetworkManager::IsServer() const { return session_->IsServer(); }
bool NetworkManager::IsClient() const { return session_->IsClient(); }
bool NetworkManager::IsHost() const { return session_->IsHost(); }
bool NetworkManager::IsConnectedClient() const { return session_->IsConnectedClient(); }
std::uint64_t NetworkManager::LocalClientId() const { return session_->LocalClientId(); }

const std::map<std::uint64_t, NetworkClient>& NetworkManager::ConnectedClients() const {
    return session_->Clients();
}

std::vector<std::uint64_t> NetworkManager::ConnectedClientsIds() const {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, client] : session_->Clients()) ids.push_back(id);
    return ids;
}

const NetworkClient& NetworkManager::LocalClient() const {
    const auto& clients = session_->Clients();
    const auto it = clients.find(session_->LocalClientId());
    // Before approval a client's local id is still the server's, so the id alone could find the
    // host's entry; the second test prevents that. A server without a client of its own also gets
    // the empty entry.
    return it != clients.end() && session_->IsConnectedClient() ? it->second : noClient_;
}

NetworkSceneManager& NetworkManager::SceneManager() { return session_->Scenes(); }

double NetworkManager::LocalTime() const { return session_->IsListening() ? session_->NetworkTime() : 0.0; }
double NetworkManager::ServerTime() const { return LocalTime(); }

}  // namespace ta::net
