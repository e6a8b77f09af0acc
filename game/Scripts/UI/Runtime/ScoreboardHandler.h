#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "net/serialize/FixedString64Bytes.h"

// The scoreboard panel: a snapshot of every connected player's tank, most kills first, made anew each
// time the in-match menu opens it.
class ScoreboardHandler : public ta::Component {
public:
    ScoreboardHandler() { wantsUpdate = false; }

    struct Player {
        std::uint64_t Id = 0;
        std::string Username;
        std::int32_t Kills = 0;
        std::int32_t Deaths = 0;
        float Kd = 0;
        ta::net::FixedString64Bytes PlayerColor;
    };

    // Set in the scene.
    ta::Ref<ta::GameObject> scoreboardList;  // the rows are its children
    // Carries a ScoreboardInstance, and the row's base image on its root.
    const ta::Prefab* ScoreboardInstancePrefab = nullptr;

    void Start() override;

    // Removes the old rows and makes one per connected client. A connected client without a tank
    // (no player object yet, or one without its combat state) fails the rebuild: no row is made and
    // the failure goes to the caller (and from there to the error log).
    void UpdateScoreboard();

    // Most kills first; equal kills never swap, so their order is the one this exchange sort yields.
    static void SortByKills(std::vector<Player>& players);
    // Kills / deaths, or the kills while there are no deaths.
    static float Ratio(std::int32_t kills, std::int32_t deaths);

private:
    std::vector<Player> Collect() const;
    void AddRow(const Player& player, std::uint64_t localId);
};
