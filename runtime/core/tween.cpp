/*
 * Animates values over time. The functions in the tween namespace build a pair of callbacks, one
 * that captures the start value and one that applies a blend, and hand them to the single
 * TweenRunner, which keeps them as entries. Advance moves the live entries forward by one frame,
 * shapes their progress with Evaluate and calls the callbacks. A Tween is only an id: its setters
 * look the entry up again, so they do nothing once the tween has ended. Ended entries are marked
 * dead first and erased at the end of Advance.
 */
#include "engine/tween.h"

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/time.h"
#include "runtime/core/tween_runner.h"
#include "runtime/core/world.h"

namespace engine {

// Maps progress to a blend factor. Input is clamped to 0..1, but the result may leave that range:
// InBack at 0.5 gives about -0.088, and the elastic curves overshoot too, so setters must accept
// values beyond both ends.
float Evaluate(Ease ease, float t) {
  t = Clamp01(t);
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3;
  // Four parabolas that each meet the next at height 1. At x = 1/2.75 the first gives 7.5625 /
  // 7.5625 = 1; the later ones are shifted to their own centre and raised by 0.75, 0.9375 and
  // 0.984375, so the bounces get smaller and x = 1 lands on 1.
  auto outBounce = [](float x) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) {
      x -= 1.5f / d1;
      return n1 * x * x + 0.75f;
    }
    if (x < 2.5f / d1) {
      x -= 2.25f / d1;
      return n1 * x * x + 0.9375f;
    }
    x -= 2.625f / d1;
    return n1 * x * x + 0.984375f;
  };
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The InOut curves join two halves at 0.5. Here t = 0.25 gives 0.125 and t = 0.75 gives 1 -
      // 0.25 / 2 = 0.875, its mirror image.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InExpo:
      // The power alone would give 2^-10, about 0.001, at t = 0, so the end point is handled apart
      // to start exactly at 0. The other exponential and elastic cases pin their ends for the same
      // reason.
      return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
      return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InBounce:
      // Runs the out curve backwards in time and upside down, so the small bounces come first.
      return 1 - outBounce(1 - t);
    case Ease::OutBounce:
      return outBounce(t);
  }
  return t;
}

}  // namespace engine

