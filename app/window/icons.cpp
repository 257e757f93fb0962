// Icons from shapes. Every drawing works on a square of half-side `s` around the centre, with points
// given in units of s (-1..1, y down), so one drawing serves every size.

#include "app/window/icons.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace cr::icons {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Goes through unsigned char because std::tolower is undefined for negative values other than EOF,
// which a plain char above 127 can be.
std::string lowered(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

/// A pen on the icon's square.
struct Pen {
  // Held by reference, so a Pen must not outlive the draw list; draw() builds one per call,
  // filling the fields in this order.
  ImDrawList& list;
  ImVec2 c;
  float s;  // half the side
  float t;  // stroke width
  ImU32 ink, back;

  // Maps icon units to pixels: with c = (100, 50) and s = 20, p(0.5, -1) is (110, 30).
  ImVec2 p(float x, float y) const { return ImVec2(c.x + x * s, c.y + y * s); }
  void line(float x0, float y0, float x1, float y1, float width = 1) const {
    list.AddLine(p(x0, y0), p(x1, y1), ink, t * width);
  }
  // A colour of 0 stands for the ink, so fully transparent black cannot be asked for here or in
  // oval().
  void dot(float x, float y, float r, ImU32 colour = 0) const {
    list.AddCircleFilled(p(x, y), r * s, colour ? colour : ink, 20);
  }
  void ring(float x, float y, float r, float width = 1) const {
    list.AddCircle(p(x, y), r * s, ink, 32, t * width);
  }
  void tri(float x0, float y0, float x1, float y1, float x2, float y2) const {
    list.AddTriangleFilled(p(x0, y0), p(x1, y1), p(x2, y2), ink);
  }
  void box(float x0, float y0, float x1, float y1, float round = 0) const {
    list.AddRectFilled(p(x0, y0), p(x1, y1), ink, round * s);
  }
  void frame(float x0, float y0, float x1, float y1, float round = 0) const {
    list.AddRect(p(x0, y0), p(x1, y1), ink, round * s, 0, t);
  }
  /// A filled ellipse round (x, y), radii rx and ry turned by `turn` radians.
  void oval(float x, float y, float rx, float ry, float turn = 0, ImU32 colour = 0) const {
    // Each point is taken on the upright ellipse and then rotated about its centre. With y down,
    // rising angles run clockwise on screen, the winding ImGui's anti-aliased convex fill expects.
    const float ct = std::cos(turn), st = std::sin(turn);
    for (int i = 0; i < 20; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 20;
      const float ex = rx * std::cos(a), ey = ry * std::sin(a);
      list.PathLineTo(p(x + ex * ct - ey * st, y + ex * st + ey * ct));
    }
    list.PathFillConvex(colour ? colour : ink);
  }
  /// An arc round (x, y) of radius r from angle a0 to a1 (radians, 0 = right, clockwise on screen).
  void arc(float x, float y, float r, float a0, float a1, float width = 1) const {
    // The radius is scaled by s here, while the stroke stays a multiple of t. PathStroke gets no
    // closed flag, so the arc's ends stay open, and it empties the path for the next shape.
    list.PathArcTo(p(x, y), r * s, a0, a1, 24);
    list.PathStroke(ink, 0, t * width);
  }
  /// An arrowhead at (x, y) pointing along angle a.
  void head(float x, float y, float a, float size) const {
    // The tip lies `size` ahead of (x, y), and the rear corners 0.6 back and 0.8 to either side.
    // As 0.6 and 0.8 make a unit length, all three corners are `size` away from (x, y).
    const float dx = std::cos(a), dy = std::sin(a);
    tri(x + dx * size, y + dy * size, x - dx * size * 0.6f - dy * size * 0.8f,
        y - dy * size * 0.6f + dx * size * 0.8f, x - dx * size * 0.6f + dy * size * 0.8f,
        y - dy * size * 0.6f - dx * size * 0.8f);
  }
  /// A stick figure: head at (x, y - 0.55), hips at (x, y + 0.15); limbs given as end points.
  void figure(float x, float y, float lx, float ly, float rx, float ry, float alx, float aly, float arx,
              float ary) const {
    // Only the head, the trunk and the joints follow (x, y). The limb end points are absolute
    // positions on the icon's square, so moving a figure means changing them too.
    dot(x, y - 0.62f, 0.17f);
    line(x, y - 0.42f, x, y + 0.12f, 1.2f);
    line(x, y + 0.12f, lx, ly, 1.1f);
    line(x, y + 0.12f, rx, ry, 1.1f);
    line(x, y - 0.3f, alx, aly);
    line(x, y - 0.3f, arx, ary);
  }
};

// Each tooth is a quad along the direction (ca, sa), widened sideways by w. Teeth start at radius
// 0.5, inside the body disc of 0.66, so no gap shows at their roots. The hole comes last, since it
// is cut by painting the background colour over the body.
void gear(const Pen& g) {
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / kTeeth;
    const float ca = std::cos(a), sa = std::sin(a), w = 0.17f;
    const float r0 = 0.5f, r1 = 0.92f;
    g.list.AddQuadFilled(g.p(ca * r0 - sa * w, sa * r0 + ca * w), g.p(ca * r1 - sa * w, sa * r1 + ca * w),
                         g.p(ca * r1 + sa * w, sa * r1 - ca * w), g.p(ca * r0 + sa * w, sa * r0 - ca * w),
                         g.ink);
  }
  g.dot(0, 0, 0.66f);
  g.dot(0, 0, 0.28f, g.back);
}

