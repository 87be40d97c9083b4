// Physics cost per fixed step on the reference board (45 convex hulls of 24 vertices), and the
// cost of one ray cast through a screen point. Each figure is one 0.02 s step through the physics
// module, node transform sync included.
//
// The "Bullet" benchmarks run the same board in a plain Bullet world beside ours, as the reference.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/physics/board.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "runtime/core/engine.h"
#include "runtime/physics/physics_world.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<rt::Engine> MakeEngine() {
  rt::EngineOptions o;
  o.dataDir = (std::filesystem::temp_directory_path() / "tessaro-physics-bench").string();
  o.seeded = true;
  o.headless = true;
  return std::make_unique<rt::Engine>(o);
}

int CountAsleep(const std::vector<engine::Node*>& bodies) {
  int n = 0;
  for (auto* b : bodies) n += b->GetBehaviour<engine::Rigidbody>()->isSleeping();
  return n;
}

// Steps [from, to) of a fresh board, timed per step. Without `sleeping` no body may fall asleep,
// which shows what a settled pile costs when Bullet must still solve every contact.
void StepRange(benchmark::State& state, int from, int to, bool sleeping = true) {
  int asleep = 0, onPlatform = 0;
  for (auto _ : state) {
    auto engine = MakeEngine();
    auto bodies = bench::BuildReferenceBoard(TESSARO_REFERENCE_BOARD);
    if (!sleeping)
      for (auto* b : bodies) b->GetBehaviour<engine::Rigidbody>()->SetSleepThreshold(0);
    rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
    for (int i = 0; i < from; ++i) world.Step(0.02f);
    auto start = Clock::now();
    for (int i = from; i < to; ++i) world.Step(0.02f);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds / (to - from));
    asleep = CountAsleep(bodies);
    onPlatform = 0;
    for (auto* b : bodies) onPlatform += b->position().y > -0.1f;
  }
  state.counters["asleep"] = asleep;
  state.counters["on_platform"] = onPlatform;
}

void BM_StepWhileFalling(benchmark::State& state) { StepRange(state, 0, 100); }
void BM_StepSettled(benchmark::State& state) { StepRange(state, 300, 1300); }
void BM_StepAllAsleep(benchmark::State& state) { StepRange(state, 2000, 3000); }
void BM_StepSettledNeverSleeping(benchmark::State& state) { StepRange(state, 300, 1300, false); }

// Steps until every body sleeps (reported, not timed per step).
void BM_StepsUntilAllAsleep(benchmark::State& state) {
  int steps = 0;
  for (auto _ : state) {
    auto engine = MakeEngine();
    auto bodies = bench::BuildReferenceBoard(TESSARO_REFERENCE_BOARD);
    rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
    for (steps = 0; steps < 5000 && CountAsleep(bodies) < static_cast<int>(bodies.size()); ++steps)
      world.Step(0.02f);
  }
  state.counters["steps"] = steps;
}