namespace rt {

namespace {
// Who a failing tween belongs to, for its error line: "tween of node \"Coin\"",
// "tween of Image on node \"Bar\"".
std::string TweenOwner(const TweenRunner::Entry& e) {
  // Tested before the reference, because a tween made without a target and one whose target died
  // both yield null from get().
  if (!e.hasTarget) return "tween without a target";
  engine::Object* target = e.target.get();
  if (!target) return "tween of a destroyed object";
  if (auto* node = dynamic_cast<engine::Node*>(target))
    return "tween of node \"" + node->name() + "\"";
  if (auto* b = dynamic_cast<engine::Behaviour*>(target)) {
    std::string owner = "tween of " + b->typeName();
    if (b->node()) owner += " on node \"" + b->node()->name() + "\"";
    return owner;
  }
  return "tween of " + engine::TypeName(typeid(*target));
}
}  // namespace

TweenRunner& TweenRunner::Get() {
  static TweenRunner r;
  return r;
}

// Dead entries stay in the list until the end of Advance but are hidden here, so a handle used
// from a callback cannot revive or change a finished tween. Id 0 stands for no tween.
TweenRunner::Entry* TweenRunner::Find(uint64_t id) {
  if (id == 0) return nullptr;
  for (auto& e : entries_)
    if (e->id == id && !e->dead) return e.get();
  return nullptr;
}

// Only stores the entry; neither callback runs before a later Advance or a completing Kill. That
// leaves the caller time to chain setters such as SetDelay on the returned tween.
uint64_t TweenRunner::Add(engine::Object* target, float duration, std::function<void()> begin,
                          std::function<void(float)> apply) {
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->target = target;
  e->hasTarget = target != nullptr;
  e->duration = std::max(0.0f, duration);
  e->begin = std::move(begin);
  e->apply = std::move(apply);
  uint64_t id = e->id;
  entries_.push_back(std::move(e));
  return id;
}

// With complete set, the tween jumps to its end and fires onComplete; otherwise it stops where it
// is. The entry is marked, not erased, since this may be called from a callback while Advance
// walks the list.
void TweenRunner::Kill(uint64_t id, bool complete) {
  Entry* e = Find(id);
  if (!e) return;
  if (complete) Finish(*e);
  e->dead = true;
}

void TweenRunner::Finish(Entry& e) {
  if (e.dead) return;
  // Marked before any callback runs, so a callback that kills the same tween finds nothing and
  // cannot complete it twice.
  e.dead = true;
  if (e.hasTarget && !e.target) return;
  // A tween killed during its delay has not captured its start value yet, and apply needs it.
  if (!e.begun) {
    e.begun = true;
    if (e.begin) e.begin();
  }
  // An even number of yoyo loops ends where it began: with loops = 2 the value goes out and back,
  // so the final blend is 0. Endless loops (-1) finish at 1.
  bool yoyoBack = e.yoyo && e.loops > 0 && e.loops % 2 == 0;
  if (e.apply) e.apply(engine::Evaluate(e.ease, yoyoBack ? 0.0f : 1.0f));
  if (e.onComplete) {
    auto fn = e.onComplete;
    fn();
  }
}

void TweenRunner::Advance() {
  // Tweens added by callbacks land beyond n and wait for the next call. The list may reallocate
  // meanwhile, but e stays valid because entries are held by pointer.
  const size_t n = entries_.size();
  const float scaled = engine::Time::deltaTime();
  const float unscaled = engine::Time::unscaledDeltaTime();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.dead) continue;
    if (e.hasTarget && !e.target) {
      e.dead = true;  // the target is gone: drop quietly
      continue;
    }
    float dt = e.unscaled ? unscaled : scaled;
    try {
      if (e.delay > 0) {
        e.delay -= dt;
        if (e.delay > 0) continue;
        // The part of the frame left after the delay counts as play time: 0.1 s of delay and a
        // 0.25 s frame leave dt = 0.15.
        dt = -e.delay;
        e.delay = 0;
      }
      // The start value is read here, after the delay, so changes made to the target while waiting
      // are respected.
      if (!e.begun) {
        e.begun = true;
        if (e.begin) e.begin();
      }
      e.elapsed += dt;
      bool done = false;
      // A zero duration counts as finished at once and avoids the division.
      float t = e.duration > 0 ? e.elapsed / e.duration : 1.0f;
      if (t >= 1) {
        if (e.loops == -1 || e.loopsDone + 1 < e.loops) {
          ++e.loopsDone;
          // Time past the end carries into the next loop, so looping does not drift: elapsed 1.25
          // with duration 1 continues at 0.25. The lower bound keeps fmod from dividing by zero.
          e.elapsed = std::fmod(e.elapsed, std::max(e.duration, 1e-6f));
          t = e.duration > 0 ? e.elapsed / e.duration : 0.0f;
          if (!e.yoyo && e.begin) e.begin();  // restart from the start values
        } else {
          t = 1;
          done = true;
        }
      }
      // Odd passes of a yoyo run in reverse. On the last of two loops t is 1 and the blend is 1 -
      // 1 = 0, which agrees with Finish.
      bool backwards = e.yoyo && (e.loopsDone % 2 == 1);
      float shaped = engine::Evaluate(e.ease, backwards ? 1 - t : t);
      if (e.apply) e.apply(shaped);
      if (e.onUpdate) e.onUpdate();
      if (done) {
        // Set before onComplete, so IsActive is already false inside the callback.
        e.dead = true;
        if (e.onComplete) {
          auto fn = e.onComplete;
          fn();
        }
      }
    } catch (...) {
      // A tween that throws is dropped, so it reports once rather than each frame, and the
      // remaining tweens still advance.
      e.dead = true;
      engine::World::ReportException(TweenOwner(e));
    }
  }
  // Erasing waits until the walk is over, because it shifts the indices.
  std::erase_if(entries_, [](const auto& e) { return e->dead; });
}

int TweenRunner::KillAll(engine::Object* target, bool complete) {
  int count = 0;
  // Ids are gathered first, since completing a tween runs callbacks that may add entries and break
  // an iteration over the list. The Kill by id is harmless if an earlier callback already ended
  // that tween.
  std::vector<uint64_t> ids;
  for (auto& e : entries_)
    if (!e->dead && e->hasTarget && e->target.get() == target) ids.push_back(e->id);
  for (uint64_t id : ids) {
    Kill(id, complete);
    ++count;
  }
  return count;
}

int TweenRunner::ActiveCount() const {
  int n = 0;
  for (auto& e : entries_)
    if (!e->dead) ++n;
  return n;
}

void TweenRunner::Clear() { entries_.clear(); }

}  // namespace rt

