#include "board/game_ctrl.h"

#include <algorithm>
#include <cmath>

#include "board/board_hooks.h"
#include "board/catalogue.h"
#include "board/high_light_obj.h"
#include "board/object_motion.h"
#include "board/pemi_data_manager.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/fields.h"
#include "engine/input.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "rewards/hd_data_manager.h"

ENGINE_REGISTER_BEHAVIOUR(GameCtrl, "GameCtrl");

using engine::Node;
using engine::Quat;
using engine::Vec3;

namespace {
constexpr float kPickDistance = 100;
constexpr float kTraySpin = 60;  // degrees per second about the world up axis
constexpr int kMaskEvery = 30;   // frames between mask refreshes
constexpr int kDayCheckEvery = 600;
// The safety net drops a lost piece back in this high over the platform.
constexpr float kPutBackHeight = 4.0f;

// The space the platform's own colliders (floor and walls, layer "Platform") take up, as one
// box: a piece found below it or beside it has left the board for good.
struct BoardBox {
  Vec3 min{}, max{};
  bool found = false;
};
BoardBox MeasurePlatform() {
  BoardBox box;
  Node* platform = engine::FindNode("Platform");
  if (!platform) return box;
  for (auto* c : platform->GetBehavioursInChildren<engine::BoxCollider>()) {
    Node* n = c->node();
    Vec3 s = n->lossyScale();
    Vec3 half = engine::Scale(c->size(), s) * 0.5f;
    const Quat turn = n->rotation();  // walks the parents: once per collider, not per corner
    Vec3 centre = n->position() + turn * engine::Scale(c->center(), s);
    for (int k = 0; k < 8; ++k) {
      Vec3 corner = centre + turn * Vec3{k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y,
                                         k & 4 ? half.z : -half.z};
      if (!box.found) box.min = box.max = corner;
      box.min = {std::min(box.min.x, corner.x), std::min(box.min.y, corner.y),
                 std::min(box.min.z, corner.z)};
      box.max = {std::max(box.max.x, corner.x), std::max(box.max.y, corner.y),
                 std::max(box.max.z, corner.z)};
      box.found = true;
    }
  }
  return box;
}
const char* kEffect = "Effect/hecheng";
// Flights rise towards the camera over everything between: the pile, the near wall and the tray,
// bowing in towards the middle so a piece from the side of the board stays on the screen.
constexpr float kFlightLift = 1.5f;
constexpr float kFlightInward = 0.5f;
constexpr float kMergeLift = 0.8f;  // the outer two hop over the pieces between them and the middle
constexpr float kMergePop = 0.35f;  // how much the three grow as they meet

int TargetLayer() {
  static const int layer = engine::Layers::NameToLayer("TargetObj");
  return layer;
}
bool Usable(const GameCtrl::NodeRef& r) { return r && !r->IsDestroying(); }
}  // namespace

bool Holds(const std::vector<engine::Ref<Node>>& list, const Node* obj) {
  return std::any_of(list.begin(), list.end(), [obj](const auto& r) { return r.get() == obj; });
}

GameCtrl::GameCtrl() : TargetList(catalogue::Names()) {}

void GameCtrl::Reflect(engine::Fields& f) {
  f("tuopan", tuopan);
  f("maskCube", maskCube);
  f("uiCamera", uiCamera);
}

void GameCtrl::Init() {
  gameData = &Pemi_DataManager::Instance()->data;
  LoadLv();
}