void speaker(const Pen& g) {
  g.box(-0.85f, -0.28f, -0.45f, 0.28f);
  g.list.AddQuadFilled(g.p(-0.5f, -0.28f), g.p(0.02f, -0.72f), g.p(0.02f, 0.72f), g.p(-0.5f, 0.28f), g.ink);
  // Both waves span 45 degrees either side of angle 0, so they open to the right, away from the
  // cone.
  g.arc(0.05f, 0, 0.38f, -kPi / 4, kPi / 4);
  g.arc(0.05f, 0, 0.72f, -kPi / 4, kPi / 4);
}

// `scale` shrinks the note about the origin and dx then shifts it, unscaled. With dx = 0.55 and
// scale = 0.35 the left head's centre lands at x = 0.55 - 0.1925 = 0.3575. Stem width and the
// beam's 0.05 overhang do not shrink.
void note(const Pen& g, float dx, float scale) {
  auto q = [&](float v) { return v * scale; };
  g.oval(dx + q(-0.55f), q(0.55f), q(0.26f), q(0.2f), -0.4f);
  g.oval(dx + q(0.45f), q(0.38f), q(0.26f), q(0.2f), -0.4f);
  g.line(dx + q(-0.32f), q(0.5f), dx + q(-0.32f), q(-0.62f));
  g.line(dx + q(0.68f), q(0.33f), dx + q(0.68f), q(-0.8f));
  g.list.AddQuadFilled(g.p(dx + q(-0.32f) - 0.05f, q(-0.62f)), g.p(dx + q(0.68f) + 0.05f, q(-0.8f)),
                       g.p(dx + q(0.68f) + 0.05f, q(-0.55f)), g.p(dx + q(-0.32f) - 0.05f, q(-0.37f)), g.ink);
}

void car(const Pen& g, float x, float y, float k) {
  // A small car in profile: body, cabin, two wheels.
  g.box(x - 0.8f * k, y - 0.1f * k, x + 0.8f * k, y + 0.3f * k, 0.12f * k);
  g.list.AddQuadFilled(g.p(x - 0.5f * k, y - 0.1f * k), g.p(x - 0.3f * k, y - 0.45f * k),
                       g.p(x + 0.3f * k, y - 0.45f * k), g.p(x + 0.55f * k, y - 0.1f * k), g.ink);
  // The larger background discs cut wheel arches out of the body, so they must come before the
  // smaller ink discs, which would otherwise be painted over.
  g.dot(x - 0.45f * k, y + 0.33f * k, 0.17f * k, g.back);
  g.dot(x + 0.45f * k, y + 0.33f * k, 0.17f * k, g.back);
  g.dot(x - 0.45f * k, y + 0.33f * k, 0.11f * k);
  g.dot(x + 0.45f * k, y + 0.33f * k, 0.11f * k);
}

