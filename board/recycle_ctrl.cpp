/*
 * Arms one delayed despawn on each enable and drops it on disable.
 */
#include "board/recycle_ctrl.h"

#include "engine/fields.h"
#include "engine/pool.h"
#include "engine/registry.h"

ENGINE_REGISTER_BEHAVIOUR(RecycleCtrl, "RecycleCtrl");

void RecycleCtrl::Recycle() { engine::Pools::Get("CreateObj").Despawn(node()); }

void RecycleCtrl::OnEnable() {
  // Delayed calls survive deactivation, so clearing first leaves one pending.
  CancelInvoke();
  Invoke([this] { Recycle(); }, DelayTime);
}

void RecycleCtrl::OnDisable() { CancelInvoke(); }

void RecycleCtrl::Reflect(engine::Fields& f) { f("DelayTime", DelayTime); }