void GameCtrl::LoadLv() {
  SettleUndoFlights();
  AllPropNames.clear();
  for (auto* list : {&PingTaiProp, &ChooseProp})
    for (NodeRef& r : *list)
      if (r) {
        engine::tween::KillAll(r.get());
        engine::Destroy(r.get());
      }
  AllPropNames.assign(TargetList.begin(), TargetList.end());
  AllPropNames[0].clear();  // the placeholder is never drawn
  PingTaiProp.clear();
  ChooseProp.clear();
  arrived_.clear();
  idList.clear();
  ++board_;
  resultShown_ = false;

  const int level = gameData ? gameData->currentLV : 0;
  const int kinds = catalogue::KindsForLevel(level);
  for (int placed = 0; placed < kinds;) {
    int i = level == 0 ? 2 : engine::Random::Range(1, catalogue::kLastIndex);
    if (AllPropNames[i].empty()) continue;
    for (int k = 0; k < 3; ++k) {
      Vec3 pos{-2.0f + 2.0f * k, 0.4f, -1};
      Quat rot = Quat::Identity();
      if (level > 0) {
        float ex = float(engine::Random::Range(0, 360));
        float ey = float(engine::Random::Range(0, 360));
        float ez = float(engine::Random::Range(0, 360));
        rot = Quat::Euler(ex, ey, ez);
        float x = engine::Random::Range(-3.5f, 3.5f);
        float y = engine::Random::Range(1.0f, 10.0f);
        float z = engine::Random::Range(-1.5f, 6.0f);
        pos = {x, y, z};
      }
      Node* obj = LoadTaget(i, pos, rot);
      if (!obj) continue;
      if (!obj->GetBehaviour<engine::Rigidbody>()) obj->AddBehaviour<engine::Rigidbody>();
      obj->SetLayer(TargetLayer());
      obj->SetLocalScale(obj->localScale() * kBoardScale);
      if (level > 0) obj->AddBehaviour<FallReveal>();
      PingTaiProp.emplace_back(obj);
    }
    AllPropNames[i].clear();
    ++placed;
  }
}

// The standard view: straight over the platform, all of it across the screen; the scene lays
// out the tray, its strip and the garden for it.
constexpr Vec3 kStandardCamera{0, 10, 0};

Vec3 BoardCameraTarget(int level) {
  // Later levels scatter their pile over the whole platform and keep the standard view.
  if (level > 0) return kStandardCamera;
  // The first level's row of three at z = -1 (x from -2 to 2): lower and towards the row, so
  // the row spans about two thirds of the width a little above the middle of the screen,
  // between the HUD and the tray.
  return {0, 7.4f, -1.7f};
}

void GameCtrl::FrameBoard() {
  // Done from the frame rather than from LoadLv: the first board is laid out before the host
  // makes the camera handle. The camera is set at once, not glided, because the tray, its strip
  // and the garden move with it: they keep their place on screen and only the platform and the
  // pile come nearer. Each board starts with an empty tray, so nothing in it is left behind.
  // Without a camera rig (a scene with no host) nothing moves: the tray follows the camera
  // only when the camera is really placed.
  BoardHooks& hooks = BoardHooks::Get();
  const void* rig = hooks.cameraRig ? hooks.cameraRig() : nullptr;
  if (!rig || !hooks.placeCamera) return;
  // Again for a new rig too: a rig starts with the standard target.
  if (framedBoard_ == board_ && framedRig_ == rig) return;
  framedBoard_ = board_;
  framedRig_ = rig;
  const Vec3 target = BoardCameraTarget(gameData ? gameData->currentLV : 0);
  hooks.placeCamera(target);
  const Vec3 shift = target - kStandardCamera;
  if (cameraFollowers_.empty()) {
    // What keeps its place on screen: the tray's places, the strip and garden roots, and the
    // mask that must stay between the camera and the pile.
    if (tuopan) cameraFollowers_.push_back({NodeRef(tuopan.get()), tuopan->position()});
    if (maskCube)
      cameraFollowers_.push_back({NodeRef(maskCube->node()), maskCube->node()->position()});
    for (const char* root : {"TrayStrip", "Garden"})
      if (Node* n = engine::FindNode(root)) cameraFollowers_.push_back({NodeRef(n), n->position()});
  }
  for (auto& [followerNode, base] : cameraFollowers_)
    if (followerNode) followerNode->SetPosition(base + shift);
}

Node* GameCtrl::LoadTaget(int index, Vec3 pos, Quat qua) {
  std::string path = catalogue::TemplatePath(index);
  if (path.empty()) return nullptr;
  Node* obj = engine::Instantiate(engine::Resources::Load(path), pos, qua, node());
  if (obj) obj->SetName(TargetList[index]);
  return obj;
}

void GameCtrl::ObjCtrl(Node* obj, bool isStop) {
  if (!obj) return;
  if (auto* body = obj->GetBehaviour<engine::Rigidbody>()) {
    if (isStop) {
      body->SetVelocity({});
      body->SetAngularVelocity({});
    }
    body->SetIsKinematic(isStop);
  }
  for (engine::Collider* c : obj->GetBehaviours<engine::Collider>()) c->SetEnabled(!isStop);
}