// One ray through the screen point of a resting body from a camera above the board.
void BM_RaycastThroughScreenPoint(benchmark::State& state) {
  auto engine = MakeEngine();
  auto bodies = bench::BuildReferenceBoard(TESSARO_REFERENCE_BOARD);
  engine::Node* camNode = engine::Node::Create("Main Camera");
  camNode->SetPositionAndRotation({0, 10, 0}, engine::Quat::Euler(90, 0, 0));
  auto* cam = camNode->AddBehaviour<engine::Camera>();
  cam->isMain = true;
  rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
  for (int i = 0; i < 600; ++i) world.Step(0.02f);
  std::vector<engine::Vec2> points;
  for (auto* b : bodies) {
    engine::Vec3 s = cam->WorldToScreenPoint(b->position());
    points.push_back({s.x, s.y});
  }
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    engine::Ray ray = cam->ScreenPointToRay(points[i++ % points.size()]);
    auto hit = engine::Physics::Raycast(ray, 100);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Which body each iteration of the removal benchmarks takes: one of the ten highest at the start,
// the ones a player sees on top of the pile.
std::vector<int> TopBodies() {
  engine::Json board = bench::ReadBoard(TESSARO_REFERENCE_BOARD);
  std::vector<std::pair<float, int>> byHeight;
  for (size_t i = 0; i < board["bodies"].size(); ++i)
    byHeight.push_back({-board["bodies"][i]["pos"][1].get<float>(), int(i)});
  std::sort(byHeight.begin(), byHeight.end());
  std::vector<int> top;
  for (int i = 0; i < 10; ++i) top.push_back(byHeight[i].second);
  return top;
}

constexpr int kSettleSteps = 600;  // every body of the board sleeps by then
constexpr int kAfterSteps = 100;   // two seconds

// Two seconds of steps after one body of the settled board is taken out of physics the way a tap
// does it (kinematic, colliders off).
void BM_TwoSecondsAfterRemoval(benchmark::State& state) {
  const std::vector<int> top = TopBodies();
  int awakeAtEnd = 0, run = 0;
  size_t k = 0;
  for (auto _ : state) {
    auto engine = MakeEngine();
    auto bodies = bench::BuildReferenceBoard(TESSARO_REFERENCE_BOARD);
    rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
    for (int i = 0; i < kSettleSteps; ++i) world.Step(0.02f);
    engine::Node* taken = bodies[top[k++ % top.size()]];
    const int64_t before = world.stepsRun();
    auto start = Clock::now();
    taken->GetBehaviour<engine::Rigidbody>()->SetIsKinematic(true);
    taken->GetBehaviour<engine::Collider>()->SetEnabled(false);
    for (int i = 0; i < kAfterSteps; ++i) world.Step(0.02f);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() /
                           kAfterSteps);
    run = int(world.stepsRun() - before);
    awakeAtEnd = int(bodies.size()) - 1 - CountAsleep(bodies);
  }
  state.counters["steps_run"] = run;
  state.counters["awake_at_end"] = awakeAtEnd;
}

// The reference: the same board in plain Bullet with its defaults (2 s deactivation); the removed
// body's contacts are woken, as a removal must, and islands carry that through the pile.
void BM_BulletTwoSecondsAfterRemoval(benchmark::State& state) {
  const std::vector<int> top = TopBodies();
  engine::Json board = bench::ReadBoard(TESSARO_REFERENCE_BOARD);
  btConvexHullShape hull;
  for (const auto& p : board["hull_points"])
    hull.addPoint(btVector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>()), false);
  hull.recalcLocalAabb();
  hull.setMargin(0.01f);
  btBoxShape floor(btVector3(3, 0.25f, 3));
  int awakeAtEnd = 0;
  size_t k = 0;
  const btScalar ours = gDeactivationTime;
  gDeactivationTime = 2.0f;  // Bullet's default
  for (auto _ : state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    btRigidBody::btRigidBodyConstructionInfo floorInfo(0, nullptr, &floor);
    floorInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.25f, 0));
    floorInfo.m_friction = 1;
    btRigidBody platform(floorInfo);
    world.addRigidBody(&platform);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btVector3 inertia;
    hull.calculateLocalInertia(1, inertia);
    for (const auto& b : board["bodies"]) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &hull, inertia);
      const auto &p = b["pos"], &q = b["quat"];
      info.m_startWorldTransform = btTransform(
          btQuaternion(q[0].get<float>(), q[1].get<float>(), q[2].get<float>(), q[3].get<float>()),
          btVector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>()));
      info.m_friction = 1;
      info.m_linearDamping = info.m_angularDamping = 0.1f;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(bodies.back().get());
    }
    for (int i = 0; i < kSettleSteps; ++i) world.stepSimulation(0.02f, 0, 0.02f);
    btRigidBody* taken = bodies[top[k++ % top.size()]].get();
    auto start = Clock::now();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getBody0() == taken) const_cast<btCollisionObject*>(m->getBody1())->activate(true);
      if (m->getBody1() == taken) const_cast<btCollisionObject*>(m->getBody0())->activate(true);
    }
    world.removeRigidBody(taken);
    for (int i = 0; i < kAfterSteps; ++i) world.stepSimulation(0.02f, 0, 0.02f);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() /
                           kAfterSteps);
    awakeAtEnd = 0;
    for (auto& b : bodies) awakeAtEnd += b.get() != taken && b->isActive();
    for (auto& b : bodies)
      if (b.get() != taken) world.removeRigidBody(b.get());
    world.removeRigidBody(&platform);
  }
  gDeactivationTime = ours;
  state.counters["awake_at_end"] = awakeAtEnd;
}

BENCHMARK(BM_TwoSecondsAfterRemoval)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletTwoSecondsAfterRemoval)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWhileFalling)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepSettled)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepSettledNeverSleeping)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepAllAsleep)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepsUntilAllAsleep)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastThroughScreenPoint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
