#pragma once
// The profile's avatar pictures, drawn from shapes: a head and shoulders with skin, hair, eyes, brows,
// a mouth and clothes, on a backdrop. The picture's number (the first digit of its name, "avatar_2_menu")
// picks the look, so the profile's large picture and the menu's small one of the same avatar agree; a
// name without a number ("avatar_menu_default") is the blank silhouette of a profile not yet made.

#include <cstdint>
#include <string>

struct ImDrawList;
struct ImVec2;

namespace cr {

struct PortraitLook {
  bool blank = false;  // no avatar chosen: a plain silhouette
  uint32_t background = 0, skin = 0, hair = 0, eyes = 0, clothes = 0, trim = 0;  // ImGui packed colours
  int hairStyle = 0;  // 0 short, 1 long, 2 curls, 3 shaved with a cap, 4 swept quiff
  int outfit = 0;     // 0 jacket with lapels, 1 hoodie, 2 round-neck shirt
  bool beard = false;
  bool glasses = false;

  bool operator==(const PortraitLook&) const = default;
};

/// The first digit in a picture name as a number, or -1 when it has none.
int portraitNumber(const std::string& pictureName);
/// The look of avatar `number` (-1: blank). The same number always gives the same look; the numbers
/// 0 to 9 all differ.
PortraitLook portraitLook(int number);
/// Draws `look` filling [min, max] with corners rounded by `rounding` pixels.
void drawPortrait(ImDrawList& list, ImVec2 min, ImVec2 max, const PortraitLook& look, float rounding);

}  // namespace cr
