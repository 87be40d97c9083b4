// shell/to_andorid.h: asks the app's native part to remove the start-up splash when created.
#pragma once

#include "engine/behaviour.h"

class ToAndorid : public engine::Behaviour {
 public:
  void Awake() override;
};
