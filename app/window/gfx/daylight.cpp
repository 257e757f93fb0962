// The table of times by level and the light of each time.

#include "app/window/gfx/daylight.h"

#include <array>
#include <cmath>

namespace cr::gfx {
namespace {

// Turns a level number into a time of day, a time of day into its name and back, and a time of day
// into a full set of light, sky and fog values. Both tables are read by position: this one by the
// 0-based level number, the names by the enumerator's value. daylightFor() builds its result
// afresh from its argument, so no state is shared and calls may come in any order.
constexpr std::array<TimeOfDay, 10> kByLevel = {
    TimeOfDay::Night, TimeOfDay::Morning, TimeOfDay::Afternoon, TimeOfDay::Dusk,  TimeOfDay::Midday,
    TimeOfDay::Night, TimeOfDay::Dawn,    TimeOfDay::Dusk,      TimeOfDay::Night, TimeOfDay::Night};

// Must stay in the order of the TimeOfDay enumerators, since both name functions cast between an
// index here and the enum.
constexpr std::array<std::string_view, 6> kNames = {"dawn",      "morning", "midday",
                                                    "afternoon", "dusk",    "night"};

// Azimuth turns from +z (0) towards +x (90) and elevation rises from the ground. For dawn, (80,
// 12) gives about (0.96, 0.21, 0.17): almost along +x and low.
Vec3 sunFrom(float azimuthDegrees, float elevationDegrees) {
  const float a = glm::radians(azimuthDegrees), e = glm::radians(elevationDegrees);
  return glm::normalize(Vec3{std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)});
}

}  // namespace

TimeOfDay timeOfDayForLevel(int levelNo) {
  // Tested before the cast to size_t, which would turn -1 into a huge index. Level 9 is the last
  // in the table; 10 already gives midday.
  if (levelNo < 0 || levelNo >= static_cast<int>(kByLevel.size())) return TimeOfDay::Midday;
  return kByLevel[static_cast<size_t>(levelNo)];
}

std::string_view timeOfDayName(TimeOfDay t) { return kNames[static_cast<size_t>(t)]; }

// The match is exact, case included: "dusk" is found at index 4 and becomes Dusk, while "Dusk"
// gives nothing.
std::optional<TimeOfDay> timeOfDayNamed(std::string_view name) {
  for (size_t k = 0; k < kNames.size(); ++k)
    if (kNames[k] == name) return static_cast<TimeOfDay>(k);
  return std::nullopt;
}

Daylight daylightFor(TimeOfDay t) {
  // Starts from the header's defaults, so a case that leaves out `night` or `sunDisc` keeps 0 and
  // 1.
  Daylight d;
  switch (t) {
    case TimeOfDay::Dawn:  // low in the east, pink and cool, street lights still on
      d.toSun = sunFrom(80, 12);
      d.sunColor = {1.0f, 0.62f, 0.45f};
      d.skyZenith = {0.30f, 0.38f, 0.62f};
      d.skyHorizon = {0.95f, 0.66f, 0.55f};
      d.groundColor = {0.22f, 0.2f, 0.22f};
      d.ambientSky = {0.42f, 0.42f, 0.54f};
      d.ambientGround = {0.22f, 0.19f, 0.19f};
      d.fogStart = 90;
      d.fogRange = 450;
      d.night = 0.35f;
      break;
    case TimeOfDay::Morning:
      d.toSun = sunFrom(110, 28);
      d.sunColor = {1.0f, 0.9f, 0.75f};
      d.skyZenith = {0.40f, 0.58f, 0.88f};
      d.skyHorizon = {0.75f, 0.82f, 0.90f};
      d.groundColor = {0.3f, 0.3f, 0.28f};
      d.ambientSky = {0.42f, 0.46f, 0.54f};
      d.ambientGround = {0.22f, 0.2f, 0.18f};
      d.fogStart = 130;
      d.fogRange = 600;
      break;
    case TimeOfDay::Midday:
      d.toSun = sunFrom(150, 62);
      d.sunColor = {0.86f, 0.84f, 0.78f};
      d.skyZenith = {0.45f, 0.62f, 0.92f};
      d.skyHorizon = {0.62f, 0.75f, 0.90f};
      d.groundColor = {0.32f, 0.33f, 0.3f};
      d.ambientSky = {0.45f, 0.5f, 0.58f};
      d.ambientGround = {0.25f, 0.24f, 0.22f};
      d.fogStart = 160;
      d.fogRange = 650;
      break;
    case TimeOfDay::Afternoon:
      d.toSun = sunFrom(220, 40);
      d.sunColor = {0.9f, 0.82f, 0.7f};
      d.skyZenith = {0.42f, 0.6f, 0.9f};
      d.skyHorizon = {0.72f, 0.78f, 0.86f};
      d.groundColor = {0.32f, 0.3f, 0.27f};
      d.ambientSky = {0.43f, 0.47f, 0.54f};
      d.ambientGround = {0.24f, 0.22f, 0.19f};
      d.fogStart = 140;
      d.fogRange = 620;
      break;
    case TimeOfDay::Dusk:  // the sun setting in the west, orange light, windows coming on
      // Azimuth 275 lies just past -x, so the sun stands nearly opposite its place at dawn, a
      // little lower.
      d.toSun = sunFrom(275, 10);
      d.sunColor = {1.0f, 0.5f, 0.28f};
      d.skyZenith = {0.22f, 0.26f, 0.5f};
      d.skyHorizon = {0.98f, 0.55f, 0.35f};
      d.groundColor = {0.2f, 0.16f, 0.16f};
      d.ambientSky = {0.38f, 0.34f, 0.46f};
      d.ambientGround = {0.21f, 0.16f, 0.15f};
      d.fogStart = 90;
      d.fogRange = 450;
      d.night = 0.6f;
      break;
    case TimeOfDay::Night:  // the moon for a sun: faint blue light, shadows still there
      d.toSun = sunFrom(200, 45);
      d.sunColor = {0.3f, 0.36f, 0.52f};
      d.skyZenith = {0.02f, 0.03f, 0.08f};
      d.skyHorizon = {0.1f, 0.12f, 0.22f};
      d.groundColor = {0.04f, 0.04f, 0.05f};
      d.ambientSky = {0.24f, 0.27f, 0.4f};
      d.ambientGround = {0.1f, 0.09f, 0.1f};
      d.fogStart = 70;
      d.fogRange = 380;
      d.sunDisc = 0.6f;
      d.night = 1;
      break;
  }
  // Set after the switch because no case sets it: distant things then fade into the horizon colour
  // of the chosen time. A new time of day gets matching fog from its skyHorizon alone.
  d.fogColor = d.skyHorizon;
  return d;
}

}  // namespace cr::gfx
