#pragma once
// quenzarcarplayer: the script on the chase car the player drives in levels 7 and 10. In level 7 its
// volumes open the thief's house door and start the level ending. In level 10, while the director's
// `checkdistance` is on, it measures the distance to the police car every frame and shows it; the level
// is won once the police car falls farther behind than `maxdistance`, and lost when it touches this car.

#include <string>

#include "platform/declare.h"
#include "platform/ui.h"

namespace cr {

class quenzarcarplayer final : public Component {
  CR_COMPONENT(quenzarcarplayer)

 public:
  /// The chase-car script that started most recently; absent once its scene is gone.
  static Ref<quenzarcarplayer> instance;

  float maxdistance = 0;  // world units: the escape distance, set by the scene

 private:
  float distance = 0;      // world units, measured last
  Ref<GameObject> target;  // the police car, re-read from the director on every check

 public:
  Ref<UIText> Measurement;      // shows the distance
  Ref<GameObject> measuretext;  // the on-screen element holding Measurement, on while in range

  void start() override;
  void update() override;
  void onTriggerEnter(GameObject& other) override;
  void onCollisionEnter(GameObject& other) override;

  /// Measures the distance to the police car, shows it, and ends the chase as won once it is beyond
  /// `maxdistance`.
  void Checkdistancefrompolici();
  /// The police car is out of range: the winning ending of level 10.
  void ourcaroutofrange();

  /// The distance as the text shows it: the shortest plain decimal form of the value, then "s".
  static std::string distanceText(float units);

  static void describe(Declaration<quenzarcarplayer>& d);
};

}  // namespace cr
