// board/object_motion.h: decorations that spin (RotationFloat, RotateCol) and bob (RotationFloat),
// the merge burst, and the arcs that board objects fly along.
#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/tween.h"

// Turns about its own axes by rotationAngle * rotationSpeed degrees a second; when floating, bobs
// by flooatRadius around the height it woke at, moving its phase by perRadian each frame.
class RotationFloat : public engine::Behaviour {
 public:
  bool isRotate = true;
  engine::Vec3 rotationAngle{0, -10, 0};
  float rotationSpeed = 5;
  bool isFloat = false;
  float flooatRadius = 0.2f;
  float radian = 0;
  float perRadian = 0.03f;
  engine::Vec3 oldPos{};

  void Awake() override;
  void Update() override;
  void Reflect(engine::Fields& f) override;
};

enum class Zhou { x = 0, y = 1, z = 2 };

// Turns rotateSpeed degrees a second about one axis, of the world or of its own.
class RotateCol : public engine::Behaviour {
 public:
  int rotateSpeed = 30;
  Zhou zhou = Zhou::z;
  bool isWorld = true;

  void Update() override;
  void Reflect(engine::Fields& f) override;
};

// The merge effect's burst, played each time the pool hands the effect out: the ring flashes
// open and shrinks away, the sparkles and stars fly out, rise towards the camera, grow and
// shrink to nothing. Its children are the parts: "Ring", then "Sparkles" and "Stars" holding
// the pieces that fly. The whole burst is over after `duration`, well inside the pool lifetime.
class MergeBurst : public engine::Behaviour {
 public:
  float duration = 0.55f;
  float rise = 1.2f;    // world units towards the camera over the burst
  float spread = 1.5f;  // how far a piece flies out, relative to where it sits

  void OnEnable() override;
  void Update() override;
  void Reflect(engine::Fields& f) override;
  float elapsed() const { return elapsed_; }

 private:
  struct Part {
    engine::Node* node;
    engine::Vec3 home;
    engine::Vec3 scale;
  };
  void Capture();
  void Apply(float t);
  std::vector<Part> flyers_;
  engine::Node* ring_ = nullptr;
  engine::Vec3 ringScale_{1, 1, 1};
  bool captured_ = false;
  float elapsed_ = 0;
};

// A flight of a board object along an arc lifted towards the camera above the board, so it passes
// over the pile, the walls and the tray. Its visual part (child 0) turns and scales on the way,
// so a change of pose or size is never a one-frame jump.
struct ArcFlight {
  engine::Vec3 to;
  float lift = 2.5f;  // height of the arc above its higher end
  float duration = 0.2f;
  float apex = 0.5f;  // where along the way (0..1) the arc is highest
  float inward = 0;   // how far (0..1) the arc bows towards the middle of the screen (x = 0)
  engine::Quat visualFrom = engine::Quat::Identity();
  engine::Quat visualTo = engine::Quat::Identity();
  float scaleFrom = 1, scaleTo = 1;  // of the visual part
  float pop = 0;                     // extra growth at the very end (a merge's pop)
};

// Starts the flight with the tween package's default easing; the tween belongs to `obj`.
engine::Tween FlyArc(engine::Node* obj, const ArcFlight& flight);
// The point of the arc from `from` at eased time t (0..1).
engine::Vec3 ArcPoint(engine::Vec3 from, const ArcFlight& flight, float t);

// The pose of a tray object's visual part: the picture stands up facing the camera's side of the
// tray, its top downwards, so from the camera above the board it reads upright; the tray's spin
// about the world's up axis then turns it like a coin (front, edge, back) and never upside down.
inline constexpr float kTrayLean = 20;  // degrees back from standing upright
engine::Quat TrayPose();

// Whether the visual part (child 0) of a board object casts a shadow: off in the tray, where a
// shadow on the strip reads as dirt.
void SetCastsShadow(engine::Node* obj, bool casts);

// Keeps a falling board object out of sight near the camera: its visual part is hidden while the
// object is above `hideAbove`, grows in as it falls to `fullBelow` and is left at full size from
// then on (or as soon as the object is taken: its body turns kinematic).
class FallReveal : public engine::Behaviour {
 public:
  float hideAbove = 6.0f;
  float fullBelow = 3.5f;

  void Start() override;
  void Update() override;
  // Shows the visual part at full size for good.
  void Finish();
  bool done() const { return done_; }

 private:
  void Show(float size);
  bool done_ = false;
};
