/*
 * Keeps named observer chains in two views: mainList owns the containers and sets the order of the
 * notify walk, while chainDic finds them by name. Add and Remove both ask the object for its chain
 * point through Find, so a point must be declared by InitChainPoints before objects can join it.
 */
#include "framework/log.h"
#include "framework/notify_controller.h"

namespace Norvane {

void ChainController::InitChainPoints(const std::vector<std::string>& list) {
  for (const std::string& name : list) {
    if (chainDic.contains(name)) {
      NorvaneFrameworkLog::Error("Chain point declared twice: {0}", name);
      continue;
    }
    mainList.push_back(std::make_unique<ChainContainer>());
    // The raw pointer stays valid when mainList grows, since only the owning unique_ptr moves.
    chainDic.emplace(name, mainList.back().get());
  }
}

// On null, `name` tells the callers why: still empty means the object joins no chain, filled means
// its point is undeclared, which they log.
ChainContainer* ChainController::Find(SceneObject* obj, std::string& name) const {
  auto* chained = dynamic_cast<IChainNotify*>(obj);
  if (!chained) return nullptr;
  name = chained->ChainPoint();
  if (name.empty()) return nullptr;
  auto it = chainDic.find(name);
  return it == chainDic.end() ? nullptr : it->second;
}

void ChainController::Add(const std::shared_ptr<SceneObject>& obj) {
  std::string name;
  ChainContainer* chain = Find(obj.get(), name);
  if (chain)
    chain->Add(obj);
  else if (!name.empty())
    NorvaneFrameworkLog::Error("添加节点错误 : 没有找到Chain挂载点");
}

void ChainController::Remove(SceneObject* obj) {
  std::string name;
  ChainContainer* chain = Find(obj, name);
  if (chain)
    chain->Remove(obj);
  else if (!name.empty())
    NorvaneFrameworkLog::Error("删除节点错误 : 没有找到Chain挂载点");
}

void ChainController::ChainNotify(ICommand& cmd) {
  // Chains declared during the walk are walked too.
  for (size_t i = 0; i < mainList.size(); ++i) {
    auto e = mainList[i]->GetEnumerator();
    while (e.MoveNext())
      if (auto* observer = dynamic_cast<IChainNotify*>(e.Current().get())) observer->OnNotify(cmd);
  }
}

const ChainContainer* ChainController::Chain(const std::string& chainPoint) const {
  auto it = chainDic.find(chainPoint);
  return it == chainDic.end() ? nullptr : it->second;
}

}  // namespace Norvane
