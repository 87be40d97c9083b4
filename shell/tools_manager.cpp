/*
 * Gives the shell one front for delayed calls, effects, camera motion and board pictures.
 * ToolsManager::Init() makes a handle for each, and the facade forwards to it; before that, such
 * calls do nothing or return null. Delays count down in MainManager's update registry, and effects
 * use them to end their own life, while the camera pull runs from the host's FixedUpdate(). Init()
 * can run again and replaces all the handles; it needs Com set and MainManager initialised first.
 */
#include "shell/tools_manager.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui_graphics.h"
#include "shell/main_host.h"
#include "shell/main_manager.h"

ENGINE_REGISTER_BEHAVIOUR(ModelGetPicture, "ModelGetPicture");

// --- delays --------------------------------------------------------------------------------

DelayHandle::DelayHandle() {
  // The key is this address and the method, so Init() can build an equal Callback later to take
  // the registration out.
  MainManager::Instance().RegisterUpdate(Callback<>(this, &DelayHandle::Update));
}

// The returned entry is also the key for cancelling. A time of zero or less fires in the next
// pass, not at once as in MainHost::DelayOperation, and time here is the scaled game time.
DelayPtr DelayHandle::DelayCall(float time, std::function<void()> callback) {
  auto entry = std::make_shared<strDelay>();
  entry->delayTime = time;
  entry->callback = std::move(callback);
  m_list.push_back(entry);
  return entry;
}

void DelayHandle::RemoveAllDelay(const DelayPtr& data) {
  // An entry that has already been dropped, or that belongs to an earlier handle, is ignored.
  if (!data || std::find(m_list.begin(), m_list.end(), data) == m_list.end()) return;
  data->done = true;
  // During a pass the entry is only marked: erasing would shift the list under the index in
  // Update(), which compacts at its end.
  if (!passing_) Compact();
}

void DelayHandle::RemoveAtAll() {
  for (auto& e : m_list) e->done = true;
  if (!passing_) Compact();
}

void DelayHandle::Update() {
  const float dt = engine::Time::deltaTime();
  passing_ = true;
  // By index, re-reading the size: delays scheduled by a callback count down in this pass too.
  for (size_t i = 0; i < m_list.size(); ++i) {
    DelayPtr e = m_list[i];  // a callback may grow the list
    if (e->done) continue;
    // A delay of 0.05 with frames of 0.02 goes to 0.03, 0.01 and then -0.01, so it fires in the
    // third pass.
    e->delayTime -= dt;
    if (e->delayTime > 0 || !e->callback) continue;
    // Marked before the call, so an entry whose callback throws is still dropped and does not fire
    // again.
    e->done = true;
    auto callback = e->callback;
    try {
      callback();
    } catch (...) {
      // Restores the state a normal pass leaves, then passes the exception on. Entries after the
      // throwing one were not counted down this frame.
      passing_ = false;
      Compact();
      throw;
    }
  }
  passing_ = false;
  Compact();
}

// Call only outside a pass, since it moves the entries that Update() indexes.
void DelayHandle::Compact() {
  std::erase_if(m_list, [](const DelayPtr& e) { return e->done; });
}

size_t DelayHandle::pending() const {
  // Counts by the flag, not the list size, because finished entries stay in the list until the
  // pass ends.
  return std::count_if(m_list.begin(), m_list.end(), [](const DelayPtr& e) { return !e->done; });
}

// --- effects -------------------------------------------------------------------------------

engine::Node* EffectHandle::ShowEffect(const std::string& name, engine::Vec3 pos, engine::Vec3 rota,
                                       float lifeSeconds, engine::Node* parent) {
  if (!parent && Com) parent = Com->m_tranEffectGroup.get();
  engine::TemplatePtr tmpl = engine::Resources::Load("Effect/" + name);
  if (!tmpl) {
    engine::Log::Error("EffectHandle ShowEffect Resources load target is null:Effect/" + name);
    return nullptr;
  }
  engine::Node* obj = engine::Instantiate(tmpl, pos, engine::Quat::Euler(rota), parent);
  if (!obj) return nullptr;
  // Both values end up relative to the parent: pos (1,0,0) under an unrotated, unscaled parent at
  // (5,0,0) stands at (6,0,0) in the world.
  obj->SetLocalPosition(pos);
  obj->SetLocalEulerAngles(rota);
  m_listObj.emplace_back(obj);
  // A life of zero or less sets no timer, so the effect stays until it is hidden or all effects
  // are removed.
  if (lifeSeconds > 0) {
    // The effect may be hidden before its time is up; the Ref is then empty and the delay does
    // nothing.
    engine::Ref<engine::Node> ref(obj);
    ToolsManager::Instance().DelayCall(lifeSeconds, [ref] {
      if (ref) ToolsManager::Instance().HideEffect(ref.get());
    });
  }
  return obj;
}

