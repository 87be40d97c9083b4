// runtime/render/shaders.h: shader bodies in the GLSL ES 3.00 subset. The renderer puts
// "#version 300 es" or "#version 330 core" in front, so one source serves GLES and desktop GL.
#pragma once

namespace rt::shaders {

// kLitFragment and kOutlineFragment call these functions without declaring them, so this text has
// to come before theirs. Shoulder meets the straight line at 0.8 in both value and slope, which
// hides the join: 1.0 becomes about 0.93 and large values approach 1.0. ToSrgb clamps first
// because pow is undefined for a negative base.
inline constexpr const char* kCommon = R"(
precision highp float;
// Values above 0.8 roll off smoothly towards white instead of clipping.
vec3 Shoulder(vec3 c) {
  return mix(c, 0.8 + 0.2 * (1.0 - exp(-(c - 0.8) / 0.2)), step(vec3(0.8), c));
}
vec3 ToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
)";

// vLight goes out undivided and Shadow divides by w per fragment, since a divided position would
// not interpolate correctly under perspective. Normals take their own matrix because uModel would
// tilt them off the surface when its scale differs between axes.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv;
  vLight = uLightViewProj * w;
  gl_Position = uViewProj * w;
}
)";

// uLightDir and uFillDir are used as they come, so they must have unit length. Shadow counts
// anything outside the light's map as lit, and its bias grows from 0.0008 facing the light to
// 0.0033 at grazing angles. The grid offsets are -3, -1, 1 and 3 texels, so the four early taps
// are its corners. A point light at half its range fades to 0.5 * 0.5 = 0.25; the range divides,
// so an active light's must not be zero.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColor;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadow;
uniform vec4 uColor;
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uRimColor;    // colour times intensity
uniform vec3 uCamPos;
uniform float uShadowOn;
uniform vec2 uShadowTexel;
uniform int uFillCount;  // further directional lights: no shadows
uniform vec3 uFillDir[2];
uniform vec3 uFillColor[2];
uniform int uPointCount;  // point lights: colour times intensity, fading to nothing at range
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
float Shadow(vec3 n, vec3 l) {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  float bias = 0.0008 + 0.0025 * (1.0 - clamp(dot(n, l), 0.0, 1.0));
  // Four corner taps first: where they agree (fully lit or fully shadowed, most of the
  // screen) that is the answer; only penumbra pixels pay for the 4 x 4 bilinear comparisons,
  // 2 texels apart (a smooth edge about eight texels wide).
  float corners = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(i == 1 || i == 3 ? 3.0 : -3.0, i >= 2 ? 3.0 : -3.0) * uShadowTexel;
    corners += texture(uShadow, vec3(p.xy + o, p.z - bias));
  }
  if (corners < 0.001 || corners > 3.999) return corners * 0.25;
  float lit = 0.0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      vec2 o = (vec2(float(x), float(y)) - 1.5) * 2.0 * uShadowTexel;
      lit += texture(uShadow, vec3(p.xy + o, p.z - bias));
    }
  return lit / 16.0;
}
void main() {
  vec4 albedo = texture(uTex, vUv) * uColor;
  vec3 n = normalize(vNormal);
  vec3 l = -uLightDir;
  vec3 v = normalize(uCamPos - vWorld);
  float ndl = max(dot(n, l), 0.0);
  // Faces turned from the light take none of it: their shadow lookup would be wasted.
  float lit = uShadowOn > 0.5 && ndl > 0.0 ? Shadow(n, l) : 1.0;
  // Shadows never go fully black: the hemisphere ambient fills them.
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(l + v);
  float spec = pow(max(dot(n, h), 0.0), 40.0) * 0.12 * ndl * lit;
  float facing = 1.0 - max(dot(n, v), 0.0);
  float rim = facing * facing * facing;
  vec3 points = vec3(0.0);
  for (int i = 0; i < 2; ++i) {
    if (i >= uFillCount) break;
    points += uFillColor[i] * max(dot(n, -uFillDir[i]), 0.0);
  }
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 d = uPointPos[i] - vWorld;
    float fade = clamp(1.0 - length(d) / uPointRange[i], 0.0, 1.0);
    points += uPointColor[i] * max(dot(n, normalize(d)), 0.0) * fade * fade;
  }
  vec3 c = albedo.rgb * (uLightColor * ndl * lit + ambient + points) + uLightColor * spec + uRimColor * rim;
  fragColor = vec4(ToSrgb(Shoulder(c)), albedo.a);
}
)";

// Reads only aPos, at the location kLitVertex also uses, so a mesh laid out for the lit shader can
// feed this one with its other attributes unused.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// Writes uColor as given, without ToSrgb. A mask value has to survive unchanged, because
// kOutlineFragment compares the stored red with uValue to within 0.002.
inline constexpr const char* kMaskFragment = R"(
out vec4 fragColor;
uniform vec4 uColor;
void main() { fragColor = uColor; }
)";

