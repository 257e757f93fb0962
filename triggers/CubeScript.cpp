/*
 * Switches the director's enter-car button on when an object tagged "Player" enters and off when
 * one leaves; objects with other tags are ignored, and describe declares that tag.
 */
#include "triggers/CubeScript.h"

#include "director/Gamplay.h"

namespace cr {

namespace {
constexpr std::string_view kPlayerTag = "Player";  // the player's body
}  // namespace

void CubeScript::describe(Declaration<CubeScript>& d) { d.reactsTo(kPlayerTag); }

void CubeScript::onTriggerEnter(GameObject& other) {
  if (other.tag() == kPlayerTag) Gamplay::instance->CarEnterButton->setActive(true);
}

void CubeScript::onTriggerExit(GameObject& other) {
  if (other.tag() == kPlayerTag) Gamplay::instance->CarEnterButton->setActive(false);
}

}  // namespace cr