void pedal(const Pen& g, float halfW, float halfH) {
  // A pedal seen from the driver's seat: narrower at the top, with grip ribs, on its hinge.
  g.list.AddQuadFilled(g.p(-halfW * 0.78f, -halfH), g.p(halfW * 0.78f, -halfH), g.p(halfW, halfH * 0.8f),
                       g.p(-halfW, halfH * 0.8f), g.ink);
  const int ribs = 3;
  for (int i = 0; i < ribs; ++i) {
    const float f = (static_cast<float>(i) + 0.7f) / static_cast<float>(ribs);
    // f is the rib's place down the pad, 0.23, 0.57 and 0.9 for the three ribs. The pad runs from
    // -halfH to 0.8 halfH, hence the 1.8, and its half width grows from 0.78 to 1 of halfW. Each
    // rib covers 0.65 of the width at its f, so the ribs follow the taper.
    const float y = -halfH + f * halfH * 1.8f, half = halfW * (0.78f + 0.22f * f) * 0.65f;
    g.list.AddLine(g.p(-half, y - 0.05f), g.p(half, y - 0.05f), g.back, g.t * 0.8f);
  }
  g.box(-halfW * 0.35f, halfH * 0.8f, halfW * 0.35f, halfH * 0.8f + 0.14f);
}

void kick(const Pen& g, bool twice) {
  // Standing leg down, the other kicked out level; arms out for balance.
  g.figure(-0.25f, 0.05f, -0.4f, 0.9f, 0.7f, 0.0f, -0.7f, -0.05f, 0.15f, -0.6f);
  g.arc(0.3f, 0.05f, 0.5f, -kPi * 0.35f, kPi * 0.05f, 0.7f);
  // The second kick is the same figure with one more arc further out; flip() marks its second form
  // the same way.
  if (twice) g.arc(0.3f, 0.05f, 0.66f, -kPi * 0.3f, kPi * 0.02f, 0.7f);
}

void flip(const Pen& g, bool twice) {
  // A curled figure inside a turning arrow.
  g.dot(0.05f, -0.25f, 0.15f);
  g.line(0.05f, -0.1f, -0.1f, 0.25f, 1.2f);
  g.line(-0.1f, 0.25f, 0.2f, 0.3f);
  g.arc(0, 0, 0.78f, kPi * 0.75f, kPi * 2.15f, 0.8f);
  // The head sits where the arc ends. Adding a quarter turn to that end angle gives the clockwise
  // tangent, so it points the way the arc was travelling. A change to the arc's radius or end
  // angle must be repeated here.
  g.head(0.78f * std::cos(kPi * 2.15f), 0.78f * std::sin(kPi * 2.15f), kPi * 2.15f + kPi / 2, 0.22f);
  if (twice) g.arc(0, 0, 0.97f, kPi * 1.1f, kPi * 1.9f, 0.6f);
}

}  // namespace

