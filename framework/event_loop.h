// framework/event_loop.h: the per-scene publish/subscribe channel.
//
//   struct LevelWon : Norvane::BaseEvent { int level = 0; };
//   loop.AddEvent<LevelWon>(EventHandler::Bind(this, &Hud::OnLevelWon, "OnLevelWon"));
//   loop.SendEvent(LevelWon{...});                 // now, to the handlers of LevelWon only
//   loop.PostEvent(std::make_shared<LevelWon>());  // at the end of the scene's frame update
//
// Rules:
// - Events are routed by their exact class: a handler of a base class never sees subclasses.
// - A handler registered twice runs twice; RemoveEvent takes out its last registration.
// - SendEvent calls the handlers registered when it starts; handlers added or removed meanwhile
//   take effect at the next send.
// - A handler's error stops the send: a NorvaneFrameworkException passes unchanged, any other
//   error arrives wrapped in NorvaneFrameworkException "SendEvent Exception" (inner() holds it).
// - PostEvent and GetEvent may be called from any thread; everything else on the main thread.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/object.h"

namespace Norvane {

class BaseEvent {
 public:
  virtual ~BaseEvent() = default;
};
using EventPtr = std::shared_ptr<BaseEvent>;

// A callable with an identity: two handlers are equal when they call the same function on the
// same target object; the diagnostic name plays no part (only Make, which has no function to
// compare, is identified by its target and name). A handler bound to an engine object (a
// behaviour, a node) does nothing once that object is gone.
class EventHandler {
 public:
  using Fn = std::function<void(BaseEvent&)>;

  EventHandler() = default;
  // A member function; `name` is what diagnostics show as its method.
  template <class T, class E>
  static EventHandler Bind(T* target, void (T::*method)(E&), std::string_view name = {}) {
    static_assert(std::is_base_of_v<BaseEvent, E>);
    EventHandler h;
    h.target_ = target;
    h.targetType_ = &typeid(T);
    h.eventType_ = &typeid(E);
    static_assert(sizeof(method) <= sizeof(h.key_));
    std::memcpy(h.key_, &method, sizeof(method));
    h.keyed_ = true;
    h.name_ = name;
    if constexpr (std::is_base_of_v<engine::Object, T>)
      h.fn_ = [ref = engine::Ref<T>(target), method](BaseEvent& ev) {
        if (T* live = ref.get()) (live->*method)(static_cast<E&>(ev));
      };
    else
      h.fn_ = [target, method](BaseEvent& ev) { (target->*method)(static_cast<E&>(ev)); };
    return h;
  }
  // A free function.
  template <class E>
  static EventHandler Function(void (*fn)(E&), std::string_view name = {}) {
    static_assert(std::is_base_of_v<BaseEvent, E>);
    EventHandler h;
    h.eventType_ = &typeid(E);
    static_assert(sizeof(fn) <= sizeof(h.key_));
    std::memcpy(h.key_, &fn, sizeof(fn));
    h.keyed_ = true;
    h.name_ = name;
    h.fn_ = [fn](BaseEvent& ev) { fn(static_cast<E&>(ev)); };
    return h;
  }
  // Any callable taking BaseEvent&, identified by `target` and `name` together.
  template <class T>
  static EventHandler Make(T* target, std::string name, Fn fn) {
    EventHandler h;
    h.target_ = target;
    h.targetType_ = target ? &typeid(*target) : nullptr;
    h.name_ = std::move(name);
    if constexpr (std::is_base_of_v<engine::Object, T>)
      h.fn_ = [ref = engine::Ref<T>(target), fn = std::move(fn)](BaseEvent& ev) {
        if (ref.alive()) fn(ev);
      };
    else
      h.fn_ = std::move(fn);
    return h;
  }

  void operator()(BaseEvent& ev) const { fn_(ev); }
  bool operator==(const EventHandler& o) const {
    return target_ == o.target_ && keyed_ == o.keyed_ &&
           std::memcmp(key_, o.key_, sizeof key_) == 0 && (keyed_ || name_ == o.name_) &&
           TypeEqual(targetType_, o.targetType_) && TypeEqual(eventType_, o.eventType_);
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }

  // The class of the target object, when there is one.
  const std::type_info* targetType() const { return targetType_; }
  // The event class the handler's function takes; null when it takes any BaseEvent.
  const std::type_info* eventType() const { return eventType_; }
  const std::string& name() const { return name_; }

 private:
  static bool TypeEqual(const std::type_info* a, const std::type_info* b) {
    return a == b || (a && b && *a == *b);
  }
  const void* target_ = nullptr;
  const std::type_info* targetType_ = nullptr;
  const std::type_info* eventType_ = nullptr;
  alignas(void*) unsigned char key_[32] = {};
  bool keyed_ = false;  // key_ holds the function (Bind, Function)
  std::string name_;
  Fn fn_;
};

class IEventLoop {
 public:
  virtual ~IEventLoop() = default;
  virtual void AddEvent(std::type_index type, EventHandler del) = 0;
  virtual void RemoveEvent(std::type_index type, const EventHandler& del) = 0;
  virtual void PostEvent(EventPtr ev) = 0;
  virtual EventPtr GetEvent() = 0;
  virtual void SendEvent(BaseEvent& ev) = 0;
};

// What scenes and behaviours show game code.
class IEventOperation {
 public:
  virtual ~IEventOperation() = default;
  virtual void AddEvent(std::type_index type, EventHandler del) = 0;
  virtual void RemoveEvent(std::type_index type, const EventHandler& del) = 0;
  virtual void SendEvent(BaseEvent& ev) = 0;
  virtual void PostEvent(EventPtr ev) = 0;

  template <class E>
  void AddEvent(EventHandler del) {
    AddEvent(typeid(E), std::move(del));
  }
  template <class E>
  void RemoveEvent(const EventHandler& del) {
    RemoveEvent(typeid(E), del);
  }
  void SendEvent(BaseEvent&& ev) { SendEvent(ev); }
};

class EventLoop : public IEventLoop {
 public:
  using HandlerList = std::vector<EventHandler>;

  // A handler whose function takes another event class than `type` (or BaseEvent) is refused
  // with NorvaneFrameworkException: it could not take the events routed to it.
  void AddEvent(std::type_index type, EventHandler del) override;
  void RemoveEvent(std::type_index type, const EventHandler& del) override;
  // Warns "EventQue is Full" while 100 or more events wait; nothing is dropped.
  void PostEvent(EventPtr ev) override;
  EventPtr GetEvent() override;
  void SendEvent(BaseEvent& ev) override;
  // Sends every queued event, including those posted meanwhile, in posting order.
  void Drain();

  template <class E>
  void AddEvent(EventHandler del) {
    AddEvent(typeid(E), std::move(del));
  }
  template <class E>
  void RemoveEvent(const EventHandler& del) {
    RemoveEvent(typeid(E), del);
  }
  void SendEvent(BaseEvent&& ev) { SendEvent(ev); }

  // Diagnostics: the handlers of one class (empty when none); the classes with handlers, by name.
  const HandlerList& Handlers(std::type_index type) const;
  std::vector<std::type_index> EventTypes() const;
  size_t QueuedCount() const;

 private:
  mutable std::mutex lock_;
  std::deque<EventPtr> queEvent_;
  // Lists are replaced, never changed in place, so a running send keeps its snapshot.
  std::unordered_map<std::type_index, std::shared_ptr<const HandlerList>> m_funArr_;
};

}  // namespace Norvane
