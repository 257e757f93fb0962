// Full-screen adverts with countdowns, and banner strips.

#include "app/window/adverts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace cr {

// Draws the simulator's adverts and keeps the countdown that decides when one may be closed or
// earns its reward. tick() compares what the simulator shows with what it saw last, then restarts
// or lowers remaining_; draw() and closable() read the result, and a click on Close goes through
// pressClose(). Call tick() before draw() in a frame: a new advert would otherwise appear with the
// countdown of the one before it.
AdvertOverlay::AdvertOverlay(AdSimulator& ads) : ads_(ads) { ads_.setAutoClose(false); }

void AdvertOverlay::tick(double unscaledSeconds) {
  ads_.advance(unscaledSeconds);  // a paced simulator loads its next adverts on real time
  const AdSimulator::Showing now = ads_.showing();
  // The total tells apart two adverts of the same kind: when one interstitial replaces another,
  // the kind stays equal but the count rises, and the countdown restarts.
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
  // From 5, a tick of 0.5 leaves 4.5; the value stops at 0, which closable() and the reward test
  // rely on.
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
  // The drawn button is disabled while closing is not allowed, but other callers come through here
  // too, so the rule is checked again.
  if (!showing() || !closable()) return false;
  ads_.close();
  // Forgetting the closed advert makes the next tick() treat whatever is up as new.
  seen_ = AdSimulator::Showing::None;
  return true;
}

std::vector<ScreenRect> AdvertOverlay::bannerStrips(float width, float height) const {
  std::vector<ScreenRect> strips;
  for (int slot : {0, 2})
    if (ads_.bannerShown(slot)) {
      const Rect r = bannerStrip(slot, width, height);
      strips.push_back({r.x, r.y, r.w, r.h});
    }
  return strips;
}

AdvertOverlay::Rect AdvertOverlay::closeButton(float width, float height) {
  // In the top-right corner.
  const float w = std::max(60.0f, width * 0.09f), h = std::max(30.0f, height * 0.07f);
  // At 1280 x 720 the button is 115.2 x 50.4 pixels with its left edge at 1152.8, 12 pixels in
  // from the right.
  return {width - w - 12, 12, w, h};
}

AdvertOverlay::Rect AdvertOverlay::bannerStrip(int slot, float width, float height) {
  // The cap at half the height keeps the two strips from overlapping in a tiny window: at 40
  // pixels high the minimum of 24 becomes 20.
  const float strip = std::min(stripHeight(height), height / 2);
  return {0, slot == 0 ? height - strip : 0, width, strip};
}

void AdvertOverlay::draw(float width, float height) {
  const ImGuiWindowFlags still = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
  for (const ScreenRect& b : bannerStrips(width, height)) {
    // ScreenRect carries no slot, so it is worked out from the position: the top strip starts at
    // 0, the bottom one lower down.
    const int slot = b.y > 0 ? 0 : 2;
    ImGui::SetNextWindowPos(ImVec2(b.x, b.y));
    ImGui::SetNextWindowSize(ImVec2(b.w, b.h));
    ImGui::SetNextWindowBgAlpha(1.0f);  // opaque: nothing of the game shows through a banner
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(250, 214, 70, 255));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const std::string name = "##banner" + std::to_string(slot);
    ImGui::Begin(name.c_str(), nullptr,
                 still | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());  // over the interface
    // A dark rule on the side that faces the game, then the text centred.
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float rule = std::max(1.0f, b.h * 0.05f);
    const float ruleY = slot == 0 ? b.y : b.bottom() - rule;
    list->AddRectFilled(ImVec2(b.x, ruleY), ImVec2(b.right(), ruleY + rule), IM_COL32(120, 90, 10, 255));
    // Set before measuring, since CalcTextSize uses the current scale. A strip 54 pixels high gets
    // text of about 24 pixels.
    ImGui::SetWindowFontScale(b.h * 0.45f / ImGui::GetFont()->FontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(30, 30, 30, 255));
    const std::string text = "ADVERT  banner slot " + std::to_string(slot);
    const ImVec2 extent = ImGui::CalcTextSize(text.c_str());
    ImGui::SetCursorPos(ImVec2((b.w - extent.x) / 2, (b.h - extent.y) / 2));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::End();
    ImGui::PopStyleVar(2);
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
  // Rounded up, so 4.2 shows as 5 and the count reaches 0 only when the countdown is really over,
  // together with the close button.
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
  // The label is scaled to half the button's height, replacing the larger scale used for the
  // title.
  ImGui::SetWindowFontScale(button.y * 0.5f / base);
  ImGui::SetCursorPos(ImVec2(close.x, close.y));
  ImGui::BeginDisabled(!closable());
  // The title and count are already laid out by now, so a closed advert is still seen in this
  // frame and gone from the next draw().
  if (ImGui::Button("Close##advert", button)) pressClose();
  ImGui::EndDisabled();
  ImGui::End();
  ImGui::PopStyleColor();
}

}  // namespace cr
