// engine/ui_widgets.h: pointer handlers and the widgets built on them: buttons, toggles,
// sliders, scroll views and pointer triggers.
//
// Rules:
// - A pointer event goes to the nearest node, from the hit graphic up to its canvas, that has an
//   enabled handler for that kind of event (so a label inside a button clicks the button).
// - A click is a press and a release on the same handler without a drag in between; a press that
//   is released outside its button does not click.
// - A drag goes to the nearest drag handler above the pressed graphic (a scroll view) once the
//   pointer moved `EventSystem::dragThreshold()` pixels; it cancels the pending click.
// - Widgets are non-interactable when `interactable` is off or an alpha group above says so.
// - Events (onClick, onValueChanged, triggers) run during the event pass, before game Update.
#pragma once

#include <string>

#include "engine/behaviour.h"
#include "engine/canvas.h"
#include "engine/math.h"
#include "engine/node.h"

namespace engine {

class Graphic;

struct PointerEvent {
  Vec2 position{};          // screen pixels, origin top-left
  Vec2 pressPosition{};     // where the press started
  Vec2 delta{};             // movement since the last event, screen pixels
  Node* pressed = nullptr;  // the node that took the press (valid during the call)
};

class PointerHandler {
 public:
  enum Kind : int { Down = 1, Up = 2, Click = 4, Enter = 8, Exit = 16, Drag = 32 };
  virtual ~PointerHandler() = default;
  // The kinds this handler takes (a bit set of Kind).
  virtual int pointerKinds() const = 0;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

// False when an alpha group above `node` (up to and including its root canvas) is not
// interactable.
bool GroupsAllowInteraction(const Node* node);

class Button : public Behaviour, public PointerHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, Scale = 2 };

  UIEvent<> onClick;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool IsInteractable() const;  // its own flag and the alpha groups above
  Transition transition() const { return transition_; }
  void SetTransition(Transition t);
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g);
  Color normalColor() const { return normalColor_; }
  Color pressedColor() const { return pressedColor_; }
  Color disabledColor() const { return disabledColor_; }
  void SetColors(Color normal, Color pressed, Color disabled);
  float pressedScale() const { return pressedScale_; }
  void SetPressedScale(float s);
  bool isPressed() const { return pressed_; }

  int pointerKinds() const override { return Down | Up | Click | Enter | Exit; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;
  void OnPointerEnter(const PointerEvent&) override;
  void OnPointerExit(const PointerEvent&) override;

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;  // follows interactable changes made by alpha groups

 private:
  void ApplyState();
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  Ref<Graphic> target_;
  Color normalColor_{1, 1, 1, 1};
  Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale_ = 0.92f;
  bool pressed_ = false, hovered_ = false, shownInteractable_ = true;
  bool scaled_ = false;
  Vec3 restScale_{1, 1, 1};
};

// A button that flips `isOn`; `graphic` shows while on.
class Toggle : public Behaviour, public PointerHandler {
 public:
  UIEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on, bool notify = true);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  Graphic* graphic() const;
  void SetGraphic(Graphic* g);

  int pointerKinds() const override { return Click; }
  void OnPointerClick(const PointerEvent&) override;
  void Reflect(Fields& f) override;
  void OnEnable() override;

 private:
  void ShowGraphic();
  bool isOn_ = true;
  bool interactable_ = true;
  Ref<Graphic> graphic_;
};

// Left to right. `fillRect` is stretched from its parent's left edge to the value; `handleRect`
// is anchored at the value. Pressing or dragging on the slider sets the value under the pointer.
class Slider : public Behaviour, public PointerHandler {
 public:
  UIEvent<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetRange(float min, float max);
  float value() const { return value_; }
  void SetValue(float v, bool notify = true);  // clamped, rounded with wholeNumbers
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  Node* fillRect() const { return fill_.get(); }
  Node* handleRect() const { return handle_.get(); }
  void SetFillRect(Node* n);
  void SetHandleRect(Node* n);

  int pointerKinds() const override { return Down | Drag; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void Reflect(Fields& f) override;
  void OnEnable() override;

 private:
  void SetFromPointer(Vec2 screen);
  void UpdateVisuals();
  float Constrain(float v) const;
  float min_ = 0, max_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  bool interactable_ = true;
  Ref<Node> fill_, handle_;
};

// A content rect dragged inside a viewport, with inertia and elastic or clamped edges.
class ScrollRect : public Behaviour, public PointerHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  UIEvent<Vec2> onValueChanged;  // the normalized position after a change

  Node* content() const { return content_.get(); }
  void SetContent(Node* n) { content_ = n; }
  Node* viewport() const;  // its own node when unset
  void SetViewport(Node* n) { viewport_ = n; }
  bool horizontal() const { return horizontal_; }
  bool vertical() const { return vertical_; }
  void SetDirections(bool horizontal, bool vertical);
  bool inertia() const { return inertia_; }
  void SetInertia(bool on) { inertia_ = on; }
  float decelerationRate() const { return decelerationRate_; }  // velocity kept after 1 s
  void SetDecelerationRate(float r) { decelerationRate_ = r; }
  float elasticity() const { return elasticity_; }  // seconds to spring back, roughly
  void SetElasticity(float e) { elasticity_ = e; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType t) { movementType_ = t; }

  Vec2 velocity() const { return velocity_; }  // canvas units a second
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }
  // The content's anchored position.
  Vec2 contentPosition() const;
  void SetContentPosition(Vec2 p);
  // 0..1 per axis: x 0 shows the left edge, y 0 shows the bottom edge (1 the top).
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 n);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);

  int pointerKinds() const override { return Down | Drag; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void Reflect(Fields& f) override;
  void Update() override;  // inertia, springs and onValueChanged
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vec2 min{}, max{};
  };
  bool ContentBounds(Bounds& content, Bounds& view) const;
  Vec2 OverEdge(Vec2 delta) const;  // how far the content is beyond the view after moving delta
  void MoveContent(Vec2 canvasDelta);
  Ref<Node> content_, viewport_;
  bool horizontal_ = false, vertical_ = true;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  float elasticity_ = 0.1f;
  MovementType movementType_ = MovementType::Elastic;
  Vec2 velocity_{};
  bool dragging_ = false;
  Vec2 lastPosition_{};
  Vec2 pointerStartCanvas_{}, contentStart_{};
  Vec2 reportedPosition_{};  // the normalized position onValueChanged last reported
};

// Pointer callbacks that game code adds at run time.
class EventTrigger : public Behaviour, public PointerHandler {
 public:
  enum class Type { PointerDown, PointerUp, PointerClick, PointerEnter, PointerExit };
  int Add(Type type, std::function<void(const PointerEvent&)> fn);
  void Remove(Type type, int id);
  void Clear();

  int pointerKinds() const override;
  void OnPointerDown(const PointerEvent& e) override { Fire(Type::PointerDown, e); }
  void OnPointerUp(const PointerEvent& e) override { Fire(Type::PointerUp, e); }
  void OnPointerClick(const PointerEvent& e) override { Fire(Type::PointerClick, e); }
  void OnPointerEnter(const PointerEvent& e) override { Fire(Type::PointerEnter, e); }
  void OnPointerExit(const PointerEvent& e) override { Fire(Type::PointerExit, e); }

 private:
  void Fire(Type type, const PointerEvent& e);
  UIEvent<const PointerEvent&> events_[5];
};

}  // namespace engine
