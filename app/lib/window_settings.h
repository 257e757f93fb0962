#pragma once
// The window front end's own settings, kept between runs in a small file of its own (not the game's
// preferences): the window's size and full-screen choice, and how the adverts are paced.
//
// File: <folder>/window.json, for example
//   {"width": 1280, "height": 720, "fullscreen": false,
//    "interstitialLoadSeconds": 60, "rewardedLoadSeconds": 15}
// Every key is optional; a missing one keeps its default.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cr {

/// A window's size in pixels.
struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

/// A rectangle of the desktop in pixels (a display's usable area, or where a window opens).
struct DisplayRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

inline constexpr int kMinWindowSide = 200;    // pixels: the smallest window a size may ask for
inline constexpr int kMaxWindowSide = 16384;  // pixels
inline constexpr double kMaxAdvertLoadSeconds = 24 * 3600;

/// What the window front end remembers between runs. Valid as read: sizes within the limits above,
/// load times from 0 to kMaxAdvertLoadSeconds.
struct WindowSettings {
  static constexpr const char* kFileName = "window.json";
  static constexpr size_t kMaxFileBytes = 64 * 1024;  // a larger file is not ours: it is ignored

  std::optional<WindowSize> size;  // the windowed size last used; none: the default size
  bool fullscreen = false;
  double interstitialLoadSeconds = 60;  // real seconds the next interstitial takes to load
  double rewardedLoadSeconds = 15;      // real seconds the next rewarded advert takes to load

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

/// $XDG_CONFIG_HOME/cityrun when that is an absolute path, else ~/.config/cityrun.
std::filesystem::path defaultSettingsFolder();

/// Reads <folder>/window.json. No file: the defaults, and `problem` left empty. A file that cannot
/// be read, is not a regular file (a symbolic link is not followed), is larger than kMaxFileBytes or
/// does not hold valid settings: the defaults, and `problem` says why in one line.
WindowSettings readWindowSettings(const std::filesystem::path& folder, std::string& problem);

/// Writes <folder>/window.json, creating the folder: a new file beside it, flushed, then renamed over
/// it, so a crash leaves the old settings or the new, and a symbolic link in its place is replaced,
/// not followed. False with `error` when it cannot.
bool writeWindowSettings(const std::filesystem::path& folder, const WindowSettings& settings,
                         std::string& error);

/// Parses "WIDTHxHEIGHT" (for example "1280x720"), each side from kMinWindowSide to kMaxWindowSide.
bool parseWindowSize(std::string_view text, WindowSize& out);

/// Where a window of `wanted` size opens on a display whose usable area is `usable`: each side shrunk
/// to leave at least `margin` pixels to the area's edges (never below 1 pixel, never beyond the
/// area), and centred in it.
DisplayRect placeWindow(WindowSize wanted, const DisplayRect& usable, int margin);

}  // namespace cr