engine::Node* EffectHandle::ShowTextEffect(const std::string& name, engine::Vec3 pos,
                                           engine::Vec3 rota, float lifeSeconds,
                                           engine::Node* parent, const std::string& parameter) {
  engine::Node* obj = ShowEffect(name, pos, rota, lifeSeconds, parent);
  if (!obj) return nullptr;
  // An effect without a text at this path is still shown and returned, only without the parameter.
  if (engine::Node* label = obj->Find("Canvas/Text"))
    if (auto* text = label->GetBehaviour<engine::Text>()) text->SetText(parameter);
  return obj;
}

void EffectHandle::HideEffect(engine::Node* obj) {
  // Also sweeps out entries whose node was destroyed elsewhere, so a null obj still tidies the
  // list.
  std::erase_if(m_listObj, [obj](const engine::Ref<engine::Node>& r) { return !r || r == obj; });
  if (obj) engine::Destroy(obj);
}

void EffectHandle::RemoveAtAll() {
  for (auto& r : m_listObj)
    if (r) engine::Destroy(r.get());
  m_listObj.clear();
}

// --- camera --------------------------------------------------------------------------------

CameraHandle::CameraHandle() : m_camMain(engine::Camera::main()) {}

void CameraHandle::FixedUpdate() {
  engine::Camera* cam = m_camMain.get();
  if (!cam) return;
  engine::Node* n = cam->node();
  engine::Vec3 p = n->position();
  // Each fixed step covers the same share of the remaining distance, so the camera slows as it
  // nears the target: a kPull of 0.1 would take a distance of 10 to 9, then 8.1.
  n->SetPosition(p + (m_v3TargetPos - p) * kPull);
}

void CameraHandle::SetCameraPos(engine::Vec3 pos) {
  engine::Camera* cam = m_camMain.get();
  // A request made during a move is dropped, not queued.
  if (m_isMoveing || !cam) return;
  // Short hops jump: a distance of 0.2 is set directly and leaves the rotation alone, while 0.5 is
  // tweened and also turns the camera to zero rotation.
  if ((cam->node()->position() - pos).Length() < 0.3f) {
    cam->node()->SetPosition(pos);
    return;
  }
  TweenMove(pos, {0, 0, 0}, 0.2f, {});
}

void CameraHandle::AnimSetToPos(engine::Vec3 pos, float time, std::function<void()> callback) {
  TweenMove(pos, {0, 0, 0}, time, std::move(callback));
}

void CameraHandle::AnimSetToPos(engine::Vec3 pos, float time, engine::Vec3 rota,
                                std::function<void()> callback) {
  TweenMove(pos, rota, time, std::move(callback));
}

void CameraHandle::TweenMove(engine::Vec3 pos, engine::Vec3 rota, float time,
                             std::function<void()> callback) {
  engine::Camera* cam = m_camMain.get();
  // When a move is already running or the camera is gone, the callback is dropped too, so callers
  // must not count on it.
  if (m_isMoveing || !cam) return;
  m_isMoveing = true;
  turner_ = engine::tween::Rotate(cam->node(), rota, time);
  tweener = engine::tween::Move(cam->node(), pos, time);
  // The handle lives as long as ToolsManager keeps it; a new Init kills the camera's tweens
  // with the old handle (see ToolsManager::Init).
  tweener.OnComplete([this, callback = std::move(callback)] {
    // Cleared before the callback, so that the callback can start the next move.
    m_isMoveing = false;
    if (callback) callback();
  });
}

void CameraHandle::StopMove() {
  tweener.Kill(false);
  turner_.Kill(false);
  tweener = {};
  turner_ = {};
  // Reset by hand so that the next move is accepted without waiting for a completion.
  m_isMoveing = false;
}

void CameraHandle::SetMandatoryCamera(engine::Vec3 pos) {
  // A tween still running would overwrite the position set here.
  StopMove();
  if (m_camMain) m_camMain->node()->SetPosition(pos);
}

void CameraHandle::SetMandatoryCameraRota(engine::Vec3 rota) {
  // Position and rotation tweens form one move, so setting the rotation ends both.
  StopMove();
  if (m_camMain) m_camMain->node()->SetEulerAngles(rota);
}

