#pragma once
// The time of day each level is played at, and the light, sky and fog of each time.

#include <optional>
#include <string_view>

#include "platform/math.h"

namespace cr::gfx {

enum class TimeOfDay { Dawn, Morning, Midday, Afternoon, Dusk, Night };

/// The time of day of level `levelNo` (0-based, as Level_Selection::LevelNO counts): 1 night,
/// 2 morning, 3 afternoon, 4 dusk, 5 midday, 6 night, 7 dawn, 8 dusk, 9 night, 10 midnight (night).
/// Any other number (a menu, no level) is midday.
TimeOfDay timeOfDayForLevel(int levelNo);

/// "dawn", "morning", "midday", "afternoon", "dusk", "night".
std::string_view timeOfDayName(TimeOfDay t);
/// The time named by timeOfDayName(); nothing for any other text.
std::optional<TimeOfDay> timeOfDayNamed(std::string_view name);

/// Light, sky and fog of one time of day. Colours are linear-ish RGB as the shaders add them.
struct Daylight {
  Vec3 toSun{0, 1, 0};  // unit vector from the ground towards the sun (or the moon at night)
  Vec3 sunColor{1, 1, 1};
  Vec3 skyZenith{0.4f, 0.6f, 0.9f};
  Vec3 skyHorizon{0.7f, 0.8f, 0.9f};
  Vec3 groundColor{0.3f, 0.3f, 0.3f};    // below the horizon, seen past the city's edge
  Vec3 ambientSky{0.4f, 0.45f, 0.5f};    // light from above on a face pointing up
  Vec3 ambientGround{0.2f, 0.2f, 0.2f};  // light bounced from the ground on a face pointing down
  Vec3 fogColor{0.7f, 0.8f, 0.9f};       // the horizon's colour
  float fogStart = 150;                  // metres of clear air
  float fogRange = 600;                  // metres from fogStart to the thickest fog
  float sunDisc = 1;                     // how much of the sun (moon) disc shows
  float night = 0;                       // 0 by day .. 1 at night: windows, lamps and neon glow
};

Daylight daylightFor(TimeOfDay t);

}  // namespace cr::gfx
