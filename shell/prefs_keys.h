#pragma once
// Every key the game keeps in the stored preferences. Keys are case-sensitive: the menu's and the
// level's control-mode keys differ only in the case of one letter and are different keys.

#include <string_view>

namespace cr::prefs_keys {

/// Integer: the player's coin total (absent reads 0). Shown by the menu, raised by every won level.
inline constexpr std::string_view kCoins = "Coins";
/// Integer: written 0 by the main menu's control-mode buttons; never read.
inline constexpr std::string_view kMenuMobileController = "MobileController";
/// Integer: written 0 by the in-level control-mode buttons; never read.
inline constexpr std::string_view kLevelMobileController = "Mobilecontroller";
/// String: the name confirmed on the profile panel; never read.
inline constexpr std::string_view kMyName = "MyName";
/// Integer: index of the chosen avatar; never read.
inline constexpr std::string_view kSelectedPlayer = "SelectedPlayer";
/// Integer: the typewriter text's letter sound plays while it reads 0 (absent reads 0); nothing writes it.
inline constexpr std::string_view kMusic = "Music";

}  // namespace cr::prefs_keys
