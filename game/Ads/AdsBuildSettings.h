#pragma once
#include <string_view>

// The ad networks' identifiers this build is made with. They are our own test values: both SDKs in
// ads/ run in test mode and serve test creatives for any well-formed identifier.
namespace AdsBuildSettings {

// First network: its application prefix, a 16-digit publisher number, "/", a 10-digit ad unit number.
// The banner and the interstitial belong to the game's own publisher account; the rewarded unit is the
// network's public sample unit.
inline constexpr std::string_view kBannerAdUnitId = "tkar-app-pub-4827159360418273/5820391746";
inline constexpr std::string_view kInterstitialAdUnitId = "tkar-app-pub-4827159360418273/9051736284";
inline constexpr std::string_view kRewardedAdUnitId = "tkar-app-pub-1000000000000001/1000000001";

// Second network: the game's Android identifier (7 digits); the placements are fixed names.
inline constexpr std::string_view kOrviaAndroidGameId = "5207318";

}  // namespace AdsBuildSettings
