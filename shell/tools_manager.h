// shell/tools_manager.h: the shell's tool facade and its four handles: timed calls, effects,
// the main camera and render-texture screenshots.
//
// Rules:
// - Main thread only. `Init()` (run by the host after MainManager::Init) makes fresh handles, so
//   a reloaded game scene drops the delays, effects and camera of the old one.
// - Delays count scaled game time down in the host's per-frame registry. A callback may schedule
//   or cancel delays (one, or all): cancelled and fired entries are only flagged during the pass
//   and taken out after it, so no pending call is skipped or fired twice.
// - The camera is pulled 5 % of the way to its target every physics step (FixedUpdata); animated
//   moves run on top of that pull.
// - Effects come from "Effect/<name>"; a missing template logs and answers null.
// - Screenshots render the main camera into the host's render texture and write PNG bytes to the
//   writable folder ("/House<n>.jpg", "/Win.jpg": the names the game has always used).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/texture.h"
#include "engine/tween.h"

class MainHost;
namespace engine {
class RawImage;
}

// One pending timed call; the pointer DelayCall answers is the handle for cancelling it.
struct strDelay {
  float delayTime = 0;
  std::function<void()> callback;
  bool done = false;  // fired or cancelled; removed after the running pass
};
using DelayPtr = std::shared_ptr<strDelay>;

class DelayHandle {
 public:
  DelayHandle();  // joins MainManager's update registry
  DelayPtr DelayCall(float time, std::function<void()> callback);
  void RemoveAllDelay(const DelayPtr& data);
  void RemoveAtAll();
  // The per-frame pass (registered with MainManager's update registry).
  void Update();
  size_t pending() const;

 private:
  void Compact();
  std::vector<DelayPtr> m_list;
  bool passing_ = false;
};

class EffectHandle {
 public:
  engine::Ref<MainHost> Com;
  engine::Node* ShowEffect(const std::string& name, engine::Vec3 pos, engine::Vec3 rota,
                           float lifeSeconds, engine::Node* parent);
  engine::Node* ShowTextEffect(const std::string& name, engine::Vec3 pos, engine::Vec3 rota,
                               float lifeSeconds, engine::Node* parent,
                               const std::string& parameter);
  void HideEffect(engine::Node* obj);
  void RemoveAtAll();
  size_t count() const { return m_listObj.size(); }

 private:
  std::vector<engine::Ref<engine::Node>> m_listObj;
};

class CameraHandle {
 public:
  static constexpr float kPull = 0.05f;
  CameraHandle();

  engine::Ref<engine::Camera> m_camMain;
  bool m_isMoveing = false;
  engine::Ref<MainHost> Com;
  engine::Vec3 m_v3TargetPos{0, 10, 0};

  void FixedUpdate();
  void AnimSetToPos2(engine::Vec3 pos) { m_v3TargetPos = pos; }
  void SetCameraPos(engine::Vec3 pos);
  void AnimSetToPos(engine::Vec3 pos, float time, std::function<void()> callback);
  void AnimSetToPos(engine::Vec3 pos, float time, engine::Vec3 rota,
                    std::function<void()> callback);
  void TweenMove(engine::Vec3 pos, engine::Vec3 rota, float time, std::function<void()> callback);
  void SetMandatoryCamera(engine::Vec3 pos);
  void SetMandatoryCameraRota(engine::Vec3 rota);
  void SetFieldOfView(float view, float time);
  void SetCameraBgColor(engine::Color col);
  // Level colours from the host's table; only 1 <= guan <= its size.
  void SetCameraBgColor(int guan);
  void SetDefault();
  void RemoveAtAll() {}

 private:
  void StopMove();
  engine::Tween tweener;
  engine::Tween turner_;
};

class PictureHandle {
 public:
  engine::Ref<MainHost> Com;
  // The host's screenshot render textures, drawn from the main camera; null when they cannot be.
  engine::TexturePtr SavePictrue(int index);
  engine::TexturePtr SaveWinPictrue();
};

// Draws what `camera` sees into `render`, keeps the colour channels and writes them as PNG to
// `path`; logs "截屏了一张照片: <path>" when `logLine`. Null when there is no camera, render
// texture or GL.
engine::TexturePtr SaveRenderPicture(engine::Camera* camera, engine::Texture* render,
                                     const std::string& path, bool logLine);

class ToolsManager {
 public:
  static ToolsManager& Instance();

  engine::Ref<MainHost> Com;
  std::unique_ptr<PictureHandle> PH;
  std::unique_ptr<DelayHandle> DH;
  std::unique_ptr<EffectHandle> EH;
  std::unique_ptr<CameraHandle> CaH;

  void Init();
  void FixedUpdata();

  DelayPtr DelayCall(float time, std::function<void()> callback);
  void RemoveAllDelay(const DelayPtr& data);
  void RemoveAllDelay();

  engine::Node* ShowEffect(const std::string& str, engine::Vec3 pos, engine::Vec3 rota,
                           float lifeSeconds = 0, engine::Node* parent = nullptr);
  engine::Node* ShowTextEffect(const std::string& str, engine::Vec3 pos, engine::Vec3 rota,
                               float lifeSeconds, engine::Node* parent,
                               const std::string& parameter);
  void HideEffect(engine::Node* obj);
  void RemoveAtAllEffect();
  void RemoveAtAll();

  void SetCamera(engine::Vec3 pos);
  void SetMandatoryCamera(engine::Vec3 pos);
  void SetMandatoryCameraRota(engine::Vec3 rota);
  void SetAnimCamera(engine::Vec3 pos, float time, std::function<void()> callback = {});
  void SetAnimCamera2(engine::Vec3 pos);
  void SetFieldOfView(float view, float time);

  engine::TexturePtr SavePictrue(int index);
  engine::TexturePtr SaveWinPictrue();
  // Through the host's picture loaders.
  void GetPictrue(int index, engine::RawImage* raw);
  void ReadNetImage2(const std::string& pathf, engine::Vec2 size, engine::RawImage* raw);

  engine::Node* ResourcesLoad(const std::string& str, engine::Vec3 pos, engine::Quat rota,
                              engine::Node* parent);
  engine::Node* ResourcesLoad(const std::string& str);
  engine::TexturePtr ResourcesLoadTexture(const std::string& str);
  void DestroyObj(engine::Node* obj);

 private:
  ToolsManager() = default;
};

// Saves a screenshot of its own render texture on a middle-button press; only while the engine
// log is on (--verbose), as it is a developer's tool.
class ModelGetPicture : public engine::Behaviour {
 public:
  engine::TexturePtr render;
  void Update() override;
};
