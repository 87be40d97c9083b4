/*
 * Holds the single registry that engine::Driver's static functions fill, plus helpers for reading
 * command arguments. The registry is a local static built on first use, so registering works at
 * any point of startup. Entries keep their registration order.
 */
#include "runtime/core/driver_registry.h"

namespace rt {

DriverRegistry& DriverExtensions() {
  static DriverRegistry r;
  return r;
}

}  // namespace rt

namespace engine {

using rt::DriverExtensions;

void Driver::Register(std::string name, Command command) {
  // Registering a known name replaces its command in place, so each name has one entry.
  for (auto& [n, c] : DriverExtensions().commands)
    if (n == name) {
      c = std::move(command);
      return;
    }
  DriverExtensions().commands.emplace_back(std::move(name), std::move(command));
}

void Driver::Unregister(const std::string& name) {
  std::erase_if(DriverExtensions().commands, [&](auto& e) { return e.first == name; });
}

void Driver::AddScreenLocator(ScreenLocator locator) {
  DriverExtensions().locators.push_back(std::move(locator));
}

std::optional<Vec2> Driver::ScreenPointOf(const Node& node) {
  auto locators = DriverExtensions().locators;  // a locator may register another
  // Asks in registration order; the first locator to return a point wins.
  for (auto& l : locators)
    if (auto p = l(node)) return p;
  return std::nullopt;
}

void Driver::AddInspector(Inspector inspector) {
  DriverExtensions().inspectors.push_back(std::move(inspector));
}

void Driver::AddStatePart(StatePart part) {
  DriverExtensions().stateParts.push_back(std::move(part));
}

// A missing or mistyped argument throws DriverError naming the field; nothing is converted, so the
// string "5" is refused.
double Driver::Number(const Json& r, const char* name) {
  auto it = r.find(name);
  if (it == r.end() || !it->is_number())
    throw DriverError(std::string("\"") + name + "\" must be a number");
  return it->get<double>();
}

std::string Driver::String(const Json& r, const char* name) {
  auto it = r.find(name);
  if (it == r.end() || !it->is_string())
    throw DriverError(std::string("\"") + name + "\" must be a string");
  return it->get<std::string>();
}

}  // namespace engine
