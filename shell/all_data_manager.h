// shell/all_data_manager.h: the shell's data hub: three change channels that panels subscribe
// to (money as text, two whole-number parameters) and a template-loading shortcut.
//
//   AllDataManager::Instance()->RegisterMoneyChange(Callback<std::string>(this, &Hud::OnMoney));
//   AllDataManager::Instance()->InvokeMoneyChange("1.25");
//
// Rules:
// - Init() makes the channels; registering before it only logs the channel's message.
// - A callback is keyed by receiver and method (shell/main_manager.h): registering it twice
//   logs the register message and keeps one registration; unregistering one that is not there
//   logs the unregister message.
// - Firing calls the callbacks in registration order over a snapshot: one removed meanwhile
//   still runs this time, one added meanwhile runs from the next time on.
// - CreateObj of a missing template logs and answers null.
// - Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/main_manager.h"
#include "shell/singleton.h"

namespace engine {
class Node;
}

class AllDataManager : public Singleton<AllDataManager> {
 public:
  MainHost* Com = nullptr;

  void Init() override;
  void SetComponent(MainHost* com) { Com = com; }
  void RemoveAtAll() {}

  void RegisterMoneyChange(const Callback<std::string>& cb);
  void UnregisterMoneyChange(const Callback<std::string>& cb);
  void InvokeMoneyChange(const std::string& str);
  void RegisterParameter1Change(const Callback<int>& cb);
  void UnregisterParameter1Change(const Callback<int>& cb);
  void InvokeParameter1Change(int n);
  void RegisterParameter2Change(const Callback<int>& cb);
  void UnregisterParameter2Change(const Callback<int>& cb);
  void InvokeParameter2Change(int n);

  // The template at resource path `str`, made at the world origin under `tran`; null (logged)
  // when there is no such template.
  engine::Node* CreateObj(std::string_view str, engine::Node* tran);

  // One channel: registrations in order; absent until Init().
  template <class Arg>
  struct Channel {
    std::optional<std::vector<std::shared_ptr<Callback<Arg>>>> entries;
    const char* registerMessage;
    const char* unregisterMessage;
  };

 private:
  Channel<std::string> m_dicMoneyChange{
      {},
      "UIManager __RegisterMoneyChange m_dicMoneyChange is null or has Key",
      "UIManager __UnregisterMoneyChange m_dicMoneyChange is null or has Key"};
  Channel<int> m_dicParameter1Change{
      {},
      "UIManager __RegisterKeyChange m_dicKeyChange is null or has Key",
      "UIManager __UnregisterKeyChange m_dicKeyChange is null or has Key"};
  Channel<int> m_dicParameter2Change{
      {},
      "UIManager __RegisterCrownChange m_dicCrownChange is null or has Key",
      "UIManager __UnregisterCrownChange m_dicCrownChange is null or has Key"};
};
