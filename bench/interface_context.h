#pragma once
// A Dear ImGui context for building draw lists without a window or GL, for the life of a benchmark: a
// 1280 x 720 display, nothing stored, the font atlas built (with the theme's font ladder when asked).

#include <imgui.h>

#include "app/window/theme.h"

namespace cr::bench {

class InterfaceContext {
 public:
  explicit InterfaceContext(bool themeFonts) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.IniFilename = nullptr;
    if (themeFonts) fonts.build(*io.Fonts, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~InterfaceContext() { ImGui::DestroyContext(); }
  InterfaceContext(const InterfaceContext&) = delete;
  InterfaceContext& operator=(const InterfaceContext&) = delete;

  theme::Fonts fonts;  // empty without the theme's fonts
};

}  // namespace cr::bench
