// board/game_ctrl.h: the board controller: lays out a level, takes taps, flies objects into the
// tray of seven places, merges triples and decides win and loss. The props live in
// game_ctrl_props.cpp.
//
// Rules:
// - One per game scene (BehaviourSingleton); its node is the parent of every board object.
// - An object's kind is its node name. Each object is in exactly one of PingTaiProp (platform),
//   ChooseProp (tray, at most 7, in arrival order), a running merge or an undo flight.
// - Every move completion checks that its object still exists and is still where it was sent
//   from; a merge works on the three objects captured when it starts.
// - The result panel opens at most once per board; LoadLv starts a new board.
#pragma once

#include <string>
#include <vector>

#include "board/game_data.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/tween.h"
#include "shell/singleton.h"

class GameCtrl : public BehaviourSingleton<GameCtrl> {
 public:
  using NodeRef = engine::Ref<engine::Node>;

  static constexpr int kTrayPlaces = 7;
  static constexpr float kFlyTime = 0.2f;  // platform to tray, merge, undo
  static constexpr float kCloseUpTime = 0.1f;
  static constexpr float kTouchLock = 0.22f;
  static constexpr float kBoardScale = 1.7f;
  static constexpr float kTrayShrink = 1.3f;

  std::vector<std::string> AllPropNames;  // draw pool by catalogue index; "" once drawn
  std::vector<NodeRef> PingTaiProp;
  std::vector<NodeRef> ChooseProp;
  NodeRef dragNode;
  NodeRef tuopan;                          // tray; children 0..6 are the places
  engine::Ref<engine::Collider> maskCube;  // blocks taps while a panel is open
  GameData* gameData = nullptr;
  engine::Ref<engine::Camera> uiCamera;
  bool isCanTouch = true;
  std::vector<NodeRef> idList;  // tray objects of the kind that arrived last
  const std::vector<std::string>& TargetList;
  int piecesPutBack = 0;  // pieces the safety net found off the board and put back (this run)

  GameCtrl();

  void Init() override;
  void UnInit() override {}
  void Update() override;
  void Reflect(engine::Fields& f) override;

  void LoadLv();
  // The object of catalogue entry `index` at `pos`/`qua` under this node; null when the index or
  // its template is missing.
  engine::Node* LoadTaget(int index, engine::Vec3 pos, engine::Quat qua);
  // Stopped: no velocity, kinematic, collider off. Else dynamic with its collider on.
  void ObjCtrl(engine::Node* obj, bool isStop);
  void Delay() { isCanTouch = true; }
  void JianShaoChooseProp(engine::Node* obj);

  // Props.
  void CheXiao();
  void Tip();
  void Skill();

  // Where tray place `i` is in the world; the controller's own position when there is no tray.
  engine::Vec3 TrayPlace(int i) const;
  bool resultShown() const { return resultShown_; }
  int board() const { return board_; }  // bumped by each LoadLv

 private:
  void Pick();
  void RefreshMask();
  // Places the board camera for the current board once per board (BoardCameraTarget).
  void FrameBoard();
  void SpinTray();
  void PutBackLostPieces();
  void FinishMerge(std::vector<NodeRef> three, int board);
  void CloseUpTray();
  void ShowWin();
  void Remove(std::vector<NodeRef>& list, const engine::Node* obj);
  void DestroyWithEffect(engine::Node* obj);
  void SettleUndoFlights();

  struct UndoFlight {
    NodeRef obj;
    engine::Tween tween;
  };
  std::vector<UndoFlight> undoFlights_;
  std::vector<NodeRef> arrived_;  // tray objects that reached their place (and were shrunk)
  bool resultShown_ = false;
  int board_ = 0;
  int framedBoard_ = 0;  // the board the camera was last placed for, and by which rig
  const void* framedRig_ = nullptr;
  struct CameraFollower {
    NodeRef node;
    engine::Vec3 base;  // its place under the standard camera
  };
  std::vector<CameraFollower> cameraFollowers_;
};

// Where the board camera is pulled to for `level`: over the middle of the pile's spawn area.
// Later levels scatter their pile over the whole platform and keep the standard view; the first
// level's row of three sits near the platform's front edge, so the view slides towards it and the
// row stands in the middle of the screen instead of on the edge above the tray.
engine::Vec3 BoardCameraTarget(int level);

// True when `list` holds `obj`.
bool Holds(const std::vector<engine::Ref<engine::Node>>& list, const engine::Node* obj);
