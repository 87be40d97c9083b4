// bench/board/bot.h: a greedy player for benchmarks. It taps, as soon as the board lets it, the
// object it can see whose kind it already holds most of in the tray.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/board/bench_game.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/physics.h"

namespace bench {

// The object to take next, or null when none is in sight; `screen` gets its screen point.
// `skip`: objects whose tap took nothing (a HUD button over them).
inline engine::Node* GreedyPick(GameCtrl& ctrl, engine::Vec2& screen,
                                const std::set<engine::Node*>& skip = {}) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return nullptr;
  std::map<std::string, int> held;
  for (auto& r : ctrl.ChooseProp)
    if (r) ++held[r->name()];
  // Best kinds first (ties in board order); the first one in sight is the pick, so a ray is cast
  // only until it is found.
  std::vector<std::pair<int, engine::Node*>> order;
  for (auto& r : ctrl.PingTaiProp)
    if (engine::Node* obj = r.get(); obj && !skip.count(obj))
      order.push_back({-held[obj->name()], obj});
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  engine::Node* best = nullptr;
  for (auto& [score, obj] : order) {
    engine::Vec3 s = cam->WorldToScreenPoint(obj->position());
    auto hit = engine::Physics::Raycast(cam->ScreenPointToRay({s.x, s.y}), 100);
    if (!hit || hit->node != obj) continue;  // covered by another object
    best = obj;
    screen = {s.x, s.y};
    break;
  }
  return best;
}

// Queues a tap as the driver does: down on the next frame, up on the one after.
inline void Tap(rt::Engine& engine, engine::Vec2 p) {
  using K = rt::InputEvent::Kind;
  engine.QueueInput({K::PointerMove, p}, 0);
  engine.QueueInput({K::PointerDown, p}, 0);
  engine.QueueInput({K::PointerUp, p}, 1);
}

}  // namespace bench