namespace engine {

using rt::TweenRunner;

Tween& Tween::SetEase(Ease ease) {
  if (auto* e = TweenRunner::Get().Find(id_)) e->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(float s) {
  if (auto* e = TweenRunner::Get().Find(id_)) e->delay = std::max(0.0f, s);
  return *this;
}
Tween& Tween::SetUnscaled(bool u) {
  if (auto* e = TweenRunner::Get().Find(id_)) e->unscaled = u;
  return *this;
}
Tween& Tween::SetLoops(int loops, bool yoyo) {
  if (auto* e = TweenRunner::Get().Find(id_)) {
    // Advance tests for exactly -1, so any negative count is folded to it: -3 becomes -1, and 0
    // becomes 1.
    e->loops = loops < 0 ? -1 : std::max(1, loops);
    e->yoyo = yoyo;
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto* e = TweenRunner::Get().Find(id_)) e->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (auto* e = TweenRunner::Get().Find(id_)) e->onUpdate = std::move(fn);
  return *this;
}
void Tween::Kill(bool complete) { TweenRunner::Get().Kill(id_, complete); }
bool Tween::IsActive() const { return TweenRunner::Get().Find(id_) != nullptr; }

Tween Tween::Custom(Object* target, float duration, std::function<void()> begin,
                    std::function<void(float)> apply) {
  return Tween(TweenRunner::Get().Add(target, duration, std::move(begin), std::move(apply)));
}

namespace tween {

namespace {
// Shared core of the node tweens: get reads the current value, set writes one, and mix blends from
// start to target. V is whatever type get returns. A null node yields a default Tween and
// registers nothing.
template <class Get, class Set, class Mix>
Tween Between(Node* node, float duration, Get get, Set set, Mix mix) {
  if (!node) return {};
  Ref<Node> ref(node);
  using V = decltype(get(*node));
  // Shared by both callbacks: begin fills it in and apply reads it on later frames.
  auto from = std::make_shared<V>();
  return Tween::Custom(
      node, duration, [ref, from, get] { *from = get(*ref); },
      [ref, from, set, mix](float t) { set(*ref, mix(*from, t)); });
}
}  // namespace

Tween Move(Node* node, Vec3 to, float d) {
  return Between(
      node, d, [](Node& n) { return n.position(); }, [](Node& n, Vec3 v) { n.SetPosition(v); },
      [to](Vec3 from, float t) { return Lerp(from, to, t); });
}
Tween LocalMove(Node* node, Vec3 to, float d) {
  return Between(
      node, d, [](Node& n) { return n.localPosition(); },
      [](Node& n, Vec3 v) { n.SetLocalPosition(v); },
      [to](Vec3 from, float t) { return Lerp(from, to, t); });
}
// Slerp blends the orientations themselves, so full turns are lost; use the Euler overload to
// spin.
Tween Rotate(Node* node, Quat to, float d) {
  return Between(
      node, d, [](Node& n) { return n.rotation(); }, [](Node& n, Quat q) { n.SetRotation(q); },
      [to](Quat from, float t) { return Slerp(from, to, t); });
}
Tween Rotate(Node* node, Vec3 eulerTo, float d) {
  // Euler targets interpolate the angles themselves, so a 360 degree spin really spins.
  return Between(
      node, d, [](Node& n) { return n.eulerAngles(); },
      [](Node& n, Vec3 e) { n.SetEulerAngles(e); },
      [eulerTo](Vec3 from, float t) { return Lerp(from, eulerTo, t); });
}
Tween LocalRotate(Node* node, Vec3 eulerTo, float d) {
  return Between(
      node, d, [](Node& n) { return n.localEulerAngles(); },
      [](Node& n, Vec3 e) { n.SetLocalEulerAngles(e); },
      [eulerTo](Vec3 from, float t) { return Lerp(from, eulerTo, t); });
}
Tween Scale(Node* node, Vec3 to, float d) {
  return Between(
      node, d, [](Node& n) { return n.localScale(); }, [](Node& n, Vec3 v) { n.SetLocalScale(v); },
      [to](Vec3 from, float t) { return Lerp(from, to, t); });
}
Tween Scale(Node* node, float to, float d) { return Scale(node, Vec3{to, to, to}, d); }

// The target is what gets checked for life; g is kept as a raw pointer, so it must live at least
// as long as target. Usually both are the same object seen through two types. Fill follows the
// same rule.
Tween Fade(Object* target, Fadable* g, float to, float d) {
  if (!target || !g) return {};
  auto from = std::make_shared<float>(0.0f);
  return Tween::Custom(
      target, d, [g, from] { *from = g->alpha(); },
      [g, from, to](float t) { g->SetAlpha(Lerp(*from, to, t)); });
}
Tween Fill(Object* target, Fillable* g, float to, float d) {
  if (!target || !g) return {};
  auto from = std::make_shared<float>(0.0f);
  return Tween::Custom(
      target, d, [g, from] { *from = g->fillAmount(); },
      [g, from, to](float t) { g->SetFillAmount(Lerp(*from, to, t)); });
}
// The start value is given rather than read, so there is no begin step. A null target is allowed
// and means the tween is not tied to an object's life.
Tween Float(Object* target, float from, float to, float d, std::function<void(float)> set) {
  return Tween::Custom(target, d, nullptr,
                       [from, to, set = std::move(set)](float t) { set(Lerp(from, to, t)); });
}
int KillAll(Object* target, bool complete) { return TweenRunner::Get().KillAll(target, complete); }
int ActiveCount() { return TweenRunner::Get().ActiveCount(); }

}  // namespace tween
}  // namespace engine
