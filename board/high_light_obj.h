// board/high_light_obj.h: the hint's flashing outline on the visual part of a board object.
//
// OpenHighLight() lights the node's outline (red, flashing between red and yellow) and schedules
// a stop 10 s later; a further call schedules a further stop and cancels none. StopHighLight()
// puts it out at once.
#pragma once

#include "engine/behaviour.h"
#include "engine/math.h"

class HighLightObj : public engine::Behaviour {
 public:
  static constexpr float kLitTime = 10;

  // The highlight settings of the outline package, as this behaviour last set them.
  bool constantOn = false;
  engine::Color constantColor{1, 0, 0, 1};
  bool flashingOn = false;
  engine::Color flashMin{1, 0, 0, 1};
  engine::Color flashMax{1, 1, 0, 1};

  void OpenHighLight();
  void StopHighLight();
  bool lit() const { return constantOn || flashingOn; }

 private:
  void Apply();
};
