#pragma once
// The interface's icons, drawn from lines, circles and polygons with ImGui's draw list: no pictures.
// Each icon fills a square of a given side around a centre, in one ink colour, with strokes that scale
// with the side.

#include <cstdint>
#include <string>

struct ImDrawList;
struct ImVec2;

namespace cr::icons {

enum class Icon {
  None,
  Pause,
  Play,
  Settings,
  Music,
  Sound,
  Home,
  Restart,
  Skip,
  Speed,  // the double-speed button: fast forward
  Gas,
  Brake,
  Left,
  Right,
  Joystick,
  Wheel,
  SeatBelt,
  ExitCar,
  EnterCar,
  Kick,
  Kick2,
  Flip,
  Flip2,
  Door,
  Dance,
  StopDance,
  Coins,
  Next,
  Back,
  Quit,
  Yes,
  No,
  Profile,
  Tilt,
  Buttons,  // the touch-buttons control mode: a pair of arrows
  MoreGames,
  Privacy,
};

/// Every icon but None, for tests and previews.
inline constexpr Icon kAll[] = {
    Icon::Pause,     Icon::Play,     Icon::Settings, Icon::Music,    Icon::Sound,     Icon::Home,
    Icon::Restart,   Icon::Skip,     Icon::Speed,    Icon::Gas,      Icon::Brake,     Icon::Left,
    Icon::Right,     Icon::Joystick, Icon::Wheel,    Icon::SeatBelt, Icon::ExitCar,   Icon::EnterCar,
    Icon::Kick,      Icon::Kick2,    Icon::Flip,     Icon::Flip2,    Icon::Door,      Icon::Dance,
    Icon::StopDance, Icon::Coins,    Icon::Next,     Icon::Back,     Icon::Quit,      Icon::Yes,
    Icon::No,        Icon::Profile,  Icon::Tilt,     Icon::Buttons,  Icon::MoreGames, Icon::Privacy};

/// The icon a control shows, chosen by its object's name, else its label, else its hold kind; None when
/// nothing fits (the level numbers, the avatar choices).
Icon iconFor(const std::string& objectName, const std::string& label, const std::string& hold = {});

/// A short name for an icon ("pause", "kick 2"), for the layout and test messages.
const char* nameOf(Icon icon);

/// Draws `icon` in the square of side `side` centred on `centre`. `ink` is ImGui's packed colour; `back`
/// the colour under it, used for the holes (a gear's centre).
void draw(ImDrawList& list, Icon icon, ImVec2 centre, float side, uint32_t ink, uint32_t back);

}  // namespace cr::icons
