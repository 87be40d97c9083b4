// runtime/core/driver_registry.h: what modules and the game register through engine::Driver
// (commands, screen locators, inspectors, state parts). The driver in runtime/front reads it;
// modules only register, so they need the core and never the fronts.
//
// Rules:
// - Main thread only, like the commands themselves.
// - A command, locator or part may register another while it runs: copy the entry (or the list)
//   before calling it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/driver.h"

namespace rt {

struct DriverRegistry {
  std::vector<std::pair<std::string, engine::Driver::Command>> commands;
  std::vector<engine::Driver::ScreenLocator> locators;
  std::vector<engine::Driver::Inspector> inspectors;
  std::vector<engine::Driver::StatePart> stateParts;
};
DriverRegistry& DriverExtensions();

}  // namespace rt
