// The interface theme: colours, the type scale and the font ladder.

#include "app/window/theme.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace cr::theme {

ImVec4 Rgba::vec() const { return ImVec4(r, g, b, a); }

uint32_t Rgba::u32() const { return ImGui::ColorConvertFloat4ToU32(vec()); }

Rgba Rgba::shade(float factor, float alpha) const {
  return {std::clamp(r * factor, 0.0f, 1.0f), std::clamp(g * factor, 0.0f, 1.0f),
          std::clamp(b * factor, 0.0f, 1.0f), alpha < 0 ? a : alpha};
}

Type typeFor(float sceneSize) {
  // The nearest step; halfway between two, the smaller.
  size_t step = 0;
  for (size_t i = 1; i < kTypeSizes.size(); ++i)
    if (std::fabs(sceneSize - kTypeSizes[i]) < std::fabs(sceneSize - kTypeSizes[step])) step = i;
  return static_cast<Type>(step);
}

float pixels(Type type, float scale) {
  const float px = kTypeSizes[static_cast<size_t>(type)] * scale;
  return std::max(kMinTextPixels, std::isfinite(px) ? px : kMinTextPixels);
}

float textPixels(float sceneSize, float scale) { return pixels(typeFor(sceneSize), scale); }

void Fonts::build(ImFontAtlas& atlas, const char* path) {
  fonts_.clear();
  const bool file = path && std::filesystem::exists(path);
  for (float px : kLadder) {
    ImFontConfig config;
    config.SizePixels = px;
    // Sub-pixel placement matters for small text only; large glyphs are wide enough without it, and
    // leaving it out keeps the atlas small.
    config.OversampleH = px < 30 ? 2 : 1;
    config.OversampleV = 1;
    ImFont* font = file ? atlas.AddFontFromFileTTF(path, px, &config) : nullptr;
    if (!font) font = atlas.AddFontDefault(&config);
    fonts_.push_back(font);
  }
}

ImFont* Fonts::forPixels(float px) const {
  if (fonts_.empty()) return ImGui::GetFont();
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (kLadder[i] >= px - 0.01f) return fonts_[i];
  return fonts_.back();
}

}  // namespace cr::theme
