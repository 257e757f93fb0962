// Generated avatar portraits.

#include "app/window/portrait.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cr {
namespace {

// Builds a cartoon face from a digit and paints it straight into an ImGui draw list, with no image
// file. A picture name yields a number through portraitNumber, portraitLook turns that number into
// a fixed set of colours and style choices, and drawPortrait paints them. Nothing is stored or
// random, so the same number gives the same face each time. Painting runs from back to front, and
// many shapes rely on a later one covering part of them, so the order of the draw calls is part of
// the picture.
constexpr float kPi = std::numbers::pi_v<float>;

// Only the fraction of h counts, so callers may pass hues beyond 1: 3.35 and 0.35 give the same
// colour.
ImU32 hsv(float h, float s, float v, float a = 1) {
  float r, g, b;
  ImGui::ColorConvertHSVtoRGB(h - std::floor(h), s, v, r, g, b);
  return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a));
}

// Scales the colour channels and keeps alpha. A k above 1 brightens instead, as the light behind
// the head does with 1.35, and the conversion back clamps channels that pass 1.
ImU32 darker(ImU32 c, float k) {
  ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
  return ImGui::ColorConvertFloat4ToU32(ImVec4(v.x * k, v.y * k, v.z * k, v.w));
}

// Angles run clockwise on screen because y points down: 0 to pi is the lower half, pi to 2 pi the
// upper. A partial range is closed by a straight chord.
void oval(ImDrawList& list, ImVec2 c, float rx, float ry, ImU32 colour, float from = 0, float to = 2 * kPi) {
  constexpr int kSteps = 28;
  // A full turn leaves out the last step, which would repeat the first point; an arc needs it to
  // reach its end angle.
  const bool whole = to - from >= 2 * kPi - 1e-3f;
  for (int i = 0; i <= kSteps - (whole ? 1 : 0); ++i) {
    const float a = from + (to - from) * static_cast<float>(i) / kSteps;
    list.PathLineTo(ImVec2(c.x + rx * std::cos(a), c.y + ry * std::sin(a)));
  }
  list.PathFillConvex(colour);
}

// The palette sizes 5, 6 and 4 are repeated as plain moduli in portraitLook. Change both together,
// or an index can run past the end or miss an entry.
constexpr ImU32 kSkins[] = {IM_COL32(247, 214, 186, 255), IM_COL32(224, 176, 136, 255),
                            IM_COL32(190, 134, 92, 255), IM_COL32(141, 92, 60, 255),
                            IM_COL32(98, 64, 44, 255)};
constexpr ImU32 kHairs[] = {IM_COL32(36, 26, 20, 255),   IM_COL32(92, 58, 30, 255),
                            IM_COL32(196, 150, 80, 255), IM_COL32(150, 60, 30, 255),
                            IM_COL32(20, 20, 24, 255),   IM_COL32(160, 160, 168, 255)};
constexpr ImU32 kEyes[] = {IM_COL32(70, 44, 26, 255), IM_COL32(50, 100, 160, 255), IM_COL32(60, 120, 70, 255),
                           IM_COL32(30, 30, 30, 255)};

}  // namespace

// Only the first digit counts, so a name containing "12" gives 1. The result is 0 to 9, or -1
// without a digit, which leads to the blank look.
int portraitNumber(const std::string& pictureName) {
  for (char c : pictureName)
    if (c >= '0' && c <= '9') return c - '0';
  return -1;
}

PortraitLook portraitLook(int number) {
  PortraitLook l;
  if (number < 0) {
    l.blank = true;
    l.background = IM_COL32(58, 66, 84, 255);
    l.skin = IM_COL32(120, 130, 150, 255);
    l.clothes = IM_COL32(100, 110, 130, 255);
    return l;
  }
  const unsigned n = static_cast<unsigned>(number);
  // The multiplier 2 shares no factor with 5, so five consecutive numbers get five different
  // skins: 0 to 4 pick entries 1, 3, 0, 2, 4. Hair colour and hair style work the same way.
  l.skin = kSkins[(n * 2 + 1) % 5];
  l.hair = kHairs[(n * 5 + 1) % 6];
  // The n / 4 term shifts the cycle after every four numbers, so 0 picks entry 0 but 4 picks entry
  // 1.
  l.eyes = kEyes[(n + n / 4) % 4];
  l.hairStyle = static_cast<int>((n * 3) % 5);
  l.outfit = static_cast<int>(n % 3);
  l.beard = n % 4 == 1;
  l.glasses = n % 5 == 3;
  // Clothes and backdrop hues step by an irrational-looking fraction: no two of 0..9 share them.
  const float hue = 0.02f + 0.37f * static_cast<float>(n);
  l.clothes = hsv(hue, 0.62f, 0.78f);
  l.trim = hsv(hue + 0.5f, 0.45f, 0.92f);
  l.background = hsv(hue + 0.55f, 0.35f, 0.42f);
  return l;
}

