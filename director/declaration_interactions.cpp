// The operations of the interaction sequences and the combat moves, in the director's declaration.

#include "director/Gamplay.h"

namespace cr {

void Gamplay::describeInteractions(Declaration<Gamplay>& d) {
  d.op("CarOpenDoor", &Gamplay::CarOpenDoor);
  d.op("ZemradaOpenDoor", &Gamplay::ZemradaOpenDoor);
  d.op("carstopbtn", &Gamplay::carstopbtn);
  d.op("pubopendoorbtn", &Gamplay::pubopendoorbtn);
  d.op("HouseDoorbring", &Gamplay::HouseDoorbring);
  d.op("Seatbelted", &Gamplay::Seatbelted);
  d.op("sitting", &Gamplay::sitting);
  d.op("playbbbb", &Gamplay::playbbbb);
  d.op("waiterhub", &Gamplay::waiterhub);
  d.sequence("EnteringCar", &Gamplay::EnteringCar);
  d.sequence("Enterzemrada", &Gamplay::Enterzemrada);
  d.sequence("Exitaince", &Gamplay::Exitaince);
  // The player's trigger script starts this one on itself; called by name it runs on the director.
  d.sequence("PubEntering", &Gamplay::PubEntering);
  d.sequence("PubGangsta", &Gamplay::PubGangsta);
  d.sequence("waitering", &Gamplay::waitering);
  d.plays("CarDoor", {"Left DOOR Open", "Left DOOR Close"});
  d.plays("PubDoor", {"pubDooropen"});
  d.plays("HouseDoor", {"DoorOpenig"});
  d.plays("waiter", {"Dancing", "Waving"});
  // The hand-overs set the cars' drag and engine sound; the waiter scene drives the waiter's parts.
  for (const char* car : {"Car", "Zemrada", "quenzarcar"})
    d.needs(car, "RigidBody").needs(car, "VehicleController");
  d.needs("waiter", "AudioSource").needs("waiter", "PathFollower");

  d.op("Flipbtn", &Gamplay::Flipbtn);
  d.op("flipsecbrn", &Gamplay::flipsecbrn);
  d.op("Butterflykickbtn", &Gamplay::Butterflykickbtn);
  d.op("InvertedDoublekickbtn", &Gamplay::InvertedDoublekickbtn);
  d.plays("Gangster1", {"FrontFlip", "Flipsecond", "Butterflyflip", "InvertedDoublekick"});
}

}  // namespace cr