// The first matching test wins, so the order of the tests is part of the rules: the hold kind,
// then mostly object names, then plain labels. Names and labels are compared in lower case, but
// `hold` is compared exactly as given.
Icon iconFor(const std::string& objectName, const std::string& label, const std::string& hold) {
  const std::string n = lowered(objectName), l = lowered(label);
  // Hold controls by what they hold.
  if (hold == "gas" || (hold.empty() && l == "gas")) return Icon::Gas;
  // The label counts only when there is no hold kind, so a control with another kind is not taken
  // for a pedal because of its text.
  if (hold == "brake" || (hold.empty() && l == "brake")) return Icon::Brake;
  if (hold == "left") return Icon::Left;
  if (hold == "right") return Icon::Right;
  if (hold == "wheel") return Icon::Wheel;
  if (hold == "joystick") return Icon::Joystick;
  // The moves and the car's buttons by their object's name.
  if (has(n, "kick")) return has(n, "double") || has(l, "2") ? Icon::Kick2 : Icon::Kick;
  if (has(n, "flip")) return has(n, "sec") || has(l, "2") ? Icon::Flip2 : Icon::Flip;
  if (has(n, "seatbelt")) return Icon::SeatBelt;
  if (has(n, "carexit")) return Icon::ExitCar;
  // Must stay above the plain "door" test, which "zemradadoor" would also match.
  if (has(n, "carenter") || has(n, "zemradadoor") || l == "get in") return Icon::EnterCar;
  if (has(n, "door")) return Icon::Door;
  if (has(n, "dancingoff") || l == "stop dance") return Icon::StopDance;
  if (has(n, "dancig") || l == "dance") return Icon::Dance;
  if (has(n, "pause")) return Icon::Pause;
  if (has(n, "skip")) return Icon::Skip;
  if (has(n, "doublespped") || l == "x3") return Icon::Speed;
  if (has(n, "steering") || has(l, "steering")) return Icon::Wheel;
  if (has(n, "tilt")) return Icon::Tilt;
  if (has(n, "touchbuttons") || l == "buttons") return Icon::Buttons;
  if (has(n, "moregames")) return Icon::MoreGames;
  if (has(n, "privacy")) return Icon::Privacy;
  if (has(n, "characterselect") || has(n, "createprofile")) return Icon::Profile;
  if (has(n, "music")) return Icon::Music;
  // Since music and sound are tested before "setting", a name holding both words, such as
  // "SoundSetting", gets the Sound icon.
  if (has(n, "sound")) return Icon::Sound;
  if (has(n, "coin")) return Icon::Coins;
  if (has(n, "setting") || l == "settings") return Icon::Settings;
  // Panel buttons by their label.
  if (l == "resume" || l == "play" || l == "story mode") return Icon::Play;
  // From here the whole label must match: "next" gives Next, but "next level" falls through to
  // None unless its object name matched earlier.
  if (l == "restart") return Icon::Restart;
  if (l == "home") return Icon::Home;
  if (l == "next") return Icon::Next;
  if (l == "back") return Icon::Back;
  if (l == "exit") return Icon::Quit;
  if (l == "yes" || l == "got it") return Icon::Yes;
  if (l == "no") return Icon::No;
  return Icon::None;
}

// Returns string literals, so callers need not copy or free them. The switch has no default, which
// lets a compiler warn when a new Icon lacks a name; the return after it serves values outside the
// enum.
const char* nameOf(Icon icon) {
  switch (icon) {
    case Icon::None:
      return "none";
    case Icon::Pause:
      return "pause";
    case Icon::Play:
      return "play";
    case Icon::Settings:
      return "settings";
    case Icon::Music:
      return "music";
    case Icon::Sound:
      return "sound";
    case Icon::Home:
      return "home";
    case Icon::Restart:
      return "restart";
    case Icon::Skip:
      return "skip";
    case Icon::Speed:
      return "speed";
    case Icon::Gas:
      return "gas";
    case Icon::Brake:
      return "brake";
    case Icon::Left:
      return "left";
    case Icon::Right:
      return "right";
    case Icon::Joystick:
      return "joystick";
    case Icon::Wheel:
      return "wheel";
    case Icon::SeatBelt:
      return "seat belt";
    case Icon::ExitCar:
      return "exit car";
    case Icon::EnterCar:
      return "enter car";
    case Icon::Kick:
      return "kick";
    case Icon::Kick2:
      return "kick 2";
    case Icon::Flip:
      return "flip";
    case Icon::Flip2:
      return "flip 2";
    case Icon::Door:
      return "door";
    case Icon::Dance:
      return "dance";
    case Icon::StopDance:
      return "stop dance";
    case Icon::Coins:
      return "coins";
    case Icon::Next:
      return "next";
    case Icon::Back:
      return "back";
    case Icon::Quit:
      return "quit";
    case Icon::Yes:
      return "yes";
    case Icon::No:
      return "no";
    case Icon::Profile:
      return "profile";
    case Icon::Tilt:
      return "tilt";
    case Icon::Buttons:
      return "buttons";
    case Icon::MoreGames:
      return "more games";
    case Icon::Privacy:
      return "privacy";
  }
  return "none";
}

