// runtime/core/tween_runner.h: the list of live tweens, advanced once a frame after routines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/tween.h"

namespace rt {

// Entries are held through unique_ptr so that references to them survive growth of the list when a
// callback adds a tween.
class TweenRunner {
 public:
  struct Entry {
    uint64_t id = 0;
    engine::Ref<engine::Object> target;
    // Tells a tween that never had a target, which keeps running, from one whose target was
    // destroyed, which is dropped.
    bool hasTarget = false;
    float duration = 0, elapsed = 0, delay = 0;
    engine::Ease ease = engine::kDefaultEase;
    bool unscaled = false, begun = false, dead = false, yoyo = false;
    // loops is -1 for endless, otherwise at least 1; loopsDone counts passes already completed.
    int loops = 1, loopsDone = 0;
    std::function<void()> begin, onComplete, onUpdate;
    std::function<void(float)> apply;
  };

  static TweenRunner& Get();
  uint64_t Add(engine::Object* target, float duration, std::function<void()> begin,
               std::function<void(float)> apply);
  Entry* Find(uint64_t id);
  void Kill(uint64_t id, bool complete);
  int KillAll(engine::Object* target, bool complete);
  void Advance();
  int ActiveCount() const;
  void Clear();

 private:
  void Finish(Entry& e);
  std::vector<std::unique_ptr<Entry>> entries_;
  // Starts at 1 because Find treats 0 as no tween.
  uint64_t nextId_ = 1;
};

}  // namespace rt
