// engine/tween.h: tweens: move, rotate, scale, fade and fill over a duration with easings.
//
//   engine::tween::Move(node, {0, 2, 0}, 0.2f).SetEase(Ease::OutBack).OnComplete([] { ... });
//
// Rules:
// - Start values are taken when the tween starts (after its delay), like the usual packages.
// - A tween dies with its target: when the target object is destroyed the tween is dropped
//   without running its completion.
// - `Kill(false)` stops where it is; `Kill(true)` jumps to the end and runs the completion.
// - Tweens advance after routines, in scaled time unless `SetUnscaled(true)`.
// - A handle to a finished or killed tween is inert: its setters and Kill do nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Node;

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InBounce,
  OutBounce,
};
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float Evaluate(Ease ease, float t);  // t in 0..1

// Things whose alpha or fill a tween can drive (UI graphics and alpha groups implement these).
class Fadable {
 public:
  virtual ~Fadable() = default;
  virtual float alpha() const = 0;
  virtual void SetAlpha(float a) = 0;
};
class Fillable {
 public:
  virtual ~Fillable() = default;
  virtual float fillAmount() const = 0;
  virtual void SetFillAmount(float f) = 0;
};

class Tween {
 public:
  Tween() = default;
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  Tween& SetUnscaled(bool unscaled = true);
  Tween& SetLoops(int loops, bool yoyo = false);  // -1: forever
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  void Kill(bool complete = false);
  bool IsActive() const;
  uint64_t id() const { return id_; }
  explicit operator bool() const { return IsActive(); }

  // Lower level: drives `apply(eased t)` for `duration` while `target` lives. `begin` runs once
  // when the tween starts, to capture start values.
  static Tween Custom(Object* target, float duration, std::function<void()> begin,
                      std::function<void(float)> apply);

 private:
  explicit Tween(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

namespace tween {
Tween Move(Node* node, Vec3 to, float duration);
Tween LocalMove(Node* node, Vec3 to, float duration);
Tween Rotate(Node* node, Vec3 eulerTo, float duration);
Tween LocalRotate(Node* node, Vec3 eulerTo, float duration);
Tween Rotate(Node* node, Quat to, float duration);
Tween Scale(Node* node, Vec3 to, float duration);
Tween Scale(Node* node, float to, float duration);
// `target` is the object whose life bounds the tween (the graphic behaviour itself).
Tween Fade(Object* target, Fadable* graphic, float to, float duration);
Tween Fill(Object* target, Fillable* graphic, float to, float duration);
template <class G>
Tween Fade(G* graphic, float to, float duration) {
  return Fade(graphic, graphic, to, duration);
}
template <class G>
Tween Fill(G* graphic, float to, float duration) {
  return Fill(graphic, graphic, to, duration);
}
// A plain value from `from` to `to`.
Tween Float(Object* target, float from, float to, float duration, std::function<void(float)> set);
// Kills every tween of `target`; returns how many.
int KillAll(Object* target, bool complete = false);
int ActiveCount();
}  // namespace tween

}  // namespace engine