void drawPortrait(ImDrawList& list, ImVec2 min, ImVec2 max, const PortraitLook& l, float rounding) {
  const float w = max.x - min.x, h = max.y - min.y;
  // Written as a negated test so that NaN sizes are rejected along with tiny and inverted
  // rectangles.
  if (!(w >= 2 && h >= 2)) return;
  const float u = std::min(w, h);  // the face scales with the shorter side and stays centred
  const float cx = min.x + w / 2;
  list.AddRectFilled(min, max, l.background, rounding);
  // The shoulder circle reaches below the picture and is cut off here. Both ways out below must
  // pop this clip rectangle.
  list.PushClipRect(min, max, true);
  // A soft light behind the head.
  list.AddCircleFilled(ImVec2(cx, min.y + h * 0.42f), u * 0.42f, darker(l.background, 1.35f), 40);

  const ImVec2 head(cx, min.y + h * 0.43f);
  const float rx = u * 0.175f, ry = u * 0.215f;
  if (l.blank) {
    // In a square picture this circle's top is at 0.64 of the height and the chin at 0.645, so
    // they meet without a neck.
    list.AddCircleFilled(ImVec2(cx, min.y + h * 1.08f), u * 0.44f, l.clothes, 40);
    oval(list, head, rx, ry, l.skin);
    list.PopClipRect();
    return;
  }
  // Long hair falls behind the head and shoulders.
  if (l.hairStyle == 1)
    list.AddRectFilled(ImVec2(head.x - rx * 1.2f, head.y - ry * 0.6f),
                       ImVec2(head.x + rx * 1.2f, head.y + ry * 1.5f), l.hair, rx * 0.6f);
  // Shoulders and clothes.
  const ImVec2 chest(cx, min.y + h * 1.1f);
  // The neck goes in before the clothes, whose circle hides its lower end.
  list.AddRectFilled(ImVec2(cx - rx * 0.42f, head.y + ry * 0.6f),
                     ImVec2(cx + rx * 0.42f, head.y + ry * 1.45f), darker(l.skin, 0.88f));
  list.AddCircleFilled(chest, u * 0.44f, l.clothes, 48);
  const float neckY = head.y + ry * 1.25f;
  switch (l.outfit) {
    case 0:  // a jacket open over a light shirt
      list.AddTriangleFilled(ImVec2(cx - rx * 0.5f, neckY), ImVec2(cx + rx * 0.5f, neckY),
                             ImVec2(cx, neckY + u * 0.2f), IM_COL32(240, 240, 235, 255));
      list.AddTriangleFilled(ImVec2(cx - rx * 0.5f, neckY), ImVec2(cx - rx * 1.1f, neckY + u * 0.05f),
                             ImVec2(cx - rx * 0.05f, neckY + u * 0.22f), darker(l.clothes, 0.7f));
      list.AddTriangleFilled(ImVec2(cx + rx * 0.5f, neckY), ImVec2(cx + rx * 1.1f, neckY + u * 0.05f),
                             ImVec2(cx + rx * 0.05f, neckY + u * 0.22f), darker(l.clothes, 0.7f));
      break;
    case 1:  // a hoodie: the hood round the neck and its strings
      // The head, drawn later, covers the top of this ring.
      list.AddCircle(ImVec2(cx, neckY + u * 0.02f), rx * 0.95f, darker(l.clothes, 0.75f), 24, u * 0.05f);
      list.AddLine(ImVec2(cx - rx * 0.3f, neckY + u * 0.06f), ImVec2(cx - rx * 0.3f, neckY + u * 0.2f),
                   l.trim, std::max(1.0f, u * 0.015f));
      list.AddLine(ImVec2(cx + rx * 0.3f, neckY + u * 0.06f), ImVec2(cx + rx * 0.3f, neckY + u * 0.2f),
                   l.trim, std::max(1.0f, u * 0.015f));
      break;
    default:  // a round-neck shirt with a trim
      list.PathArcTo(ImVec2(cx, neckY - u * 0.01f), rx * 0.62f, 0.15f * kPi, 0.85f * kPi, 16);
      list.PathStroke(l.trim, 0, std::max(1.0f, u * 0.03f));
      break;
  }
  // Ears, then the face under the hair line.
  list.AddCircleFilled(ImVec2(head.x - rx * 0.98f, head.y + ry * 0.1f), rx * 0.2f, darker(l.skin, 0.92f), 12);
  list.AddCircleFilled(ImVec2(head.x + rx * 0.98f, head.y + ry * 0.1f), rx * 0.2f, darker(l.skin, 0.92f), 12);
  if (l.hairStyle == 3) {
    oval(list, head, rx, ry, l.skin);
    // A cap: crown and brim in the trim colour.
    oval(list, ImVec2(head.x, head.y - ry * 0.42f), rx * 1.06f, ry * 0.62f, darker(l.trim, 0.8f), kPi,
         2 * kPi);
    list.AddRectFilled(ImVec2(head.x - rx * 1.08f, head.y - ry * 0.46f),
                       ImVec2(head.x + rx * 1.5f, head.y - ry * 0.3f), darker(l.trim, 0.65f), ry * 0.08f);
  } else {
    // The hair reaches 1.08 ry above the head's centre and the face oval drawn after it only 0.74
    // ry, which leaves a band of hair on top. Styles 2 and 4 add their shapes in between so the
    // face trims them too.
    oval(list, ImVec2(head.x, head.y - ry * 0.3f), rx * 1.07f, ry * 0.78f, l.hair);
    if (l.hairStyle == 2)
      for (int i = 0; i < 7; ++i) {
        // Seven curls spread from 1.05 pi to 1.95 pi, over the top of the head from left to right.
        const float a = kPi * (1.05f + 0.9f * static_cast<float>(i) / 6);
        list.AddCircleFilled(
            ImVec2(head.x + rx * 1.02f * std::cos(a), head.y - ry * 0.32f + ry * 0.78f * std::sin(a)),
            rx * 0.3f, l.hair, 12);
      }
    if (l.hairStyle == 4)
      oval(list, ImVec2(head.x + rx * 0.25f, head.y - ry * 0.95f), rx * 0.75f, ry * 0.28f, l.hair);
    oval(list, ImVec2(head.x, head.y + ry * 0.12f), rx * 0.95f, ry * 0.86f, l.skin);
  }
  // A beard along the jaw.
  if (l.beard) oval(list, ImVec2(head.x, head.y + ry * 0.45f), rx * 0.92f, ry * 0.55f, l.hair, 0, kPi);
  // Eyes, brows, nose, mouth.
  const float eyeY = head.y + ry * 0.02f, eyeDx = rx * 0.4f;
  for (float side : {-1.0f, 1.0f}) {
    const ImVec2 eye(head.x + side * eyeDx, eyeY);
    oval(list, eye, rx * 0.2f, ry * 0.11f, IM_COL32(250, 250, 250, 255));
    list.AddCircleFilled(eye, ry * 0.09f, l.eyes, 12);
    list.AddCircleFilled(eye, ry * 0.045f, IM_COL32(15, 15, 15, 255), 8);
    list.AddLine(ImVec2(eye.x - rx * 0.22f, eye.y - ry * 0.2f),
                 ImVec2(eye.x + rx * 0.22f, eye.y - ry * 0.24f), darker(l.hair, 0.85f),
                 std::max(1.0f, ry * 0.07f));
  }
  if (l.glasses)
    for (float side : {-1.0f, 1.0f}) {
      list.AddCircle(ImVec2(head.x + side * eyeDx, eyeY), rx * 0.3f, IM_COL32(25, 25, 30, 255), 16,
                     std::max(1.0f, ry * 0.05f));
      list.AddLine(ImVec2(head.x - eyeDx + rx * 0.3f, eyeY), ImVec2(head.x + eyeDx - rx * 0.3f, eyeY),
                   IM_COL32(25, 25, 30, 255), std::max(1.0f, ry * 0.05f));
    }
  list.AddLine(ImVec2(head.x, eyeY + ry * 0.1f), ImVec2(head.x - rx * 0.08f, eyeY + ry * 0.35f),
               darker(l.skin, 0.75f), std::max(1.0f, ry * 0.05f));
  // The lower part of a circle reads as a smile. It comes after the beard, which would otherwise
  // hide it.
  list.PathArcTo(ImVec2(head.x, eyeY + ry * 0.38f), rx * 0.32f, 0.2f * kPi, 0.8f * kPi, 12);
  list.PathStroke(IM_COL32(150, 60, 60, 255), 0, std::max(1.0f, ry * 0.07f));
  list.PopClipRect();
}

}  // namespace cr
