// engine/math.h: small value types for positions, rotations, colours and transforms.
//
// Rules:
// - Left-handed world as in most game engines: +X right, +Y up, +Z forward; a camera looks
//   along its local +Z. Rotations are unit quaternions.
// - Matrices are column-major (m[col*4+row]) and multiply column vectors: p' = M * p.
// - Everything here is header-only and allocation-free.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// Supplies the arithmetic behind node transforms, colours and rectangles. Angles enter in degrees,
// become quaternions through AngleAxis and turn vectors through Quat's operator*, while Mat4 holds
// a whole transform in one value. Default construction gives a neutral value: zero vectors, no
// rotation, the identity matrix, opaque white. Quaternion and matrix products apply their
// right-hand operand first, so the order of factors matters. Equality compares components exactly,
// so values that went through rounding may differ where they look equal.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Precondition: s is not zero. Nothing checks it, and a zero spreads infinities or NaN into
  // later results.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};
// Multiplies axis by axis, {2, 3} with {4, 5} giving {8, 15}; the vector's operator* takes a
// single factor.
inline constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // Saves the square root when only comparing lengths; the limit must then be squared too, 25 for
  // a distance of 5.
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  Vec3 Normalized() const {
    float l = Length();
    // A length too small to divide by yields the zero vector, as does a NaN length, which fails
    // the comparison. Callers therefore can't assume that the result has length 1.
    return l > 1e-12f ? *this / l : Vec3{};
  }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
};
inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Swapping the arguments flips the sign. Cross(Right, Up) is (0, 0, 1), which is Forward.
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
// t is not clamped: from 10 to 20, t = 1.5 gives 25. Pass it through Clamp01 to stay between the
// ends.
inline constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// NaN fails both comparisons and comes back unchanged.
inline constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vec4&) const = default;
};

// Linear-space colour with alpha, components 0..1.
struct Color {
  // White is the neutral tint: multiplying by it leaves a colour as it was.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  // From 0xRRGGBB / 0xRRGGBBAA style bytes.
  static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
    // The float divisor avoids integer division: 51 gives 0.2, not 0. Values outside 0..255 are
    // not clamped, and no gamma conversion happens here.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};
// Alpha is blended like the other channels, without premultiplying, so halfway from White to Clear
// is half-transparent grey, not half-transparent white.
inline constexpr Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;
  static constexpr Quat Identity() { return {}; }

  // The result turns by q first, then by this quaternion. Rounding slowly moves long chains of
  // products away from unit length; Normalized restores it.
  constexpr Quat operator*(Quat q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Expands q * v * conjugate(q) into two cross products, which holds only for a unit quaternion.
  // For 90 degrees about Y and v = (0, 0, 1), t is (1.414, 0, 0), and the sum (0, 0, 1) + (1, 0,
  // 0) + (0, 0, -1) gives (1, 0, 0).
  constexpr Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
  }
  // Equals the inverse rotation only at unit length.
  constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
  Quat Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion too short to divide by becomes the identity, so the result is still a usable
    // rotation.
    return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  static Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    // Quaternions store half the angle, since operator* applies them twice. A zero axis makes the
    // vector part zero, which turns nothing.
    float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation about Z, then X, then Y (the usual game-engine Euler order), in degrees.
  static Quat Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first. With x = 90 and y = 90, Forward tips to straight down and
    // the Y turn then leaves it there; the reverse order would end at Right.
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
  }
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
  Vec3 EulerAngles() const;
  // Rotation that looks along `forward` with `up` as close to up as possible.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
};
// Gives 1 for equal unit quaternions and -1 for opposite signs, though q and -q are the same
// rotation.
inline constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat Slerp(Quat a, Quat b, float t);
float Angle(Quat a, Quat b);  // degrees between two rotations

// Column-major 4x4 matrix.
struct Mat4 {
  // Each group of four is a column, so the translation sits in m[12] to m[14], where
  // Node::position() reads it.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 Identity() { return {}; }
  // Takes the row first, although storage runs by column: (0, 3) is m[12]. Indices must be 0..3;
  // they are not checked.
  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const;
  Vec3 MultiplyPoint(Vec3 p) const;     // with perspective divide
  Vec3 MultiplyPoint3x4(Vec3 p) const;  // affine
  Vec3 MultiplyVector(Vec3 v) const;
  Vec4 operator*(Vec4 v) const;
  Mat4 Inverse() const;
  Mat4 Transposed() const;
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  static Mat4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // World-to-view matrix of a camera at `eye` with rotation `rot` (looks along rot * +Z).
  static Mat4 View(Vec3 eye, Quat rot);
};

// Axis-aligned rectangle: x, y is the minimum corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // All four edges count as inside, so rectangles sharing a border both contain its points. A
  // negative width or height contains nothing.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

}  // namespace engine
