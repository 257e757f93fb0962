// Real input through the window's event queue (windowed runs only): key down, key up, hold, click,
// drag, look. Without a window each line fails.

#include "app/lib/playtest_session.h"

namespace cr::playtest {

namespace {

bool haveKeys(Session& s, const Command& c) {
  if (s.input.key) return true;
  s.failAction(c, "no window to send it to (run without --headless)");
  return false;
}
bool havePointer(Session& s, const Command& c) {
  if (s.input.pointer) return true;
  s.failAction(c, "no window to send it to (run without --headless)");
  return false;
}

void keyDown(Session& s, const Command& c) {
  std::string why;
  if (haveKeys(s, c) && !s.input.key(c.name, true, why)) s.failAction(c, why);
}
void keyUp(Session& s, const Command& c) {
  std::string why;
  if (haveKeys(s, c) && !s.input.key(c.name, false, why)) s.failAction(c, why);
}

/// Pressed, SECONDS of frames as advance runs them, released (seen in the next frame).
void hold(Session& s, const Command& c) {
  if (!haveKeys(s, c)) return;
  long long n = 0;
  if (!s.framesOf(c, c.numbers[0], n)) return;
  std::string why;
  if (!s.input.key(c.name, true, why)) return s.failAction(c, why);
  s.frames(n);
  s.input.key(c.name, false, why);
}

/// Pressed in one frame and released in the next, so the interface sees a whole click; the window
/// carries it out at the start of the frame after, which runs too, so the click has had its effect.
void click(Session& s, const Command& c) {
  if (!havePointer(s, c)) return;
  const auto x = static_cast<float>(c.numbers[0]), y = static_cast<float>(c.numbers[1]);
  s.input.pointer(x, y, true);
  s.frames(1);
  s.input.pointer(x, y, false);
  s.frames(2);
}

/// Pressed at the start, moved evenly over the frames of SECONDS, released at the end.
void drag(Session& s, const Command& c) {
  if (!havePointer(s, c)) return;
  long long steps = 0;
  if (!s.framesOf(c, c.numbers[4], steps)) return;
  const double x1 = c.numbers[0], y1 = c.numbers[1], x2 = c.numbers[2], y2 = c.numbers[3];
  auto at = [&](double f, bool down) {
    s.input.pointer(static_cast<float>(x1 + (x2 - x1) * f), static_cast<float>(y1 + (y2 - y1) * f), down);
  };
  at(0, true);
  s.frames(1);
  for (long long i = 1; i <= steps; ++i) {
    at(static_cast<double>(i) / static_cast<double>(steps), true);
    s.frames(1);
  }
  at(1, false);
  s.frames(1);
}

/// The right button pressed, the mouse moved by (DX, DY) and the button let go, in one frame that runs.
void look(Session& s, const Command& c) {
  if (!s.input.look) return s.failAction(c, "no window to send it to (run without --headless)");
  s.input.look(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1]));
  s.frames(1);
}

constexpr VerbRow kRows[] = {
    {Verb::KeyDown, "key down", {key("NAME")}, keyDown},
    {Verb::KeyUp, "key up", {key("NAME")}, keyUp},
    {Verb::Hold, "hold", {key("NAME"), atLeastZero("SECONDS")}, hold},
    {Verb::Click, "click", {number("X"), number("Y")}, click},
    {Verb::Drag,
     "drag",
     {number("X1"), number("Y1"), number("X2"), number("Y2"), atLeastZero("SECONDS")},
     drag},
    {Verb::Look, "look", {number("DX"), number("DY")}, look},
};

}  // namespace

std::span<const VerbRow> inputVerbs() { return kRows; }

}  // namespace cr::playtest
