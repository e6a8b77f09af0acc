#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ta::services {

constexpr std::size_t kMaxPlayerNameLength = 50;  // characters of the requested name

constexpr std::size_t kMaxLobbyNameLength = 100;

// Why a requested name is refused, in words for the player; nothing when it is fine.
std::optional<std::string> CheckPlayerName(std::string_view name);
// Lobby names follow the same rules except that they may hold spaces.
std::optional<std::string> CheckLobbyName(std::string_view name);

// The service's own form: "Tank" with suffix 4821 is kept and answered as "Tank#4821".
std::string StoredPlayerName(std::string_view name, std::uint32_t suffix);
std::string StoredPlayerName(std::string_view name);  // with a random suffix

}  // namespace ta::services