void draw(ImDrawList& list, Icon icon, ImVec2 centre, float side, uint32_t ink, uint32_t back) {
  // Written as !(side >= 2) so that a NaN side is refused too; side < 2 would be false for NaN and
  // let it through.
  if (icon == Icon::None || !(side >= 2) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
  // The stroke is 9% of the side but at least 1.5 pixels, so small icons stay legible: a side of
  // 32 gives 2.88, while a side of 10 would give 0.9 and gets 1.5.
  const Pen g{list, centre, side / 2, std::max(1.5f, side * 0.09f), ink, back};
  switch (icon) {
    case Icon::None:
      break;
    case Icon::Pause:
      g.box(-0.55f, -0.7f, -0.15f, 0.7f, 0.1f);
      g.box(0.15f, -0.7f, 0.55f, 0.7f, 0.1f);
      break;
    case Icon::Play:
      g.tri(-0.5f, -0.75f, 0.75f, 0, -0.5f, 0.75f);
      break;
    case Icon::Settings:
      gear(g);
      break;
    case Icon::Music:
      note(g, 0, 1);
      break;
    case Icon::Sound:
      speaker(g);
      break;
    case Icon::Home:
      g.tri(-0.95f, -0.02f, 0, -0.85f, 0.95f, -0.02f);
      g.box(-0.62f, -0.1f, 0.62f, 0.8f);
      // The doorway is background paint, so it has to follow the walls.
      g.list.AddRectFilled(g.p(-0.18f, 0.25f), g.p(0.18f, 0.8f), back, 0.05f * g.s);
      break;
    case Icon::Restart:
      // Covers 306 degrees, leaving a gap of 54 centred on the top.
      g.arc(0, 0, 0.62f, -kPi * 0.35f, kPi * 1.35f, 1.1f);
      g.head(0.62f * std::cos(-kPi * 0.35f), 0.62f * std::sin(-kPi * 0.35f), -kPi * 0.35f - kPi / 2 + kPi,
             0.32f);
      break;
    case Icon::Skip:
      g.tri(-0.85f, -0.65f, 0.05f, 0, -0.85f, 0.65f);
      g.tri(-0.15f, -0.65f, 0.7f, 0, -0.15f, 0.65f);
      g.box(0.68f, -0.65f, 0.88f, 0.65f);
      break;
    case Icon::Speed:
      g.tri(-0.9f, -0.6f, -0.05f, 0, -0.9f, 0.6f);
      g.tri(-0.05f, -0.6f, 0.8f, 0, -0.05f, 0.6f);
      break;
    case Icon::Gas:
      // Gas and brake share one drawing and differ in proportions only: this one is tall and
      // narrow, the brake wide and low.
      pedal(g, 0.5f, 0.85f);
      break;
    case Icon::Brake:
      pedal(g, 0.7f, 0.48f);
      break;
    case Icon::Left:
      g.tri(-0.75f, 0, 0.45f, -0.8f, 0.45f, 0.8f);
      break;
    case Icon::Right:
      g.tri(0.75f, 0, -0.45f, -0.8f, -0.45f, 0.8f);
      break;
    case Icon::Joystick:
      g.oval(0, 0.62f, 0.8f, 0.25f);
      g.line(0, 0.55f, 0, -0.3f, 1.4f);
      g.dot(0, -0.5f, 0.32f);
      break;
    case Icon::Wheel:
      g.ring(0, 0, 0.8f, 1.5f);
      g.dot(0, 0, 0.2f);
      g.line(-0.75f, -0.05f, 0.75f, -0.05f, 1.2f);
      g.line(0, 0, 0, 0.78f, 1.2f);
      break;
    case Icon::SeatBelt:
      g.dot(0, -0.62f, 0.24f);
      g.list.AddRectFilled(g.p(-0.55f, -0.3f), g.p(0.55f, 0.9f), ink, 0.3f * g.s,
                           ImDrawFlags_RoundCornersTop);
      // The strap and buckle are background colour on the torso and vanish if drawn before it.
      g.list.AddLine(g.p(-0.45f, -0.25f), g.p(0.42f, 0.75f), back, g.t * 1.4f);
      g.list.AddRectFilled(g.p(0.12f, 0.3f), g.p(0.42f, 0.55f), back);
      break;
    case Icon::ExitCar:  // an arrow rising out of the car's roof
      car(g, -0.1f, 0.4f, 0.9f);
      g.line(0.05f, -0.1f, 0.6f, -0.65f, 1.1f);
      // With y down, -45 degrees points up and to the right, in line with the shaft from (0.05,
      // -0.1) to (0.6, -0.65). EnterCar uses +45 degrees to point down.
      g.head(0.62f, -0.67f, -kPi / 4, 0.26f);
      break;
    case Icon::EnterCar:  // an arrow coming down into the car's roof
      car(g, 0.1f, 0.4f, 0.9f);
      g.line(-0.7f, -0.85f, -0.15f, -0.3f, 1.1f);
      g.head(-0.1f, -0.25f, kPi / 4, 0.26f);
      break;
    case Icon::Kick:
      kick(g, false);
      break;
    case Icon::Kick2:
      kick(g, true);
      break;
    case Icon::Flip:
      flip(g, false);
      break;
    case Icon::Flip2:
      flip(g, true);
      break;
    case Icon::Door:
      g.frame(-0.55f, -0.9f, 0.55f, 0.9f, 0.05f);
      // The leaf's right edge sits lower than its left, by 0.12 at the top and 0.1 at the bottom,
      // so it looks swung out of the upright frame.
      g.list.AddQuadFilled(g.p(-0.45f, -0.8f), g.p(0.3f, -0.68f), g.p(0.3f, 0.95f), g.p(-0.45f, 0.85f), ink);
      g.dot(0.15f, 0.1f, 0.09f, back);
      break;
    case Icon::Dance:
      g.figure(0, 0.1f, -0.45f, 0.9f, 0.35f, 0.75f, -0.75f, -0.85f, 0.7f, -0.4f);
      note(g, 0.55f, 0.35f);
      break;
    case Icon::StopDance:
      g.figure(-0.05f, 0.1f, -0.45f, 0.9f, 0.35f, 0.75f, -0.75f, -0.85f, 0.7f, -0.4f);
      g.ring(0, 0, 0.9f, 1.1f);
      // The ends lie 0.64 * 1.414 = 0.905 from the centre, so the slash meets the ring of radius
      // 0.9.
      g.line(-0.64f, 0.64f, 0.64f, -0.64f, 1.1f);
      break;
    case Icon::Coins: {
      // Fixed colours: this icon ignores the caller's ink and background.
      const ImU32 gold = IM_COL32(255, 204, 56, 255), rim = IM_COL32(176, 120, 20, 255);
      for (float dy : {0.45f, 0.2f}) {
        g.oval(0, dy, 0.75f, 0.28f, 0, rim);
      }
      list.AddCircleFilled(g.p(0, -0.2f), 0.66f * g.s, rim, 32);
      // Smaller than the disc beneath by 0.1, which leaves that much of it showing as the coin's
      // edge.
      list.AddCircleFilled(g.p(0, -0.2f), 0.56f * g.s, gold, 32);
      list.AddCircle(g.p(0, -0.2f), 0.36f * g.s, rim, 24, std::max(1.0f, g.t * 0.6f));
      break;
    }
    case Icon::Next:
      g.line(-0.7f, 0, 0.35f, 0, 1.3f);
      // The head's rear edge is at 0.45 - 0.6 * 0.45 = 0.18, so it overlaps the shaft ending at
      // 0.35 and no gap opens. Its tip reaches 0.9.
      g.head(0.45f, 0, 0, 0.45f);
      break;
    case Icon::Back:
      g.line(0.7f, 0, -0.35f, 0, 1.3f);
      g.head(-0.45f, 0, kPi, 0.45f);
      break;
    case Icon::Quit:
      // Leaves a 72 degree gap centred on the top, where the upright stroke passes through.
      g.arc(0, 0.08f, 0.68f, -kPi * 0.3f, kPi * 1.3f, 1.2f);
      g.line(0, -0.85f, 0, -0.05f, 1.3f);
      break;
    case Icon::Yes:
      g.line(-0.7f, 0.05f, -0.2f, 0.55f, 1.5f);
      g.line(-0.2f, 0.55f, 0.75f, -0.55f, 1.5f);
      break;
    case Icon::No:
      g.line(-0.6f, -0.6f, 0.6f, 0.6f, 1.5f);
      g.line(-0.6f, 0.6f, 0.6f, -0.6f, 1.5f);
      break;
    case Icon::Profile:
      g.dot(0, -0.38f, 0.36f);
      g.list.AddRectFilled(g.p(-0.72f, 0.12f), g.p(0.72f, 0.9f), ink, 0.5f * g.s,
                           ImDrawFlags_RoundCornersTop);
      break;
    case Icon::Tilt: {
      // A phone turned a little, with the turn's arrows.
      const float a = -0.35f, ca = std::cos(a), sa = std::sin(a);
      // Rotates a point about the icon's centre by about 20 degrees, anticlockwise on screen. Body
      // and screen both go through it, so they stay aligned.
      auto r = [&](float x, float y) { return g.p(x * ca - y * sa, x * sa + y * ca); };
      list.AddQuadFilled(r(-0.32f, -0.62f), r(0.32f, -0.62f), r(0.32f, 0.62f), r(-0.32f, 0.62f), ink);
      list.AddQuadFilled(r(-0.24f, -0.5f), r(0.24f, -0.5f), r(0.24f, 0.45f), r(-0.24f, 0.45f), back);
      g.arc(0, 0, 0.92f, -kPi * 0.85f, -kPi * 0.6f, 0.8f);
      // The first arc turned by half a circle: -0.85 and -0.6 plus 1 give 0.15 and 0.4. Change the
      // two as a pair.
      g.arc(0, 0, 0.92f, kPi * 0.15f, kPi * 0.4f, 0.8f);
      break;
    }
    case Icon::Buttons:
      g.tri(-0.95f, 0, -0.15f, -0.6f, -0.15f, 0.6f);
      g.tri(0.95f, 0, 0.15f, -0.6f, 0.15f, 0.6f);
      break;
    case Icon::MoreGames:
      // Centres at 0.45 with half sides of 0.33 leave a gap of 0.24 between tiles and keep the
      // outer edges at 0.78.
      for (float x : {-0.45f, 0.45f})
        for (float y : {-0.45f, 0.45f}) g.box(x - 0.33f, y - 0.33f, x + 0.33f, y + 0.33f, 0.1f);
      break;
    case Icon::Privacy:
      // The outline runs clockwise from the top, each curve starting at the point before it, and
      // the fill closes the last side. PathFillConvex must run before the tick, which is
      // background paint on the shield.
      list.PathLineTo(g.p(0, -0.9f));
      list.PathLineTo(g.p(0.75f, -0.6f));
      list.PathBezierCubicCurveTo(g.p(0.75f, 0.2f), g.p(0.4f, 0.7f), g.p(0, 0.92f), 12);
      list.PathBezierCubicCurveTo(g.p(-0.4f, 0.7f), g.p(-0.75f, 0.2f), g.p(-0.75f, -0.6f), 12);
      list.PathFillConvex(ink);
      g.list.AddLine(g.p(-0.3f, 0), g.p(-0.05f, 0.28f), back, g.t * 1.2f);
      g.list.AddLine(g.p(-0.05f, 0.28f), g.p(0.35f, -0.25f), back, g.t * 1.2f);
      break;
  }
}

}  // namespace cr::icons
