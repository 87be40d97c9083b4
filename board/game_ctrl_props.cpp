// The props of the board: undo (CheXiao), hint (Tip) and remove (Skill). Each use counts its two
// tasks in the reward ledger; none of them touches the touch lock.
#include <set>

#include "board/game_ctrl.h"
#include "board/high_light_obj.h"
#include "board/object_motion.h"
#include "engine/random.h"
#include "rewards/hd_data_manager.h"

using engine::Node;
using engine::Quat;
using engine::Vec3;

void GameCtrl::CheXiao() {
  HD_DataManager* ledger = HD_DataManager::Instance();
  ledger->UpdateTask(2);
  ledger->UpdateTask(6);
  if (ChooseProp.empty()) return;
  NodeRef ref = ChooseProp.back();
  ChooseProp.pop_back();
  Node* obj = ref.get();
  if (!obj) return;
  // An object undone before it reached its place was never shrunk, and must not arrive.
  const bool shrunk = Holds(arrived_, obj);
  Remove(arrived_, obj);
  if (!shrunk) engine::tween::KillAll(obj);

  float ex = float(engine::Random::Range(0, 360));
  float ey = float(engine::Random::Range(0, 360));
  float ez = float(engine::Random::Range(0, 360));
  const Quat rot = Quat::Euler(ex, ey, ez);
  float x = engine::Random::Range(-3.5f, 3.5f);
  float y = engine::Random::Range(1.0f, 5.0f);
  float z = engine::Random::Range(-1.5f, 6.0f);

  // Back over the tray and the wall; on the way the visual part turns into the pose the object
  // lands in and grows back to board size, so nothing jumps when the root takes both over.
  Node* visual = obj->GetChild(0);
  ArcFlight back;
  back.to = {x, y, z};
  back.apex = 0.4f;
  back.lift = 1.5f;
  back.inward = 0.5f;
  back.duration = kFlyTime;
  back.visualFrom = visual ? visual->localRotation() : Quat::Identity();
  back.visualTo = obj->rotation().Conjugate() * rot;
  back.scaleFrom = visual ? visual->localScale().x : 1;
  back.scaleTo = shrunk ? kTrayShrink : 1;
  engine::Ref<GameCtrl> self = this;
  engine::Tween flight = FlyArc(obj, back);
  flight.OnComplete([self, ref, rot, shrunk] {
    if (!self) return;
    std::erase_if(self->undoFlights_, [&](const UndoFlight& f) { return f.obj == ref; });
    if (!ref || ref->IsDestroying()) return;
    self->ObjCtrl(ref.get(), false);
    self->PingTaiProp.push_back(ref);
    if (shrunk) ref->SetLocalScale(ref->localScale() * kTrayShrink);
    ref->SetRotation(rot);
    if (Node* v = ref->GetChild(0)) {
      v->SetLocalRotation(Quat::Identity());
      v->SetLocalScale({1, 1, 1});
    }
    SetCastsShadow(ref.get(), true);
  });
  undoFlights_.push_back({ref, flight});
}

void GameCtrl::SettleUndoFlights() {
  // Finishing a flight puts its object back on the platform, where the caller finds it.
  auto flights = undoFlights_;
  for (UndoFlight& f : flights) f.tween.Kill(true);
  undoFlights_.clear();
}

void GameCtrl::Tip() {
  HD_DataManager* ledger = HD_DataManager::Instance();
  ledger->UpdateTask(0);
  ledger->UpdateTask(4);
  Node* target = nullptr;
  if (ChooseProp.empty()) {
    for (NodeRef& r : PingTaiProp)
      if ((target = r.get())) break;
  } else {
    std::string wanted = ChooseProp[0] ? ChooseProp[0]->name() : std::string();
    bool paired = false;
    for (size_t i = 0; i < ChooseProp.size() && !paired; ++i)
      for (size_t j = i + 1; j < ChooseProp.size() && !paired; ++j)
        if (ChooseProp[i] && ChooseProp[j] && ChooseProp[i]->name() == ChooseProp[j]->name()) {
          wanted = ChooseProp[i]->name();
          paired = true;
        }
    for (NodeRef& r : PingTaiProp)
      if (r && r->name() == wanted) {
        target = r.get();
        break;
      }
  }
  if (!target) return;
  Node* visual = target->GetChild(0);
  if (!visual) return;
  auto* light = visual->GetBehaviour<HighLightObj>();
  if (!light) light = visual->AddBehaviour<HighLightObj>();
  light->OpenHighLight();
}

void GameCtrl::Skill() {
  HD_DataManager* ledger = HD_DataManager::Instance();
  ledger->UpdateTask(3);
  ledger->UpdateTask(7);
  SettleUndoFlights();
  std::set<std::string> trayKinds;
  for (NodeRef& r : ChooseProp)
    if (r) trayKinds.insert(r->name());
  std::vector<NodeRef> kept;
  for (NodeRef& r : PingTaiProp) {
    if (!r) continue;
    if (trayKinds.count(r->name()))
      DestroyWithEffect(r.get());
    else
      kept.push_back(r);
  }
  PingTaiProp = std::move(kept);
  for (NodeRef& r : ChooseProp)
    if (r) DestroyWithEffect(r.get());
  ChooseProp.clear();
  arrived_.clear();
  if (PingTaiProp.empty()) ShowWin();
}
