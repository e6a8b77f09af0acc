#pragma once
#include <string_view>

#include "game/Scripts/MatchProtocol.h"

// The in-match menu, a networked object of "Game" owned by the host. Its one networked variable is
// the match protocol's (MatchProtocol.h).
class RuntimeMenu : public match::MatchBehaviour {
public:
    match::VariableOf<match::rm::serverDisconnected> serverDisconnected =
        match::MakeVariable<match::rm::serverDisconnected>();

    std::string_view TypeName() const override { return match::kRuntimeMenu.typeName; }
    void OnNetworkSpawn() override;
    void RegisterNetworkVariables() override;
};
