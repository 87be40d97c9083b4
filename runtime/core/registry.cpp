/*
 * Holds two process-wide tables: behaviour factories by name, and modules sorted by their order
 * number. Both live in function-local statics, built on first access, so registration can run
 * during static initialisation of other source files. Creating a behaviour looks up its factory
 * and ties the new object to the name stored in the table.
 */
#include "engine/registry.h"

#include <map>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "runtime/core/module.h"

namespace engine {

namespace {
// Node-based map: the names' addresses stay put, behaviours point at them.
std::map<std::string, BehaviourRegistry::Factory, std::less<>>& Table() {
  static std::map<std::string, BehaviourRegistry::Factory, std::less<>> table;
  return table;
}
}  // namespace

bool BehaviourRegistry::Register(std::string name, Factory factory) {
  auto [it, inserted] = Table().emplace(std::move(name), std::move(factory));
  if (!inserted) {
    // The log may not be usable yet at static initialisation; stderr is.
    std::fprintf(stderr, "[warning] behaviour type '%s' registered twice; the first is kept\n",
                 it->first.c_str());
  }
  return inserted;
}

std::unique_ptr<Behaviour> BehaviourRegistry::Create(std::string_view name) {
  auto it = Table().find(name);
  if (it == Table().end()) return nullptr;
  std::unique_ptr<Behaviour> b = it->second();
  // Points at the key inside the table, so entries must not be removed while behaviours exist.
  if (b) b->registeredName_ = &it->first;
  return b;
}

bool BehaviourRegistry::Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> BehaviourRegistry::Names() {
  std::vector<std::string> names;
  for (auto& [k, v] : Table()) names.push_back(k);
  return names;
}

}  // namespace engine

namespace rt {

namespace {
std::vector<ModuleEntry>& Modules() {
  static std::vector<ModuleEntry> modules;
  return modules;
}
}  // namespace

bool RegisterModule(const char* name, int order, ModuleFactory factory) {
  auto& m = Modules();
  // Inserting before the first larger order keeps the list sorted and equal orders in registration
  // sequence: adding 10 to 10, 20 puts it between them.
  auto it = std::find_if(m.begin(), m.end(), [&](const ModuleEntry& e) { return e.order > order; });
  m.insert(it, ModuleEntry{name, order, std::move(factory)});
  return true;
}

const std::vector<ModuleEntry>& RegisteredModules() { return Modules(); }

}  // namespace rt
