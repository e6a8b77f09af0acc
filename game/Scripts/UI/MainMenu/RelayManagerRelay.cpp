// Relay allocations: hosting one and joining one by its code.
#include <cctype>

#include "engine/core/App.h"
#include "engine/ui/InputField.h"
#include "game/Scripts/UI/MainMenu/LoadingScreen.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/Scripts/UI/MainMenu/WholeNumber.h"
#include "net/manager/NetworkManager.h"
#include "net/relay/RelayTransport.h"
#include "services/client/RelayService.h"

using ta::services::RelayService;
using ta::services::RelayServiceException;

namespace {
// Counts the creation as failed unless it got as far as publishing its code. An operation whose
// component was destroyed while it waited unwinds through here too: then there is nothing to count on.
class CreationOutcome {
public:
    CreationOutcome(const ta::Component& owner, int& failures) : owner_(owner.life()), failures_(failures) {}
    ~CreationOutcome() {
        if (!published_ && owner_->alive) ++failures_;
    }
    CreationOutcome(const CreationOutcome&) = delete;
    CreationOutcome& operator=(const CreationOutcome&) = delete;
    void Published() { published_ = true; }

private:
    std::shared_ptr<ta::Life> owner_;
    int& failures_;
    bool published_ = false;
};

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

void RelayManager::CreateRelay() {
    AllocateRelay().Forget();
}

// A count that does not parse is not caught: nothing is requested and the log shows it as unhandled.
ta::Task<> RelayManager::AllocateRelay() {
    CreationOutcome outcome(*this, failedCreations_);
    const ta::InputField* field = menuUI ? menuUI->maxPlayersIF.get() : nullptr;
    const std::string text = field ? field->text() : std::string();
    maxPlayers_ = text.empty() ? 2 : ParseInt32(text);
    // The host is no connection. Wraps like the 32-bit arithmetic it stands for, so the lowest count
    // asks for a number the service refuses instead of overflowing here.
    const auto connections = static_cast<std::int32_t>(static_cast<std::uint32_t>(maxPlayers_) - 1u);
    try {
        auto& relay = app().Get<RelayService>();
        const ta::services::Allocation allocation = co_await relay.CreateAllocation(connections);
        std::string allocationId = allocation.allocationId;
        const std::string code = co_await relay.GetJoinCode(std::move(allocationId));
        // One step: whoever sees the code finds the transport set up as host.
        joinCode = code;
        app().log.Info("Join code: " + joinCode);
        try {
            Transport().SetHostRelayData(allocation.relayServer.host, allocation.relayServer.port,
                                         allocation.allocationIdBytes, allocation.key, allocation.connectionData,
                                         false);
        } catch (...) {
            joinCode.clear();  // a host must never start on a transport that was not set up
            throw;
        }
        outcome.Published();
    } catch (const RelayServiceException& e) {
        app().log.Error(std::string("Failed to create relay allocation: ") + e.what());
    }
}

void RelayManager::JoinRelay(std::string code) {
    JoinAllocation(std::move(code)).Forget();
}

ta::Task<> RelayManager::JoinAllocation(std::string code) {
    joinCode = UpperCase(code);
    try {
        const ta::services::JoinAllocation join = co_await app().Get<RelayService>().JoinAllocation(std::move(code));
        const ta::services::Allocation& a = join.allocation;
        Transport().SetClientRelayData(a.relayServer.host, a.relayServer.port, a.allocationIdBytes, a.key,
                                       a.connectionData, join.hostConnectionData, false);
        if (auto* manager = gameObject().GetComponent<ta::net::NetworkManager>()) manager->StartClient();
    } catch (const RelayServiceException& e) {
        app().log.Error(std::string("Failed to join relay: ") + e.what());
        ShowLoadingScreen(false);
    }
}