Vec3 GameCtrl::TrayPlace(int i) const {
  if (tuopan)
    if (Node* place = tuopan->GetChild(i)) return place->position();
  return node()->position();
}

void GameCtrl::Update() {
  const int64_t frame = engine::Time::frameCount();
  if (frame % kMaskEvery == 0) RefreshMask();
  if (frame % kDayCheckEvery == 0 && HD_DataManager::HasInstance())
    HD_DataManager::Instance()->CheckNewDay();
  FrameBoard();
  SpinTray();
  PutBackLostPieces();
  if (!engine::Input::GetMouseButtonDown(0) || !isCanTouch) return;
  // A press that a HUD button took never reaches the objects behind it.
  if (engine::EventSystem::PressConsumedThisFrame()) return;
  Pick();
}

void GameCtrl::PutBackLostPieces() {
  // Cheap enough for every frame: a level has at most 45 pieces.
  const BoardBox board = MeasurePlatform();
  if (!board.found) return;
  const Vec3 middle = (board.min + board.max) * 0.5f;
  for (NodeRef& r : PingTaiProp) {
    Node* obj = r.get();
    if (!obj) continue;
    Vec3 p = obj->position();
    bool inside = p.y >= board.min.y && p.x >= board.min.x && p.x <= board.max.x &&
                  p.z >= board.min.z && p.z <= board.max.z;
    if (inside) continue;  // false for NaN too
    auto* body = obj->GetBehaviour<engine::Rigidbody>();
    if (!body || body->isKinematic()) continue;  // flying under a tween, not under physics
    engine::Log::Warning("GameCtrl: '" + obj->name() + "' left the board; put back");
    // Spots in turn rather than random ones, so a seeded replay stays the same replay.
    const int spot = piecesPutBack % 15;
    obj->SetPosition({middle.x - 2.0f + float(spot % 5), board.max.y + kPutBackHeight,
                      middle.z - 1.5f + 1.5f * float(spot / 5)});
    body->SetVelocity({});
    body->SetAngularVelocity({});
    body->WakeUp();
    ++piecesPutBack;
  }
}

void GameCtrl::RefreshMask() {
  if (!maskCube) return;
  Node* normal = engine::FindNode("Canvas/Normal");
  bool panelOpen = normal && normal->childCount() >= 2;
  auto& frameworkOpen = BoardHooks::Get().frameworkPanelOpen;
  if (!panelOpen && frameworkOpen) panelOpen = frameworkOpen();
  maskCube->SetEnabled(panelOpen);
}

void GameCtrl::SpinTray() {
  const Quat turn = Quat::AngleAxis(kTraySpin * engine::Time::deltaTime(), Vec3::Up());
  for (NodeRef& r : ChooseProp)
    if (Node* obj = r.get()) obj->SetRotation(turn * obj->rotation());
}

void GameCtrl::Pick() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  auto hit = engine::Physics::Raycast(cam->ScreenPointToRay(engine::Input::mousePosition()),
                                      kPickDistance);
  if (!hit || !hit->node || hit->node->layer() != TargetLayer()) return;
  Node* obj = hit->node;
  dragNode = obj;
  if (ChooseProp.size() >= kTrayPlaces) return;
  // Only objects lying on the platform can be taken (not a decoration on the same layer).
  if (!Holds(PingTaiProp, obj)) return;
  ObjCtrl(obj, true);
  BoardHooks::Get().playSound("touchButton.mp3");
  ChooseProp.emplace_back(obj);
  Remove(PingTaiProp, obj);
  isCanTouch = false;

  if (auto* reveal = obj->GetBehaviour<FallReveal>()) reveal->Finish();
  // The root turns upright at once; its visual part keeps the pose it had and eases into the
  // tray pose on the way, shrinking to the tray size as it goes.
  Node* visual = obj->GetChild(0);
  ArcFlight flight;
  flight.to = TrayPlace(int(ChooseProp.size()) - 1);
  flight.lift = kFlightLift;
  flight.apex = 0.6f;
  flight.inward = kFlightInward;
  flight.duration = kFlyTime;
  flight.visualFrom = obj->rotation() * (visual ? visual->localRotation() : Quat::Identity());
  flight.visualTo = TrayPose();
  flight.scaleTo = 1 / kTrayShrink;
  NodeRef ref = obj;
  engine::Ref<GameCtrl> self = this;
  FlyArc(obj, flight).OnComplete([self, ref] {
    if (!self || !Usable(ref) || !Holds(self->ChooseProp, ref.get())) return;
    self->arrived_.push_back(ref);
    self->JianShaoChooseProp(ref.get());
    ref->SetLocalScale(ref->localScale() / kTrayShrink);
    // The root took over the shrink the visual part made on the way.
    if (Node* v = ref->GetChild(0)) v->SetLocalScale({1, 1, 1});
    SetCastsShadow(ref.get(), false);
  });
  Invoke([this] { Delay(); }, kTouchLock);
  obj->SetRotation(Quat::Identity());
  if (visual) {
    visual->SetLocalRotation(flight.visualFrom);
    if (auto* light = visual->GetBehaviour<HighLightObj>()) light->StopHighLight();
  }
}