// Needs no vertex attributes, just a draw of three vertices. IDs 0, 1 and 2 give p = (0,0), (2,0)
// and (0,2), so clip positions (-1,-1), (3,-1) and (-1,3): one triangle over the whole screen,
// with vUv running from 0 to 1 across the visible part.
inline constexpr const char* kFullscreenVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Pixels inside the shape are discarded, so the outline grows outwards only. Other pixels look in
// 16 directions, 0.3926991 radians (22.5 degrees) apart, at full and at half width. Of those 32
// reads, three hits give half of uColor's alpha and six or more give all of it.
inline constexpr const char* kOutlineFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uMask;  // each outline's meshes hold its own value (nearest filtering)
uniform vec2 uTexel;
uniform float uWidth;
uniform float uValue;
uniform vec4 uColor;
bool Mine(vec2 uv) { return abs(texture(uMask, uv).r - uValue) < 0.002; }
void main() {
  vec2 uv = gl_FragCoord.xy * uTexel;
  if (Mine(uv)) discard;
  float hits = 0.0;
  for (int i = 0; i < 16; ++i) {
    float a = float(i) * 0.3926991;
    vec2 d = vec2(cos(a), sin(a)) * uTexel;
    hits += Mine(uv + d * uWidth) ? 1.0 : 0.0;
    hits += Mine(uv + d * uWidth * 0.5) ? 1.0 : 0.0;
  }
  if (hits < 0.5) discard;
  // A few hits only at the outer rim: that softens the edge.
  fragColor = vec4(ToSrgb(uColor.rgb), uColor.a * clamp(hits / 6.0, 0.0, 1.0));
}
)";

// v is flipped after the mix, so uRect counts it from the opposite edge to the texture lookup:
// with uRect (0,0,1,1) the lower left of the screen reads texture coordinate (0,1).
inline constexpr const char* kImageFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uRect;  // u0, v0, u1, v1 of the picture inside the full-screen triangle
void main() {
  vec2 uv = mix(uRect.xy, uRect.zw, vUv);
  fragColor = texture(uTex, vec2(uv.x, 1.0 - uv.y));
}
)";

// Edge smoothing after the fact (fast approximate anti-aliasing): along an edge found from the
// luma of the four diagonal neighbours, blend two or four taps, unless that strays outside the
// local luma range. A fraction of the cost of multisampling on a software renderer.
inline constexpr const char* kFxaaFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;  // linear filtering
uniform vec2 uTexel;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 uv = gl_FragCoord.xy * uTexel;
  // The pixel and its diagonal neighbours sit on texel centres: fetched without filtering.
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 top = textureSize(uTex, 0) - 1;
  vec3 m = texelFetch(uTex, p, 0).rgb;
  float lNW = Luma(texelFetch(uTex, clamp(p + ivec2(-1, 1), ivec2(0), top), 0).rgb);
  float lNE = Luma(texelFetch(uTex, clamp(p + ivec2(1, 1), ivec2(0), top), 0).rgb);
  float lSW = Luma(texelFetch(uTex, clamp(p + ivec2(-1, -1), ivec2(0), top), 0).rgb);
  float lSE = Luma(texelFetch(uTex, clamp(p + ivec2(1, -1), ivec2(0), top), 0).rgb);
  float lM = Luma(m);
  float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  if (hi - lo < max(0.0312, hi * 0.125)) {  // flat: nothing to smooth
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uTex, uv - dir / 6.0).rgb + texture(uTex, uv + dir / 6.0).rgb);
  vec3 b = 0.5 * a + 0.25 * (texture(uTex, uv - dir * 0.5).rgb + texture(uTex, uv + dir * 0.5).rgb);
  float lB = Luma(b);
  fragColor = vec4(lB < lo || lB > hi ? a : b, 1.0);
}
)";

// Turns pixels counted from the top left into clip space, where y points up. With uScreen at 1080
// x 2340, (0,0) becomes (-1,1) and (540,1170) becomes (0,0). The attributes follow the order in
// which UiPass lays out UiVertex, so change both together.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Text takes its colour from the vertex alone. Grey is computed after tinting, so the tint loses
// its hue too: pure red ends as 0.299 in all three channels. Alpha is not premultiplied, which
// matches the blend function in UiPass.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uMaterial;  // 0 normal, 1 grey, 2 text (the texture's alpha is the coverage)
void main() {
  vec4 t = texture(uTex, vUv);
  if (uMaterial == 2) {
    fragColor = vec4(vColor.rgb, vColor.a * t.a);
  } else {
    vec4 c = t * vColor;
    if (uMaterial == 1) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    fragColor = c;
  }
}
)";

}  // namespace rt::shaders
