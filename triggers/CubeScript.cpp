#include "triggers/CubeScript.h"

#include "director/Gamplay.h"

namespace cr {

void CubeScript::describe(Declaration<CubeScript>&) {}

void CubeScript::onTriggerEnter(GameObject& other) {
  if (other.tag() == "Player") Gamplay::instance->CarEnterButton->setActive(true);
}

void CubeScript::onTriggerExit(GameObject& other) {
  if (other.tag() == "Player") Gamplay::instance->CarEnterButton->setActive(false);
}

}  // namespace cr
