// engine/driver.h: the automation driver's extension points.
//
// The driver reads one JSON command a line and answers one JSON object a line. Game and engine
// modules register more commands ("board", "ads", "screenshot") and teach it where a node is on
// screen and what to report about it.
//
// Rules:
// - Commands run on the main thread between frames.
// - A command answers a JSON object; the driver adds "ok": true in front. To fail, throw
//   `DriverError` (or any exception): the answer is {"ok": false, "error": what()}.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/json.h"
#include "engine/math.h"

namespace engine {

class Node;

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Driver {
 public:
  using Command = std::function<Json(const Json& request)>;
  // Replaces a command of the same name.
  static void Register(std::string name, Command command);
  static void Unregister(const std::string& name);

  // Where a node is on screen (UI rect centre, or a 3D position through the main camera).
  // Locators are asked in order; the first answer wins.
  using ScreenLocator = std::function<std::optional<Vec2>(const Node& node)>;
  static void AddScreenLocator(ScreenLocator locator);
  static std::optional<Vec2> ScreenPointOf(const Node& node);

  // Adds members to `find` answers (for example "text" of a label).
  using Inspector = std::function<void(const Node& node, Json& answer)>;
  static void AddInspector(Inspector inspector);

  // Adds members to the state that the `hash` command digests (level, board objects, ledger...).
  // Parts run in the order they were added; each writes what it owns into `state`.
  using StatePart = std::function<void(Json& state)>;
  static void AddStatePart(StatePart part);

  // Request helpers for command implementations: a member of the given type or DriverError.
  static double Number(const Json& request, const char* name);
  static std::string String(const Json& request, const char* name);
};

}  // namespace engine
