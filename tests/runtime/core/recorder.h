// A behaviour that writes every hook it gets into a shared journal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"

namespace tessaro::test {

using Journal = std::vector<std::string>;

class Recorder : public engine::Behaviour {
 public:
  Recorder() = default;
  Recorder(std::shared_ptr<Journal> j, std::string name)
      : journal(std::move(j)), tag(std::move(name)) {}
  // Shared, so recorders handed the same journal interleave in call order, and the entries can
  // outlive the behaviour that wrote them. It is null after default construction.
  std::shared_ptr<Journal> journal;
  std::string tag;
  // Mutes FixedUpdate and Update only; the other hooks are noted regardless.
  bool recordFrames = true;

  // Joins tag and hook with a dot, so tag "door" gives "door.Awake". Without a journal the hook is
  // dropped.
  void Note(const std::string& hook) {
    if (journal) journal->push_back(tag + "." + hook);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    if (recordFrames) Note("FixedUpdate");
  }
  void Update() override {
    if (recordFrames) Note("Update");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
};

}  // namespace tessaro::test
