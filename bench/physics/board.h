// bench/physics/board.h: the reference pile of 45 hull bodies on a 6 x 0.5 x 6 platform, built
// as engine nodes (the same work that plain Bullet is measured on).
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/node.h"
#include "engine/physics.h"

namespace bench {

// Throws when the file cannot be opened. The benchmarks also call it directly, for the raw
// positions and hull points.
inline engine::Json ReadBoard(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::stringstream text;
  text << in.rdbuf();
  return engine::Json::parse(text.str());
}

// Needs a live engine, which callers make first. The nodes come back in file order, so an index
// into the file's bodies also picks the node.
inline std::vector<engine::Node*> BuildReferenceBoard(const std::string& file) {
  engine::Json board = ReadBoard(file);
  std::vector<engine::Vec3> points;
  for (const auto& p : board["hull_points"]) points.push_back(p.get<engine::Vec3>());

  engine::Node* platform = engine::Node::Create("Platform");
  // Half the height of 0.5 below zero, which puts the top face at y = 0. It gets no Rigidbody, so
  // it stays put.
  platform->SetPosition({0, -0.25f, 0});
  auto* box = platform->AddBehaviour<engine::BoxCollider>();
  box->SetSize({6, 0.5f, 6});
  box->SetFriction(1);

  std::vector<engine::Node*> bodies;
  for (const auto& b : board["bodies"]) {
    engine::Node* n = engine::Node::Create("piece" + std::to_string(bodies.size()));
    n->SetPositionAndRotation(b["pos"].get<engine::Vec3>(), b["quat"].get<engine::Quat>());
    auto* hull = n->AddBehaviour<engine::HullCollider>();
    hull->SetPoints(points);
    hull->SetFriction(1);
    auto* rb = n->AddBehaviour<engine::Rigidbody>();
    // Mass, friction and both drags equal those of the plain Bullet board, so a change here must
    // be made there too.
    rb->SetMass(1);
    rb->SetDrag(0.1f);
    rb->SetAngularDrag(0.1f);
    bodies.push_back(n);
  }
  return bodies;
}

}  // namespace bench