void GameCtrl::JianShaoChooseProp(Node* obj) {
  if (!obj) return;
  idList.clear();
  for (NodeRef& r : ChooseProp)
    if (r && r->name() == obj->name()) idList.push_back(r);
  if (idList.size() == 3) {
    std::vector<NodeRef> three = idList;
    for (NodeRef& r : three) {
      Remove(ChooseProp, r.get());
      Remove(arrived_, r.get());
    }
    // The outer two hop onto the middle one; all three swell as they meet and pop there.
    const Vec3 meet = three[1]->position();
    engine::Tween last;
    for (int k = 0; k < 3; ++k) {
      Node* piece = three[k].get();
      Node* visual = piece->GetChild(0);
      ArcFlight hop;
      hop.to = meet;
      hop.lift = k == 1 ? 0 : kMergeLift;
      hop.duration = kFlyTime;
      hop.visualFrom = hop.visualTo = visual ? visual->localRotation() : TrayPose();
      hop.pop = kMergePop;
      last = FlyArc(piece, hop);
    }
    engine::Ref<GameCtrl> self = this;
    int board = board_;
    last.OnComplete([self, three, board] {
      if (self) self->FinishMerge(three, board);
    });
  }
  if (ChooseProp.size() == kTrayPlaces) {
    engine::Log::Info("游戏失败----------------");
    if (auto& revive = BoardHooks::Get().showRevive)
      revive();
    else
      engine::Log::Info("board: the tray is full (no revive panel)");
  }
}

void GameCtrl::FinishMerge(std::vector<NodeRef> three, int board) {
  Node* middle = three[1].get();
  // The sound and the burst come together, when the three meet.
  BoardHooks::Get().playSound("heCheng.mp3");
  if (middle) engine::Pools::Get("CreateObj").Spawn(kEffect, middle->position(), Quat::Identity());
  for (int i = 2; i >= 0; --i)
    if (three[i]) engine::Destroy(three[i].get());
  engine::Log::Info("成功消除-----------");
  // A merge from a board that LoadLv has replaced only cleans up after itself.
  if (board != board_) return;
  if (PingTaiProp.empty() && ChooseProp.empty() && undoFlights_.empty()) {
    ShowWin();
    return;
  }
  CloseUpTray();
}

void GameCtrl::CloseUpTray() {
  for (size_t i = 0; i < ChooseProp.size(); ++i)
    if (Node* obj = ChooseProp[i].get()) engine::tween::Move(obj, TrayPlace(int(i)), kCloseUpTime);
}

void GameCtrl::ShowWin() {
  if (resultShown_) return;
  resultShown_ = true;
  engine::Log::Info("过关啦-------------");
  if (auto& win = BoardHooks::Get().showWin)
    win();
  else
    engine::Log::Info("board: the board is cleared (no result panel)");
}

void GameCtrl::Remove(std::vector<NodeRef>& list, const Node* obj) {
  std::erase_if(list, [obj](const NodeRef& r) { return r.get() == obj; });
}

void GameCtrl::DestroyWithEffect(Node* obj) {
  engine::Pools::Get("CreateObj").Spawn(kEffect, obj->position(), Quat::Identity());
  engine::tween::KillAll(obj);
  engine::Destroy(obj);
}
