/*
 * Runs three callback channels, one carrying text and two carrying integers, through shared
 * register, unregister and fire templates. Init must come first: until then a channel has no list,
 * registrations are only logged and firing does nothing. CreateObj stands apart and uses none of
 * this state.
 */
#include "shell/all_data_manager.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace {
template <class Arg>
void Register(AllDataManager::Channel<Arg>& ch, const Callback<Arg>& cb) {
  // A channel before Init and a callback already present are refused alike, with the same log
  // message.
  if (!ch.entries || std::any_of(ch.entries->begin(), ch.entries->end(),
                                 [&](const auto& e) { return *e == cb; })) {
    engine::Log::Info(ch.registerMessage);
    return;
  }
  // Held by shared pointer so that Fire's snapshot keeps a callback alive even if it unregisters
  // itself while running.
  ch.entries->push_back(std::make_shared<Callback<Arg>>(cb));
}

template <class Arg>
void Unregister(AllDataManager::Channel<Arg>& ch, const Callback<Arg>& cb) {
  if (!ch.entries || std::erase_if(*ch.entries, [&](const auto& e) { return *e == cb; }) == 0)
    engine::Log::Info(ch.unregisterMessage);
}

template <class Arg>
void Fire(AllDataManager::Channel<Arg>& ch, const Arg& a) {
  if (!ch.entries) return;
  // Callbacks may register or unregister during the loop. One removed midway is still called this
  // round, and one added waits for the next.
  auto snapshot = *ch.entries;
  for (auto& e : snapshot) (*e)(a);
}
}  // namespace

void AllDataManager::Init() {
  // Replaces any list already there, so calling Init again drops every registered callback.
  m_dicMoneyChange.entries.emplace();
  m_dicParameter1Change.entries.emplace();
  m_dicParameter2Change.entries.emplace();
}

void AllDataManager::RegisterMoneyChange(const Callback<std::string>& cb) {
  Register(m_dicMoneyChange, cb);
}
void AllDataManager::UnregisterMoneyChange(const Callback<std::string>& cb) {
  Unregister(m_dicMoneyChange, cb);
}
void AllDataManager::InvokeMoneyChange(const std::string& str) { Fire(m_dicMoneyChange, str); }

void AllDataManager::RegisterParameter1Change(const Callback<int>& cb) {
  Register(m_dicParameter1Change, cb);
}
void AllDataManager::UnregisterParameter1Change(const Callback<int>& cb) {
  Unregister(m_dicParameter1Change, cb);
}
void AllDataManager::InvokeParameter1Change(int n) { Fire(m_dicParameter1Change, n); }

void AllDataManager::RegisterParameter2Change(const Callback<int>& cb) {
  Register(m_dicParameter2Change, cb);
}
void AllDataManager::UnregisterParameter2Change(const Callback<int>& cb) {
  Unregister(m_dicParameter2Change, cb);
}
void AllDataManager::InvokeParameter2Change(int n) { Fire(m_dicParameter2Change, n); }

engine::Node* AllDataManager::CreateObj(std::string_view str, engine::Node* tran) {
  engine::TemplatePtr tmpl = engine::Resources::Load(str);
  if (!tmpl) {
    engine::Log::Error("[AllDataManager] CreateObj: no template " + std::string(str));
    return nullptr;
  }
  return engine::Instantiate(tmpl, engine::Vec3{0, 0, 0}, engine::Quat{}, tran);
}
