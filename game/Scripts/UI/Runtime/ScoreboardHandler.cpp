/*
 * UpdateScoreboard drives a rebuild: it discards the old rows, has Collect copy each connected
 * client's networked values into plain Player records, sorts those and lets AddRow create one row
 * from each. The records are copies, so a score that changes later shows only after the next
 * rebuild. Each row writes its own cells when it starts.
 */
#include "game/Scripts/UI/Runtime/ScoreboardHandler.h"

#include <stdexcept>
#include <utility>

#include "engine/core/App.h"
#include "engine/core/Color.h"
#include "engine/ui/Image.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/UI/Runtime/ScoreboardInstance.h"
#include "net/manager/NetworkManager.h"

namespace {

constexpr const char* kHostSuffix = " [HOST]";

ta::Color LocalRowHighlight() {
    // Falls back to plain green if the colour text does not parse. The alpha of 220 out of 255,
    // about 0.86, leaves the row slightly see-through.
    ta::Color c = ta::ColorUtility::ParseHtmlString("#1AFF12").value_or(ta::Color::green());
    c.a = 220.0f / 255.0f;
    return c;
}

}  // namespace

void ScoreboardHandler::Start() {
    gameObject().SetActive(false);
}

float ScoreboardHandler::Ratio(std::int32_t kills, std::int32_t deaths) {
    // 3 kills and 2 deaths give 1.5; 5 kills and no deaths give 5, which also avoids dividing by
    // zero.
    return deaths >= 1 ? static_cast<float>(kills) / static_cast<float>(deaths) : static_cast<float>(kills);
}

void ScoreboardHandler::SortByKills(std::vector<Player>& players) {
    const std::size_t n = players.size();
    for (std::size_t j = 0; j + 1 < n; ++j)
        for (std::size_t k = j + 1; k < n; ++k)
            if (players[j].Kills < players[k].Kills) std::swap(players[j], players[k]);
}

std::vector<ScoreboardHandler::Player> ScoreboardHandler::Collect() const {
    std::vector<Player> players;
    const ta::net::NetworkManager* nm = ta::net::NetworkManager::Singleton();
    if (nm == nullptr) return players;
    for (const auto& [id, client] : nm->ConnectedClients()) {
        ta::net::NetworkObject* tank = client.playerObject.get();
        FX* fx = tank != nullptr ? tank->gameObject().GetComponent<FX>() : nullptr;
        // The tank pointer and its FX are both checked here, since a client can be connected
        // before its player object exists.
        if (fx == nullptr)
            throw std::runtime_error("Scoreboard: client " + std::to_string(id) + " has no tank yet");
        const std::int32_t kills = fx->kills.Value();
        const std::int32_t deaths = fx->deaths.Value();
        players.push_back({.Id = id,
                           .Username = fx->Username.Value().ToString(),
                           .Kills = kills,
                           .Deaths = deaths,
                           .Kd = Ratio(kills, deaths),
                           .PlayerColor = fx->color.Value()});
    }
    return players;
}

void ScoreboardHandler::UpdateScoreboard() {
    // The old rows go before the new data is collected, so a failure in Collect leaves the list
    // empty rather than out of date.
    for (ta::Transform* row : scoreboardList->transform().children()) ta::Destroy(row->gameObject());

    // All records are gathered before the first row is made, so one missing tank cannot leave a
    // half-filled list.
    std::vector<Player> players = Collect();
    SortByKills(players);
    const ta::net::NetworkManager* nm = ta::net::NetworkManager::Singleton();
    // Without a manager Collect has returned no players, so the fallback 0 is never compared with
    // a row.
    const std::uint64_t localId = nm != nullptr ? nm->LocalClientId() : 0;
    for (const Player& player : players) AddRow(player, localId);
}

void ScoreboardHandler::AddRow(const Player& player, std::uint64_t localId) {
    ta::GameObject& row = app().Instantiate(*ScoreboardInstancePrefab, &scoreboardList->transform());
    if (player.Id == localId)
        if (auto* base = row.GetComponent<ta::Image>()) base->color = LocalRowHighlight();
    auto* cells = row.GetComponent<ScoreboardInstance>();
    // Client id 0 is taken to be the host.
    cells->Username = player.Id == 0 ? player.Username + kHostSuffix : player.Username;
    // The row reads these fields once, in its Start, so they have to be set right after it is
    // instantiated.
    cells->Kills = player.Kills;
    cells->Deaths = player.Deaths;
    cells->kd = player.Kd;
    cells->color = player.PlayerColor;
}
