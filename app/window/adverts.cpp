// Full-screen adverts with countdowns, and banner strips.

#include "app/window/adverts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace cr {

AdvertOverlay::AdvertOverlay(AdSimulator& ads) : ads_(ads) { ads_.setAutoClose(false); }

void AdvertOverlay::tick(double unscaledSeconds) {
  const AdSimulator::Showing now = ads_.showing();
  const int shown = ads_.interstitialsShown() + ads_.rewardedShown();
  if (now == AdSimulator::Showing::None) {
    seen_ = now;
    seenShown_ = shown;
    return;
  }
  if (now != seen_ || shown != seenShown_) {
    // A new advert (possibly replacing the one on screen) starts its countdown from the top; the frame
    // it appears in does not count.
    seen_ = now;
    seenShown_ = shown;
    remaining_ = now == AdSimulator::Showing::Rewarded ? kRewardedSeconds : kInterstitialSeconds;
    return;
  }
  if (unscaledSeconds > 0) remaining_ = std::max(0.0, remaining_ - unscaledSeconds);
  if (now == AdSimulator::Showing::Rewarded && remaining_ <= 0) ads_.earn();
}

bool AdvertOverlay::closable() const {
  switch (ads_.showing()) {
    case AdSimulator::Showing::Interstitial:
      return remaining_ <= 0;
    case AdSimulator::Showing::Rewarded:
      return true;
    case AdSimulator::Showing::None:
      break;
  }
  return false;
}

bool AdvertOverlay::pressClose() {
  if (!showing() || !closable()) return false;
  ads_.close();
  seen_ = AdSimulator::Showing::None;
  return true;
}

AdvertOverlay::Rect AdvertOverlay::closeButton(float width, float height) {
  // In the top-right corner.
  const float w = std::max(60.0f, width * 0.09f), h = std::max(30.0f, height * 0.07f);
  return {width - w - 12, 12, w, h};
}

AdvertOverlay::Rect AdvertOverlay::bannerStrip(int slot, float width, float height) {
  const float strip = std::max(24.0f, height * 0.075f);
  return {0, slot == 0 ? height - strip : 0, width, strip};
}

void AdvertOverlay::draw(float width, float height) {
  const ImGuiWindowFlags still = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
  for (int slot : {0, 2}) {
    if (!ads_.bannerShown(slot)) continue;
    const Rect r = bannerStrip(slot, width, height);
    const float y = r.y, strip = r.h;
    ImGui::SetNextWindowPos(ImVec2(0, y));
    ImGui::SetNextWindowSize(ImVec2(width, strip));
    ImGui::SetNextWindowBgAlpha(0.95f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(250, 210, 60, 255));
    const std::string name = "##banner" + std::to_string(slot);
    ImGui::Begin(name.c_str(), nullptr,
                 still | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());  // over the interface
    ImGui::SetWindowFontScale(strip * 0.5f / ImGui::GetFont()->FontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(30, 30, 30, 255));
    const std::string text = "ADVERT  banner slot " + std::to_string(slot);
    const ImVec2 extent = ImGui::CalcTextSize(text.c_str());
    ImGui::SetCursorPos(ImVec2((width - extent.x) / 2, (strip - extent.y) / 2));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::End();
    ImGui::PopStyleColor();
  }

  if (!showing()) return;
  const bool rewarded = ads_.showing() == AdSimulator::Showing::Rewarded;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, rewarded ? IM_COL32(40, 20, 70, 255) : IM_COL32(20, 40, 70, 255));
  ImGui::Begin("##advert", nullptr, still);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());  // over everything
  // Text sizes follow the window: a title of a tenth of its height.
  const float base = ImGui::GetFont()->FontSize;
  ImGui::SetWindowFontScale(height * 0.1f / base);
  const std::string title = rewarded ? "REWARDED ADVERT" : "ADVERT";
  const int seconds = static_cast<int>(std::ceil(remaining_));
  const std::string count =
      rewarded ? (seconds > 0 ? "Reward in " + std::to_string(seconds) + " s" : "Reward earned")
               : (seconds > 0 ? "Close in " + std::to_string(seconds) + " s" : "");
  const ImVec2 titleSize = ImGui::CalcTextSize(title.c_str());
  ImGui::SetCursorPos(ImVec2((width - titleSize.x) / 2, height * 0.35f));
  ImGui::TextUnformatted(title.c_str());
  if (!count.empty()) {
    const ImVec2 countSize = ImGui::CalcTextSize(count.c_str());
    ImGui::SetCursorPos(ImVec2((width - countSize.x) / 2, height * 0.5f));
    ImGui::TextUnformatted(count.c_str());
  }
  const Rect close = closeButton(width, height);
  const ImVec2 button(close.w, close.h);
  ImGui::SetWindowFontScale(button.y * 0.5f / base);
  ImGui::SetCursorPos(ImVec2(close.x, close.y));
  ImGui::BeginDisabled(!closable());
  if (ImGui::Button("Close##advert", button)) pressClose();
  ImGui::EndDisabled();
  ImGui::End();
  ImGui::PopStyleColor();
}

}  // namespace cr
