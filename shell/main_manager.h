// shell/main_manager.h: the game shell's three callback registries (every frame, every second,
// effect switch) and the host that drives them.
//
// Rules:
// - A callback is keyed by its receiver and its method: a second Callback made for the same
//   method of the same object is the same key, so registering it again changes nothing. One whose
//   receiver is an engine object (a behaviour) does nothing once that object is gone.
// - Registrations before Init() are ignored; Init() empties the registries (a reloaded game scene
//   must not keep calling panels of the old one).
// - Firing calls the callbacks present when it began, in registration order: one added during
//   the call runs from the next call on, one removed during the call still runs in this one.
//   An exception from a callback ends the call for those after it and reaches the caller.
// - Main thread only.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/object.h"

class MainHost;
namespace engine {
class RawImage;
}

template <class... Args>
class Callback {
 public:
  template <class T>
  Callback(T* receiver, void (T::*method)(Args...)) : receiver_(receiver), type_(typeid(T)) {
    // A receiver that is an engine object (a behaviour) is not called once it is gone.
    if constexpr (std::is_base_of_v<engine::Object, T>)
      call_ = [ref = engine::Ref<T>(receiver), method](Args... a) {
        if (T* live = ref.get()) (live->*method)(a...);
      };
    else
      call_ = [receiver, method](Args... a) { (receiver->*method)(a...); };
    static_assert(sizeof(method) <= sizeof(methodBytes_));
    std::memcpy(methodBytes_.data(), &method, sizeof(method));
  }
  void operator()(Args... a) const { call_(a...); }
  bool operator==(const Callback& o) const {
    return receiver_ == o.receiver_ && type_ == o.type_ && methodBytes_ == o.methodBytes_;
  }

 private:
  const void* receiver_;
  std::type_index type_;
  std::array<unsigned char, 2 * sizeof(void*)> methodBytes_{};
  std::function<void(Args...)> call_;
};

template <class... Args>
class CallbackRegistry {
 public:
  void Init() {
    entries_.emplace();
    entries_->clear();
  }
  bool initialised() const { return entries_.has_value(); }
  void Register(const Callback<Args...>& cb) {
    if (!entries_) return;
    for (auto& e : *entries_)
      if (*e == cb) return;
    entries_->push_back(std::make_shared<Callback<Args...>>(cb));
  }
  void Unregister(const Callback<Args...>& cb) {
    if (!entries_) return;
    std::erase_if(*entries_, [&](const auto& e) { return *e == cb; });
  }
  void Invoke(Args... a) {
    if (!entries_) return;
    auto snapshot = *entries_;  // shared: a callback removed meanwhile still runs this time
    for (auto& e : snapshot) (*e)(a...);
  }
  size_t size() const { return entries_ ? entries_->size() : 0; }

 private:
  std::optional<std::vector<std::shared_ptr<Callback<Args...>>>> entries_;
};

enum class GameState { Stop = 0, Runtime = 1 };

class MainManager {
 public:
  static MainManager& Instance();

  engine::Ref<MainHost> Com;
  GameState State() const { return ss; }
  void SetState(GameState s) { ss = s; }

  void Init();

  void RegisterUpdate(const Callback<>& cb) { m_dicUpdate.Register(cb); }
  void UnregisterUpdate(const Callback<>& cb) { m_dicUpdate.Unregister(cb); }
  void InvokeUpdate() { m_dicUpdate.Invoke(); }
  size_t UpdateCount() const { return m_dicUpdate.size(); }
  void RegisterOneSecond(const Callback<>& cb) { m_dicOneSecondEvent.Register(cb); }
  void UnregisterOneSecond(const Callback<>& cb) { m_dicOneSecondEvent.Unregister(cb); }
  void InvokeOneSecond() { m_dicOneSecondEvent.Invoke(); }
  void RegisterEFSwitch(const Callback<bool>& cb) { m_dicEFSwitchEvent.Register(cb); }
  void UnregisterEFSwitch(const Callback<bool>& cb) { m_dicEFSwitchEvent.Unregister(cb); }
  void InvokeEFSwitch(bool bo) { m_dicEFSwitchEvent.Invoke(bo); }

  // Frees what nothing references any more (textures and templates held by caches).
  void RemoveAtAll();
  // The saved win screenshot into `raw` (through the host).
  void GetWinPictrue(engine::RawImage* raw);

 private:
  MainManager() = default;

  GameState ss = GameState::Stop;
  CallbackRegistry<> m_dicUpdate;
  CallbackRegistry<> m_dicOneSecondEvent;
  CallbackRegistry<bool> m_dicEFSwitchEvent;
};