void CameraHandle::SetFieldOfView(float view, float time) {
  engine::Camera* cam = m_camMain.get();
  if (!cam || cam->fieldOfView == view) return;
  // The tween holds a Ref because the camera can be destroyed before it ends.
  engine::Ref<engine::Camera> ref(cam);
  engine::tween::Float(cam, cam->fieldOfView, view, time, [ref](float v) {
    if (ref) ref->fieldOfView = v;
  }).OnComplete([ref, view] {
    // Lands on exactly the requested value, so a repeated call with the same view passes the
    // equality test above and starts no tween.
    if (ref) ref->fieldOfView = view;
  });
}

void CameraHandle::SetCameraBgColor(engine::Color col) {
  if (m_camMain) m_camMain->clearColor = col;
}

void CameraHandle::SetCameraBgColor(int guan) {
  if (!m_camMain || !Com) return;
  const auto& colours = Com->defaultHouseBgColor;
  // guan counts from 1: with five colours 1 to 5 are accepted and 3 reads colours[2]. Anything
  // else leaves the background as it is.
  if (guan < 1 || guan > static_cast<int>(colours.size())) return;
  m_camMain->clearColor = colours[guan - 1];
}

void CameraHandle::SetDefault() {
  if (!m_camMain) return;
  m_camMain->node()->SetPosition({0, 0, -10});
  m_camMain->node()->SetEulerAngles({0, 0, 0});
}

// --- pictures ------------------------------------------------------------------------------

engine::TexturePtr SaveRenderPicture(engine::Camera* camera, engine::Texture* render,
                                     const std::string& path, bool logLine) {
  if (!camera || !render || !engine::Renderer::RenderToTexture(*camera, *render)) return nullptr;
  // Colour only: the picture is an opaque RGB shot of the board.
  engine::Image image{render->width(), render->height(), render->pixels()};
  // Every fourth byte is alpha: a picture of two pixels has 8 bytes, and bytes 3 and 7 are set.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  auto texture = engine::Texture::FromImage(image, path);
  // A failed write gives null even though the texture was made, so a non-null result means the
  // file was written. The bytes are PNG whatever ending the path has.
  if (!engine::files::WriteAtomic(path, engine::EncodePng(image))) return nullptr;
  if (logLine) engine::Log::Info("截屏了一张照片: " + path);
  return texture;
}

engine::TexturePtr PictureHandle::SavePictrue(int index) {
  if (!Com) return nullptr;
  return SaveRenderPicture(
      engine::Camera::main(), Com->m_renGet.get(),
      engine::Paths::persistentDataPath() + "/House" + std::to_string(index) + ".jpg", true);
}

// Uses its own render target, so a win shot does not overwrite the pixels of the last house shot.
engine::TexturePtr PictureHandle::SaveWinPictrue() {
  if (!Com) return nullptr;
  return SaveRenderPicture(engine::Camera::main(), Com->m_renWin.get(),
                           engine::Paths::persistentDataPath() + "/Win.jpg", false);
}

void ModelGetPicture::Update() {
  // Works only while the engine log is on. The shot takes index 0, which ReadPictrue(0) shows when
  // there is no built-in picture of that number.
  if (!engine::Input::GetMouseButtonDown(2) || !engine::Log::enabled()) return;
  SaveRenderPicture(engine::Camera::main(), render.get(),
                    engine::Paths::persistentDataPath() + "/House0.jpg", true);
}

// --- facade --------------------------------------------------------------------------------

ToolsManager& ToolsManager::Instance() {
  static ToolsManager manager;
  return manager;
}

void ToolsManager::Init() {
  // Camera tweens of an old handle call back into it: end them before it goes.
  if (CaH && CaH->m_camMain) engine::tween::KillAll(CaH->m_camMain->node());
  PH = std::make_unique<PictureHandle>();
  // The handles keep their own copy of Com, so changing it later has no effect on them until the
  // next Init().
  PH->Com = Com;
  // The old pass leaves the update registry before its handle goes.
  if (DH) MainManager::Instance().UnregisterUpdate(Callback<>(DH.get(), &DelayHandle::Update));
  // The new handle registers itself while being built, before the assignment destroys the old one.
  // Delays pending in the old one are lost and never fire.
  DH = std::make_unique<DelayHandle>();
  EH = std::make_unique<EffectHandle>();
  EH->Com = Com;
  // The constructor takes the main camera of this moment, so Init() must run again when a new
  // scene brings another camera.
  CaH = std::make_unique<CameraHandle>();
  CaH->Com = Com;
}

void ToolsManager::FixedUpdata() {
  if (CaH) CaH->FixedUpdate();
}

