/*
 * Delivers events to the handlers of their class, at once through SendEvent or later through a
 * queue that PostEvent fills and Drain empties. The mutex guards the queue alone, and it is
 * released before handlers run, so they may post again.
 */
#include "framework/event_loop.h"

#include <algorithm>

#include "framework/exception.h"
#include "framework/log.h"
#include "framework/type_name.h"

namespace Norvane {

void EventLoop::AddEvent(std::type_index type, EventHandler del) {
  if (!del) throw NorvaneFrameworkException("AddEvent: empty handler");
  if (const std::type_info* takes = del.eventType();
      takes && *takes != typeid(BaseEvent) && std::type_index(*takes) != type)
    throw NorvaneFrameworkException("AddEvent: handler of " + QualifiedTypeName(*takes) +
                                    " registered for another event class");
  auto next = std::make_shared<HandlerList>();
  if (auto it = m_funArr_.find(type); it != m_funArr_.end()) *next = *it->second;
  next->push_back(std::move(del));
  m_funArr_[type] = std::move(next);
}

void EventLoop::RemoveEvent(std::type_index type, const EventHandler& del) {
  auto it = m_funArr_.find(type);
  if (it == m_funArr_.end()) return;
  const HandlerList& old = *it->second;
  auto last = std::find(old.rbegin(), old.rend(), del);
  if (last == old.rend()) return;
  // Dropping the whole entry with its last handler keeps EventTypes to classes that still have
  // one.
  if (old.size() == 1) {
    m_funArr_.erase(it);
    return;
  }
  auto next = std::make_shared<HandlerList>(old);
  // Turns the reverse iterator into a forward index: in a list of 3 with the match at index 1, the
  // distance to rend is 2, less 1 gives 1.
  next->erase(next->begin() + (std::distance(last, old.rend()) - 1));
  it->second = std::move(next);
}

void EventLoop::PostEvent(EventPtr ev) {
  size_t queued;
  {
    std::lock_guard<std::mutex> guard(lock_);
    queEvent_.push_back(std::move(ev));
    queued = queEvent_.size();
  }
  // Logged outside the lock: a log output may post events itself.
  if (queued >= 100) NorvaneFrameworkLog::Warning("EventQue is Full");
}

EventPtr EventLoop::GetEvent() {
  std::lock_guard<std::mutex> guard(lock_);
  if (queEvent_.empty()) return nullptr;
  EventPtr ev = std::move(queEvent_.front());
  queEvent_.pop_front();
  return ev;
}

void EventLoop::SendEvent(BaseEvent& ev) {
  auto it = m_funArr_.find(typeid(ev));
  if (it == m_funArr_.end()) return;
  // Shares ownership of the list, which would otherwise be freed under the loop when a handler
  // adds or removes a registration for this class.
  std::shared_ptr<const HandlerList> snapshot = it->second;
  for (const EventHandler& handler : *snapshot) {
    try {
      handler(ev);
    } catch (const NorvaneFrameworkException&) {
      throw;
    } catch (...) {
      throw NorvaneFrameworkException("SendEvent Exception", std::current_exception());
    }
  }
}

// If a handler throws, its event is already off the queue and the later ones stay for the next
// call.
void EventLoop::Drain() {
  while (EventPtr ev = GetEvent()) SendEvent(*ev);
}

// The reference to a registered list lasts until the next AddEvent or RemoveEvent for that class.
const EventLoop::HandlerList& EventLoop::Handlers(std::type_index type) const {
  static const HandlerList empty;
  auto it = m_funArr_.find(type);
  return it == m_funArr_.end() ? empty : *it->second;
}

std::vector<std::type_index> EventLoop::EventTypes() const {
  std::vector<std::type_index> out;
  for (const auto& [type, list] : m_funArr_) out.push_back(type);
  // The map's own order is unspecified, so sorting gives diagnostics a stable listing.
  std::sort(out.begin(), out.end(), [](std::type_index a, std::type_index b) {
    return QualifiedTypeName(a.name()) < QualifiedTypeName(b.name());
  });
  return out;
}

size_t EventLoop::QueuedCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queEvent_.size();
}

}  // namespace Norvane
