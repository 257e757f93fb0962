#include "triggers/quenzarcarplayer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "director/Gamplay.h"
#include "platform/log.h"
#include "triggers/tag_rows.h"

namespace cr {

Ref<quenzarcarplayer> quenzarcarplayer::instance{"quenzarcarplayer.instance"};

namespace {

using Row = TagRow<quenzarcarplayer>;
template <void (Gamplay::*Op)()>
constexpr auto call = &callDirector<quenzarcarplayer, Op>;

const Row kEnterRows[] = {
    {.tag = "ThiefHousedoorlevel7",
     .volume = Volume::SwitchedOff,
     .door = {"Gamplay.ThiefHouseDoor", &onDirector<quenzarcarplayer, &Gamplay::ThiefHouseDoor>},
     .state = "GangsterHousedooropen"},
    // This volume stays on: every entry starts another level-7 ending.
    {.tag = "NathaliyanHouseLevel7", .call = call<&Gamplay::EndsceneLevel7>},
};

/// The body whose touch fails the chase.
constexpr std::string_view kPoliceTag = "policecar";

}  // namespace

void quenzarcarplayer::describe(Declaration<quenzarcarplayer>& d) {
  d.staticField("instance", &quenzarcarplayer::instance);
  d.field("maxdistance", &quenzarcarplayer::maxdistance);
  d.privateField("distance", &quenzarcarplayer::distance);
  d.privateField("target", &quenzarcarplayer::target);
  d.field("Measurement", &quenzarcarplayer::Measurement);
  d.field("measuretext", &quenzarcarplayer::measuretext);
  d.op("Checkdistancefrompolici", &quenzarcarplayer::Checkdistancefrompolici);
  d.op("ourcaroutofrange", &quenzarcarplayer::ourcaroutofrange);
  declareRows<quenzarcarplayer>(d, kEnterRows);
  d.reactsTo(kPoliceTag);
}

std::string quenzarcarplayer::distanceText(float units) {
  char digits[64];
  // Fixed notation keeps large and tiny values plain decimals; to_chars picks the fewest digits that
  // still read back as the same float.
#ifdef __cpp_lib_to_chars
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, units, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(digits, end) : std::string("0");
#else
  // A standard library without floating-point to_chars (the browser build's): the fewest decimals that
  // read back as the same float, as to_chars picks them.
  std::string text = "0";
  if (std::isfinite(units)) {
    for (int decimals = 0; decimals <= 60; ++decimals) {
      const int n = std::snprintf(digits, sizeof digits, "%.*f", decimals, static_cast<double>(units));
      if (n <= 0 || n >= static_cast<int>(sizeof digits)) break;
      if (std::strtof(digits, nullptr) == units) {
        text = digits;
        break;
      }
    }
  }
#endif
  return text + "s";
}

void quenzarcarplayer::start() { instance = this; }

void quenzarcarplayer::update() {
  const Gamplay* director = Gamplay::instance.get();
  if (director && director->checkdistance) Checkdistancefrompolici();
}

void quenzarcarplayer::Checkdistancefrompolici() {
  target = Gamplay::instance->policecar;
  const GameObject* police = target.get();
  if (!police) {
    log().error("ZeroDistance");
    return;
  }
  distance = cr::distance(transform().position(), police->transform().position());
  Measurement->text = distanceText(distance);
  if (distance > maxdistance) {
    Gamplay::instance->checkdistance = false;
    measuretext->setActive(false);
    ourcaroutofrange();
  } else {
    measuretext->setActive(true);
  }
}

void quenzarcarplayer::ourcaroutofrange() { Gamplay::instance->Endlevel10(); }

void quenzarcarplayer::onTriggerEnter(GameObject& other) {
  runRows<quenzarcarplayer>(kEnterRows, *this, other);
}

// Not gated by checkdistance: touching the police car fails the level whenever it happens.
void quenzarcarplayer::onCollisionEnter(GameObject& other) {
  if (other.tag() != kPoliceTag) return;
  Gamplay::instance->checkdistance = false;
  measuretext->setActive(false);
  Gamplay::instance->levelfail10();
}

}  // namespace cr