DelayPtr ToolsManager::DelayCall(float time, std::function<void()> callback) {
  // Without a handle the callback is discarded; the null result can still be passed to
  // RemoveAllDelay.
  if (!DH) return nullptr;
  return DH->DelayCall(time, std::move(callback));
}

void ToolsManager::RemoveAllDelay(const DelayPtr& data) {
  if (DH) DH->RemoveAllDelay(data);
}

void ToolsManager::RemoveAllDelay() {
  // This also cancels the timers of effects on show, which then stay until they are removed
  // explicitly.
  if (DH) DH->RemoveAtAll();
}

engine::Node* ToolsManager::ShowEffect(const std::string& str, engine::Vec3 pos, engine::Vec3 rota,
                                       float lifeSeconds, engine::Node* parent) {
  return EH ? EH->ShowEffect(str, pos, rota, lifeSeconds, parent) : nullptr;
}

engine::Node* ToolsManager::ShowTextEffect(const std::string& str, engine::Vec3 pos,
                                           engine::Vec3 rota, float lifeSeconds,
                                           engine::Node* parent, const std::string& parameter) {
  return EH ? EH->ShowTextEffect(str, pos, rota, lifeSeconds, parent, parameter) : nullptr;
}

void ToolsManager::HideEffect(engine::Node* obj) {
  if (EH) EH->HideEffect(obj);
}

void ToolsManager::RemoveAtAllEffect() {
  if (EH) EH->RemoveAtAll();
}

void ToolsManager::RemoveAtAll() {
  // The delays go first, and with them the effects' timers; the effects themselves are destroyed
  // in the next step.
  if (DH) DH->RemoveAtAll();
  if (EH) EH->RemoveAtAll();
  if (CaH) CaH->RemoveAtAll();
}

void ToolsManager::SetCamera(engine::Vec3 pos) {
  if (CaH) CaH->SetCameraPos(pos);
}

void ToolsManager::SetMandatoryCamera(engine::Vec3 pos) {
  if (CaH) CaH->SetMandatoryCamera(pos);
}

void ToolsManager::SetMandatoryCameraRota(engine::Vec3 rota) {
  if (CaH) CaH->SetMandatoryCameraRota(rota);
}

void ToolsManager::SetAnimCamera(engine::Vec3 pos, float time, std::function<void()> callback) {
  if (CaH) CaH->AnimSetToPos(pos, time, std::move(callback));
}

void ToolsManager::SetAnimCamera2(engine::Vec3 pos) {
  if (CaH) CaH->AnimSetToPos2(pos);
}

void ToolsManager::SetFieldOfView(float view, float time) {
  if (CaH) CaH->SetFieldOfView(view, time);
}

engine::TexturePtr ToolsManager::SavePictrue(int index) {
  return PH ? PH->SavePictrue(index) : nullptr;
}

engine::TexturePtr ToolsManager::SaveWinPictrue() { return PH ? PH->SaveWinPictrue() : nullptr; }

void ToolsManager::GetPictrue(int index, engine::RawImage* raw) {
  if (Com) Com->ReadPictrue(index, raw);
}

void ToolsManager::ReadNetImage2(const std::string& pathf, engine::Vec2 size,
                                 engine::RawImage* raw) {
  if (Com) Com->ReadNetImage2(pathf, size, raw);
}

engine::Node* ToolsManager::ResourcesLoad(const std::string& str, engine::Vec3 pos,
                                          engine::Quat rota, engine::Node* parent) {
  engine::TemplatePtr tmpl = engine::Resources::Load(str);
  if (!tmpl) {
    engine::Log::Error("MainManager __ResourcesLoad Resources load target is null");
    return nullptr;
  }
  return engine::Instantiate(tmpl, pos, rota, parent);
}

engine::Node* ToolsManager::ResourcesLoad(const std::string& str) {
  return ResourcesLoad(str, {0, 0, 0}, engine::Quat::Identity(), nullptr);
}

engine::TexturePtr ToolsManager::ResourcesLoadTexture(const std::string& str) {
  std::string path = str;
  // The name is tried as given, then with the ending added: "UI/icon" becomes "UI/icon.png". The
  // error line reports the name the caller passed.
  if (!engine::Resources::Exists(path)) path += ".png";
  if (!engine::Resources::Exists(path)) {
    engine::Log::Error("MainManager __ResourcesLoadTexture Resources load target is null:" + str);
    return nullptr;
  }
  return engine::Texture::Load(path);
}

void ToolsManager::DestroyObj(engine::Node* obj) {
  if (obj) engine::Destroy(obj);
}
