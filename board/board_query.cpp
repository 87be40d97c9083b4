// The driver's "board" query: what a bot or a test needs to play the board as a player would.
#include <cmath>

#include "board/board_hooks.h"
#include "board/game_ctrl.h"
#include "engine/camera.h"
#include "engine/driver.h"
#include "engine/physics.h"
#include "rewards/hd_data_manager.h"

namespace {

engine::Json BoardQuery(const engine::Json&) {
  GameCtrl* ctrl = GameCtrl::Existing();
  if (!ctrl) throw engine::DriverError("no board");
  engine::Camera* cam = engine::Camera::main();
  engine::Json platform = engine::Json::array();
  for (const GameCtrl::NodeRef& r : ctrl->PingTaiProp) {
    engine::Node* obj = r.get();
    if (!obj) continue;
    engine::Vec3 pos = obj->position();
    engine::Json entry = {{"name", obj->name()}, {"id", obj->slot()}};
    bool top = false;
    if (cam) {
      engine::Vec3 s = cam->WorldToScreenPoint(pos);
      entry["screen"] = engine::Json::array({s.x, s.y});
      // Reachable when the first thing a tap there meets is the object itself.
      if (s.z > 0) {
        auto hit = engine::Physics::Raycast(cam->ScreenPointToRay({s.x, s.y}), 100);
        top = hit && hit->node == obj;
      }
    }
    entry["pos"] = engine::Json::array({pos.x, pos.y, pos.z});
    entry["top"] = top;
    platform.push_back(std::move(entry));
  }
  engine::Json tray = engine::Json::array(), trayIds = engine::Json::array();
  for (const GameCtrl::NodeRef& r : ctrl->ChooseProp)
    if (r) {
      tray.push_back(r->name());
      trayIds.push_back(r->slot());
    }
  engine::Json out = engine::Json::object();
  out["level"] = ctrl->gameData ? ctrl->gameData->currentLV : 0;
  out["platform"] = std::move(platform);
  out["tray"] = std::move(tray);
  out["trayIds"] = std::move(trayIds);  // node ids, to tell one object of a kind from another
  out["board"] = ctrl->board();         // bumped by each new layout
  out["touch"] = ctrl->isCanTouch;
  auto& panels = BoardHooks::Get().openPanels;
  out["panels"] = panels ? engine::Json(panels()) : engine::Json::array();
  return out;
}

// Transforms rounded to 1e-4, so that the digest of two runs that agree to that precision agrees.
engine::Json Rounded(std::initializer_list<float> values) {
  engine::Json out = engine::Json::array();
  for (float v : values) out.push_back(std::llround(double(v) * 1e4));
  return out;
}

// What the `hash` command digests of the board: the level, every platform object's name and
// transform, the tray in order, and the reward ledger.
void BoardState(engine::Json& state) {
  GameCtrl* ctrl = GameCtrl::Existing();
  if (!ctrl) return;
  state["level"] = ctrl->gameData ? ctrl->gameData->currentLV : 0;
  engine::Json platform = engine::Json::array();
  for (const GameCtrl::NodeRef& r : ctrl->PingTaiProp) {
    engine::Node* obj = r.get();
    if (!obj) continue;
    engine::Vec3 p = obj->position(), s = obj->localScale();
    engine::Quat q = obj->rotation();
    platform.push_back({{"name", obj->name()},
                        {"pos", Rounded({p.x, p.y, p.z})},
                        {"rot", Rounded({q.x, q.y, q.z, q.w})},
                        {"scale", Rounded({s.x, s.y, s.z})}});
  }
  state["platform"] = std::move(platform);
  engine::Json tray = engine::Json::array();
  for (const GameCtrl::NodeRef& r : ctrl->ChooseProp)
    if (r) tray.push_back(r->name());
  state["tray"] = std::move(tray);
  if (HD_DataManager::HasInstance()) state["ledger"] = HD_DataManager::Instance()->data.ToJson();
}

// The driver keeps its commands in a function-local table, so registering here is safe.
[[maybe_unused]] const bool kRegistered =
    (engine::Driver::Register("board", BoardQuery), engine::Driver::AddStatePart(BoardState), true);

}  // namespace
