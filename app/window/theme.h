#pragma once
// The interface's one theme: the palette, the type scale, the spacing and the fonts every panel, button,
// caption and the HUD draw with.
//
// Type scale: five sizes on the 1280 x 720 reference screen. A text's size in the scene data picks the
// nearest step (a text too long for its rect at that step wraps, then steps down), and the step scales
// with the window like the rects do, never below kMinTextPixels: at 800 x 600 the smallest step is read.
//
// Fonts: one typeface rasterised at start-up at a ladder of pixel sizes (Fonts::kLadder). A text is
// drawn from the smallest rasterised size at or above its pixel size, so glyphs are only ever shrunk a
// little (at most one ladder step, about 12 %) and stay crisp at every window size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct ImFont;
struct ImFontAtlas;
struct ImVec4;

namespace cr::theme {

/// A colour of the palette, linear 0..1 components.
struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  ImVec4 vec() const;
  uint32_t u32() const;  // ImGui's packed colour
  /// Lighter (factor > 1) or darker (< 1), clamped; with a new alpha when `alpha` >= 0.
  Rgba shade(float factor, float alpha = -1) const;
  Rgba withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// The palette.
inline constexpr Rgba kBackdrop{0.06f, 0.08f, 0.13f, 1.0f};   // behind full-screen menus
inline constexpr Rgba kCard{0.07f, 0.09f, 0.14f, 0.95f};      // panels and plates
inline constexpr Rgba kCardEdge{0.98f, 0.70f, 0.20f, 0.85f};  // a panel's rim, the highlight colour
inline constexpr Rgba kAccent{0.15f, 0.45f, 0.80f, 0.96f};    // buttons
inline constexpr Rgba kMarked{0.96f, 0.62f, 0.12f, 1.0f};     // the chosen option, a held stick
inline constexpr Rgba kGo{0.16f, 0.58f, 0.32f, 0.94f};        // the gas pedal
inline constexpr Rgba kStop{0.74f, 0.20f, 0.18f, 0.94f};      // the brake pedal
inline constexpr Rgba kInk{0.96f, 0.97f, 1.0f, 1.0f};         // text and icons on cards and buttons
inline constexpr Rgba kInkDim{0.78f, 0.81f, 0.88f, 0.92f};    // secondary text (units)
inline constexpr Rgba kDisabled{0.35f, 0.37f, 0.42f, 0.8f};   // a button that cannot be pressed
inline constexpr Rgba kField{0.16f, 0.19f, 0.27f, 0.95f};     // slider tracks, text fields
inline constexpr Rgba kShadow{0.0f, 0.0f, 0.0f, 0.28f};       // drop shadow under cards and buttons
inline constexpr Rgba kGold{1.0f, 0.80f, 0.22f, 1.0f};        // coins, the objective's place
inline constexpr Rgba kPlayerMark{0.35f, 0.78f, 1.0f, 1.0f};  // the player on the map
inline constexpr Rgba kRoad{0.46f, 0.49f, 0.53f, 1.0f};       // roads on the map
inline constexpr Rgba kOutline{0.04f, 0.04f, 0.04f, 0.9f};    // outlines of marks on the map

// Spacing and corners, reference pixels (scale them with the placement).
inline constexpr float kRadius = 14;       // cards
inline constexpr float kRadiusSmall = 10;  // buttons, plates
inline constexpr float kGap = 8;           // between an icon and its label, inside plates
inline constexpr float kShadowOffset = 3;

// The type scale.
enum class Type { Small, Body, Heading, Title, Display };
inline constexpr std::array<float, 5> kTypeSizes{22, 28, 36, 48, 72};  // reference pixels, by Type
/// No text is drawn smaller than this many window pixels, at any window size.
inline constexpr float kMinTextPixels = 14;

/// The step for a size asked for in the scene data: the nearest one, the smaller when halfway.
Type typeFor(float sceneSize);
/// Window pixels of a step on a reference screen scaled by `scale`: at least kMinTextPixels.
float pixels(Type type, float scale);
/// The step's size for a scene size, in window pixels: pixels(typeFor(sceneSize), scale).
float textPixels(float sceneSize, float scale);

/// The typeface at the ladder's sizes. Empty (no atlas given): every pick is ImGui's current font.
class Fonts {
 public:
  /// The pixel sizes the typeface is rasterised at, each about 12 % above the one before.
  static constexpr std::array<float, 19> kLadder{14, 16, 18, 20, 22, 25, 28, 32,  36, 40,
                                                 45, 51, 57, 64, 72, 81, 91, 102, 115};

  /// Adds the ladder to `atlas` from the TrueType file at `path`; when it cannot be read, ImGui's own
  /// font at each size. Call before the atlas is built (before the first frame).
  void build(ImFontAtlas& atlas, const char* path);
  /// The font to draw `px`-pixel text with: the smallest size at or above it (the largest for bigger
  /// text); ImGui's current font when none was built.
  ImFont* forPixels(float px) const;
  bool empty() const { return fonts_.empty(); }
  size_t size() const { return fonts_.size(); }

 private:
  std::vector<ImFont*> fonts_;  // by ladder size
};

}  // namespace cr::theme
