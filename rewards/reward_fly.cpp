/*
 * Plays a pooled flight of icons in two stages: the whole node drops onto the source, then a
 * routine sends its icons to posEnd one at a time. Enabling the node arms the timer that recycles
 * it; disabling it stops all motion.
 */
#include "rewards/reward_fly.h"

#include "engine/fields.h"
#include "engine/node.h"
#include "engine/pool.h"
#include "engine/registry.h"
#include "engine/tween.h"

ENGINE_REGISTER_BEHAVIOUR(HD_FlyCtrl, "HD_FlyCtrl");

HD_FlyCtrl* HD_FlyCtrl::Spawn(engine::Node* parent, engine::Vec3 pos1, engine::Vec3 pos2) {
  engine::Node* n = engine::Pools::Get(kPool).Spawn(kTemplate, parent);
  HD_FlyCtrl* fly = n ? n->GetBehaviour<HD_FlyCtrl>() : nullptr;
  if (fly) fly->Fly(pos1, pos2);
  return fly;
}

void HD_FlyCtrl::Reflect(engine::Fields& f) { f("DelayTime", DelayTime); }

// Rest positions are taken once, before a flight has moved the icons; Fly restores them from here
// on each replay.
void HD_FlyCtrl::Awake() {
  for (engine::Node* icon : node()->children()) vector3s.push_back(icon->localPosition());
}

void HD_FlyCtrl::OnEnable() {
  CancelInvoke();
  engine::Ref<HD_FlyCtrl> self(this);
  Invoke(
      [self] {
        if (self) self->Recycle();
      },
      DelayTime);
}

void HD_FlyCtrl::OnDisable() { StopAll(); }

void HD_FlyCtrl::Fly(engine::Vec3 pos1, engine::Vec3 pos2) {
  node()->SetPosition(pos1 + engine::Vec3::Up() * kDropHeight);
  for (int i = 0; i < node()->childCount(); ++i) {
    engine::Node* icon = node()->GetChild(i);
    icon->SetLocalScale({1, 1, 1});
    if (i < static_cast<int>(vector3s.size())) icon->SetLocalPosition(vector3s[i]);
  }
  posEnd = pos2;
  engine::Ref<HD_FlyCtrl> self(this);
  engine::tween::Move(node(), pos1, kDropTime).SetEase(engine::Ease::OutCubic).OnComplete([self] {
    if (self && self->isActiveAndEnabled()) self->StartRoutine(self->__Fly());
  });
}

engine::Routine HD_FlyCtrl::__Fly() {
  for (int i = 0; i < node()->childCount(); ++i) {
    engine::Ref<engine::Node> icon(node()->GetChild(i));
    engine::tween::Move(icon.get(), posEnd, kFlightTime).OnComplete([icon] {
      if (icon) icon->SetLocalScale({0, 0, 0});
    });
    co_await engine::WaitForSeconds{kIconInterval};
  }
}

void HD_FlyCtrl::StopAll() {
  StopAllRoutines();
  CancelInvoke();
  // Fly tweens the node and __Fly tweens the icons, so both need their own kill.
  engine::tween::KillAll(node());
  for (engine::Node* icon : node()->children()) engine::tween::KillAll(icon);
}

void HD_FlyCtrl::Recycle() {
  StopAll();
  engine::Pools::Get(kPool).Despawn(node());
}
