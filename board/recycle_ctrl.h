// board/recycle_ctrl.h: a pooled effect that returns itself to the pool "CreateObj"
// `DelayTime` seconds after each time it is handed out.
#pragma once

#include "engine/behaviour.h"

class RecycleCtrl : public engine::Behaviour {
 public:
  float DelayTime = 2;

  void Recycle();
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(engine::Fields& f) override;
};
