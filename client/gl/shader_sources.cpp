/*
 * Holds the GLSL text that shader programs are assembled from, as strings to be joined in order.
 * The prelude goes first because #version has to open a shader, and the variant defines go ahead
 * of the bodies that test them. kSkyCommon precedes the lit stages and the sky's fragment stage,
 * which use its sun uniforms and sky_color without declaring them. Varyings tie the two stages of
 * a pair together, so both need the same layer defines. Passes also agree on data: depth and lit
 * share u_light_vp, and the sky decodes what the cloud field encodes.
 */
#include "client/gl/shader_sources.hpp"

namespace dd::client::glsl {

// GLSL 3.30 accepts precision statements (and ignores them), so one set of bodies serves both.
#ifdef __EMSCRIPTEN__
const char* const kPrelude =
    "#version 300 es\n"
#else
const char* const kPrelude =
    "#version 330 core\n"
#endif
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DArray;\n"
    "precision highp sampler2DShadow;\n";

// sky_color expects a unit direction. The gradient runs on the root of the height: at up = 0.25, r
// is 0.5 and the polynomial gives about 0.436, where 0.25^0.6 is 0.435. Below the horizon the
// darkening is complete at up = -0.25, with 82% of the horizon colour. The glow sums a broad lobe,
// s^6, and a tight one, s^48: s16 starts as s^8, is squared to s^16 and then cubed. Straight at
// the sun both are 1, so 0.57 of the sun's colour is added. The lit vertex stage uses the same
// function for haze, so distant things fade into the sky drawn behind them.
const char* const kSkyCommon = R"(
uniform vec3 u_sun_dir;  // towards the sun
uniform vec3 u_sun_color;
uniform vec3 u_sky_zenith;
uniform vec3 u_sky_horizon;
// The sky's colour along a world direction, without the sun's disc and the clouds: a gradient from
// the hazy horizon up to the zenith, a little darker below the horizon, and the glow round the sun.
vec3 sky_color(vec3 d) {
  float up = d.y;
  // The gradient's up^0.6 as a polynomial in its square root, within 0.003 (a third of a 255th of the
  // colours it blends): pow() costs a logarithm and an exponential per pixel.
  float r = sqrt(clamp(up, 0.0, 1.0));
  vec3 c = mix(u_sky_horizon, u_sky_zenith, r * (0.55834 + r * (0.97685 + r * (-0.8681 + r * 0.33475))));
  c = mix(c, u_sky_horizon * 0.82, clamp(-up * 4.0, 0.0, 1.0));
  // The glow's powers by squaring: pow() costs a logarithm and an exponential per pixel.
  float s = max(dot(d, u_sun_dir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s16 = s4 * s4;
  s16 *= s16;
  c += u_sun_color * (0.22 * s4 * s2 + 0.35 * s16 * s16 * s16);
  return c;
}
)";

// Put before the lit program's sources, it builds the terrain's variant: textured by layer weights,
// with no metal. Each variant carries only the varyings and lookups it uses, since a software
// rasteriser sets up every varying of every triangle and runs both sides of every branch.
const char* const kTerrainDefine = "#define TERRAIN 1\n";
// After it, the variant for terrains of up to eight layers: two weight sets, eight varyings fewer.
const char* const kEightLayersDefine = "#define EIGHT_LAYERS 1\n";
// Or the variants for a draw whose vertices weigh only one layer, or two: no weights to rank per pixel,
// and one texture lookup less for the one-layer ground that most of a landscape is.
const char* const kOneLayerDefine = "#define ONE_LAYER 1\n";
// Tested only under TERRAIN, and needed in both stages: the vertex stage then writes v_pair where
// the many-layer variants write v_w0 and v_w1, so a fragment stage built without it would read
// varyings nobody writes and the program would not link. Setting it also makes EIGHT_LAYERS
// irrelevant, since the weight sets that one trims are left out altogether. The draw supplies its
// two layers through u_pair_src, which says where the weights sit, and u_pair_tex, which names
// their textures; both must list the layers in the same order.
const char* const kTwoLayersDefine = "#define TWO_LAYERS 1\n";
// The soft 4-tap shadow kernel instead of one filtered tap, chosen when the program is built: a
// software rasteriser would run both kernels if a uniform chose between them.
const char* const kSoftShadowsDefine = "#define SOFT_SHADOWS 1\n";
// The terrain's main ground lookup with the level of detail the driver works out from the pixels it
// shades together, instead of from gradients given each pixel: a driver that works it out once for
// the four pixels (SwiftShader, the browsers' software WebGL) saves that work on nearly every pixel.
const char* const kQuadLodDefine = "#define QUAD_LOD 1\n";
// After ONE_LAYER or TWO_LAYERS, the variant for a draw whose normals all lean less than the level
// bound (kLevelSlope): its textures project from above alone, with no choice of projections a pixel.
const char* const kLevelGroundDefine = "#define LEVEL_GROUND 1\n";

// The position is formed as u_proj * (u_view * w), the steps kOutlineVertex repeats; regrouping
// the products in one of them would break the exact depth match. Haze grows with x = density times
// distance as 1 - exp(-(x + (2.4x)^2)): x = 0.5 gives about 0.86, so 14% of the surface's own
// colour remains. A zero normal falls back to straight up, which keeps the shadow offset finite.
// An unused weight source, -1, yields zeros. In u_pair_src, x and z choose the channels, y and w
// the components. The variation stays within 0.86 to 1.14.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
#ifdef TERRAIN
layout(location = 3) in vec4 a_uv1;
layout(location = 4) in vec4 a_uv2;
layout(location = 5) in vec4 a_uv3;
layout(location = 6) in vec4 a_uv4;
layout(location = 7) in vec4 a_tangent;
#endif
layout(location = 8) in vec4 a_color;
layout(location = 9) in float a_ao;  // ambient occlusion: 1 open, 0 shut in
layout(location = 10) in vec4 a_inst0;  // an instanced draw's placement, by columns
layout(location = 11) in vec4 a_inst1;
layout(location = 12) in vec4 a_inst2;
layout(location = 13) in vec4 a_inst3;
uniform int u_instanced;  // 1: each instance sits at its own placement under u_model
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normal_mat;
uniform mat4 u_light_vp;     // world to the shadow map's clip space
uniform float u_shadow_offset;  // metres along the normal that a receiver is looked up from
uniform vec3 u_eye;
uniform float u_fog_density;
out vec3 v_world;
out vec3 v_normal;
#ifndef TERRAIN
out vec4 v_color;  // the terrain's meshes carry no colours: its programs take the material's alone
#endif
// Where the surface lies in the shadow map, 0..1 on each axis: the sun's projection is orthographic,
// so the mapping is linear and can be interpolated as it is (and a varying and a division are saved).
out vec3 v_light;
out float v_ao;
// Haze: the sky behind a thing swallows it with distance. It changes slowly across a surface, so it
// is worked out per vertex: the sky's share of the colour (rgb) and what is left of the thing's (a).
out vec4 v_haze;
#ifdef TERRAIN
#if defined(ONE_LAYER) || defined(TWO_LAYERS)
#define FEW_LAYERS 1
#endif
#ifdef TWO_LAYERS
uniform ivec4 u_pair_src;  // the two layers' weights: uv channel (as u_weight_src) and component, each
out vec2 v_pair;
#elif !defined(ONE_LAYER)
uniform ivec4 u_weight_src;  // per weight set: uv channel 1-4, 0 the tangent, -1 none
out vec4 v_w0;
out vec4 v_w1;
#ifndef EIGHT_LAYERS
out vec4 v_w2;
out vec4 v_w3;
#endif
#endif
out float v_variation;  // a broad variation over metres that breaks up the textures' repeat
float hash(vec3 p) {
  p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y),
             f.z);
}
vec4 pick(int s) {
  if (s == 1) return a_uv1;
  if (s == 2) return a_uv2;
  if (s == 3) return a_uv3;
  if (s == 4) return a_uv4;
  if (s == 0) return a_tangent;
  return vec4(0.0);
}
#endif
// The outline mask compares its depth against this pass's with "less or equal": both compute the
// position by the same steps so the depths match exactly.
invariant gl_Position;
void main() {
  vec4 local = vec4(a_pos, 1.0);
  vec3 normal = a_normal;
  if (u_instanced != 0) {
    mat4 inst = mat4(a_inst0, a_inst1, a_inst2, a_inst3);
    local = inst * local;
    // The cofactor matrix turns normals as the inverse transpose does, up to a scale the fragment
    // stage normalises away, and costs three cross products.
    mat3 m = mat3(inst);
    normal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * normal;
  }
  vec4 w = u_model * local;
  v_world = w.xyz;
  v_normal = u_normal_mat * normal;
#ifndef TERRAIN
  v_color = a_color;
#endif
  v_ao = a_ao;
#ifdef TERRAIN
#ifdef TWO_LAYERS
  v_pair = vec2(pick(u_pair_src.x)[u_pair_src.y], pick(u_pair_src.z)[u_pair_src.w]);
#elif !defined(ONE_LAYER)
  v_w0 = pick(u_weight_src.x);
  v_w1 = pick(u_weight_src.y);
#ifndef EIGHT_LAYERS
  v_w2 = pick(u_weight_src.z);
  v_w3 = pick(u_weight_src.w);
#endif
#endif
  v_variation = 0.86 + 0.28 * noise(w.xyz * 0.23);
#endif
  vec3 to_eye = u_eye - w.xyz;
  float dist = length(to_eye);
  float fog = clamp(1.0 - exp(-u_fog_density * dist - (u_fog_density * 2.4 * dist) * (u_fog_density * 2.4 * dist)), 0.0, 1.0);
  v_haze = vec4(sky_color(-to_eye / max(dist, 1e-4)) * fog, 1.0 - fog);
  vec3 n = dot(v_normal, v_normal) > 1e-12 ? normalize(v_normal) : vec3(0.0, 1.0, 0.0);
  // Looked up a little off the surface, so it does not shadow itself in stripes.
  v_light = (u_light_vp * vec4(w.xyz + n * u_shadow_offset, 1.0)).xyz * 0.5 + 0.5;
  gl_Position = u_proj * (u_view * w);
}
)";

const char* const kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
#ifndef TERRAIN
in vec4 v_color;
#endif
in vec3 v_light;
in float v_ao;
in vec4 v_haze;
uniform vec4 u_color;
uniform float u_gloss;
uniform vec3 u_eye;
uniform vec3 u_ground;
uniform vec3 u_sky_light;  // the sky's light on a surface facing straight up
uniform sampler2DShadow u_shadow_map;
uniform int u_shadow_taps;  // 0 no shadows, else the taps of the built kernel
uniform float u_shadow_texel;
out vec4 frag;

#ifdef TERRAIN
#if defined(ONE_LAYER) || defined(TWO_LAYERS)
#define FEW_LAYERS 1
uniform vec2 u_pair_tex;  // the texture array layers of the draw's one or two terrain layers
#ifdef TWO_LAYERS
in vec2 v_pair;
#endif
#else
in vec4 v_w0;
in vec4 v_w1;
#ifndef EIGHT_LAYERS
in vec4 v_w2;
in vec4 v_w3;
#endif
uniform int u_layers;
uniform int u_layer_tex[16];  // the texture array layer of each terrain layer
#endif
in float v_variation;
uniform float u_tex_scale;    // texture repeats per metre
uniform sampler2DArray u_ground_tex;

#ifndef FEW_LAYERS
float weight(int l) {
#ifdef EIGHT_LAYERS
  vec4 s = l < 4 ? v_w0 : v_w1;
#else
  vec4 s = l < 4 ? v_w0 : l < 8 ? v_w1 : l < 12 ? v_w2 : v_w3;
#endif
  int k = l - (l / 4) * 4;
  return k == 0 ? s.x : k == 1 ? s.y : k == 2 ? s.z : s.w;
}
#endif
// A texture layer is projected along the two axes the normal leans to most, blended by it, so walls
// and slopes show it unstretched. The weakest axis adds little once the blend is sharpened, and
// leaving it out saves a lookup per layer; its share is taken off the other two, so the pair in use
// can change without a seam. The derivatives come from the position, since the coordinates each
// lookup takes switch between axes from pixel to pixel (the main one aside, see below). A pixel blends
// at most two layers, so it takes up to four lookups, but nearly all of a landscape needs one: ground
// nearly flat (the second axis under 2%) under a single layer. So the strongest lookup is taken unconditionally and the rest only
// in the blend bands: a software rasteriser pays for every branch it enters (and for the values it
// keeps across it) as well as for each lookup, and skips a branch none of the pixels it shades
// together take.
// A projection's coordinates and their derivatives across the screen, packed .xy .zw.
vec3 lookup(float layer, vec2 uv, vec4 d) {
  return textureGrad(u_ground_tex, vec3(uv, layer), d.xy, d.zw).rgb;
}
// The layers `first` and `second` (texture array layers), the second's share of the pair `share`.
#ifdef LEVEL_GROUND
// Ground whose normals all lean too little for the side projections to count: the projection from
// above alone, the same for every pixel, so each lookup's level of detail can come from the pixels
// shaded together.
vec3 blend_layers(float first, float second, float share, vec3 n) {
  vec2 uv = v_world.xz * u_tex_scale;
#ifndef QUAD_LOD
  vec4 d = vec4(dFdx(uv), dFdy(uv));
#endif
  bool swap_layers = share > 0.5;
  float main_layer = swap_layers ? second : first;
  float layer_share = swap_layers ? share : 1.0 - share;
#ifdef QUAD_LOD
  vec3 c = texture(u_ground_tex, vec3(uv, main_layer)).rgb * layer_share;
#else
  vec3 c = lookup(main_layer, uv, d) * layer_share;
#endif
#ifndef ONE_LAYER
  if (layer_share < 1.0) {
    float other_layer = swap_layers ? first : second;
#ifdef QUAD_LOD
    c += texture(u_ground_tex, vec3(uv, other_layer)).rgb * (1.0 - layer_share);
#else
    c += lookup(other_layer, uv, d) * (1.0 - layer_share);
#endif
  }
#endif
  return c;
}
#else
vec3 blend_layers(float first, float second, float share, vec3 n) {
  vec3 blend = n * n;
  blend *= blend;
  vec3 p = v_world * u_tex_scale;
  vec3 dx = dFdx(p), dy = dFdy(p);
  bool drop_x = blend.x <= blend.y && blend.x <= blend.z;
  bool drop_z = !drop_x && blend.z <= blend.y;
  vec3 w = blend - min(blend.x, min(blend.y, blend.z));
  // The x or the y projection (a: xz or zy), and the z or the y one (b: xz or xy); the second's share.
  float w1 = drop_x ? w.y : w.x, w2 = drop_z ? w.y : w.z;
  float across = w2 / max(w1 + w2, 1e-4);
  across = across < 0.02 ? 0.0 : across > 0.98 ? 1.0 : across;
  // The stronger projection and the stronger layer first, with their shares. Only what the main
  // lookup needs is picked before the blend bands' branch: most pixels take no other.
  bool swap_axes = across > 0.5, swap_layers = share > 0.5;
  bool main_xz = swap_axes ? drop_z : drop_x;
  vec2 uv_main = main_xz ? p.xz : swap_axes ? p.xy : p.zy;
  float main_layer = swap_layers ? second : first;
  float axis_share = swap_axes ? across : 1.0 - across, layer_share = swap_layers ? share : 1.0 - share;
#ifdef QUAD_LOD
  // The main lookup takes its level of detail from the coordinates' own differences across the pixels
  // shaded together. Those are the position's wherever the pixels agree on the dominant axis; where
  // they do not, the axes are level, so the pixels lie in the band between two projections, where the
  // lookup is taken again with the position's gradients.
  vec3 c = texture(u_ground_tex, vec3(uv_main, main_layer)).rgb * (axis_share * layer_share);
#else
  vec4 d_main = main_xz ? vec4(dx.xz, dy.xz) : swap_axes ? vec4(dx.xy, dy.xy) : vec4(dx.zy, dy.zy);
  vec3 c = lookup(main_layer, uv_main, d_main) * (axis_share * layer_share);
#endif
  if (axis_share * layer_share < 1.0) {
#ifdef QUAD_LOD
    vec4 d_main = main_xz ? vec4(dx.xz, dy.xz) : swap_axes ? vec4(dx.xy, dy.xy) : vec4(dx.zy, dy.zy);
#endif
    bool other_xz = swap_axes ? drop_x : drop_z;
    vec2 uv_other = other_xz ? p.xz : swap_axes ? p.zy : p.xy;
    vec4 d_other = other_xz ? vec4(dx.xz, dy.xz) : swap_axes ? vec4(dx.zy, dy.zy) : vec4(dx.xy, dy.xy);
    float other_layer = swap_layers ? first : second;
    if (axis_share < 1.0) {
#ifdef QUAD_LOD
      c = lookup(main_layer, uv_main, d_main) * (axis_share * layer_share);
#endif
      c += lookup(main_layer, uv_other, d_other) * ((1.0 - axis_share) * layer_share);
    }
    if (layer_share < 1.0) {
      vec3 o = lookup(other_layer, uv_main, d_main) * axis_share;
      if (axis_share < 1.0) o += lookup(other_layer, uv_other, d_other) * (1.0 - axis_share);
      c += o * (1.0 - layer_share);
    }
  }
  return c;
}
#endif
vec3 terrain_albedo(vec3 n) {
#ifdef ONE_LAYER
  vec3 albedo = blend_layers(u_pair_tex.x, u_pair_tex.x, 0.0, n);
#elif defined(TWO_LAYERS)
  // The same blend as the strongest two of many: each layer's share of the pair's weight.
  vec3 albedo = blend_layers(u_pair_tex.x, u_pair_tex.y, v_pair.y / max(v_pair.x + v_pair.y, 1e-4), n);
#else
  // The two strongest layers only: a software rasteriser pays for every lookup of every pixel.
  int first = 0, second = 0;
  float w1 = -1.0, w2 = -1.0;
  for (int l = 0; l < u_layers; ++l) {
    float w = weight(l);
    if (w > w1) {
      second = first, w2 = w1;
      first = l, w1 = w;
    } else if (w > w2) {
      second = l, w2 = w;
    }
  }
  float share = w2 > 0.0 ? w2 / max(w1 + w2, 1e-4) : 0.0;
  vec3 albedo = blend_layers(float(u_layer_tex[first]), float(u_layer_tex[second]), share, n);
#endif
  return albedo * v_variation;
}
#else
uniform int u_mode;     // 0 standard, 1 unlit
uniform float u_metal;  // 0 dielectric ... 1 metal: tinted, stronger highlights
#endif
#ifdef TERRAIN
// x^e for the ground's weak, broad highlight (e about 12 to 26) without pow()'s logarithm and
// exponential a pixel: x^e = exp(-e t) with t = -ln x ~ u + u^2 / 2 (u = 1 - x), and exp(-a) ~
// (1 - a / 32)^32 by five squarings. Within 0.01 of pow() over the whole range, exact at the peak.
float highlight_power(float x, float e) {
  float u = 1.0 - x;
  float b = max(1.0 - e * (0.03125 * (u + 0.5 * u * u)), 0.0);
  b *= b;
  b *= b;
  b *= b;
  b *= b;
  return b * b;
}
#else
float highlight_power(float x, float e) {
  return pow(x, e);
}
#endif
float sun_visibility() {
  if (u_shadow_taps == 0) return 1.0;
  vec3 p = v_light;
  vec2 edge = min(p.xy, 1.0 - p.xy);
  if (edge.x <= 0.0 || edge.y <= 0.0 || p.z >= 1.0) return 1.0;
#ifdef SOFT_SHADOWS
  float o = 1.2 * u_shadow_texel;
  float lit = 0.25 * (texture(u_shadow_map, p + vec3(-o, -o * 0.4, 0.0)) + texture(u_shadow_map, p + vec3(o, o * 0.4, 0.0)) +
                      texture(u_shadow_map, p + vec3(-o * 0.4, o, 0.0)) + texture(u_shadow_map, p + vec3(o * 0.4, -o, 0.0)));
#else
  float lit = texture(u_shadow_map, p);
#endif
  // Fades out towards the map's border instead of ending in a line.
  return mix(1.0, lit, clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0));
}
void main() {
#ifdef TERRAIN
  vec4 base = u_color;
#else
  vec4 base = u_color * v_color;
#endif
  vec3 n = normalize(v_normal);
  // A two-sided surface's back face is lit as its front; the terrain's back faces are culled.
#ifndef TERRAIN
  if (!gl_FrontFacing) n = -n;
#endif
#ifdef TERRAIN
  base.rgb *= terrain_albedo(n);
  const float metal = 0.0;
  const bool lit = true;
#else
  float metal = u_metal;
  bool lit = u_mode != 1;
#endif
  vec3 color = base.rgb;
  vec3 to_eye = u_eye - v_world;
  vec3 view = to_eye * inversesqrt(max(dot(to_eye, to_eye), 1e-8));
  if (lit) {
    float ndl = max(dot(n, u_sun_dir), 0.0);
    float up = n.y * 0.5 + 0.5;
    // Occlusion shades the light from the sky; the sun's share is left to the sun's own angle.
    // The occlusion comes interpolated from values in 0..1.
    vec3 ambient = mix(u_ground, u_sky_light, up) * v_ao;
    color = base.rgb * ambient * (1.0 - 0.5 * metal);
    // The shadow map and the highlight only where the sun reaches at all.
    if (ndl > 0.0) {
      float sun = sun_visibility() * ndl;
      float shine = highlight_power(max(dot(n, normalize(u_sun_dir + view)), 0.0), 8.0 + 88.0 * u_gloss);
#ifdef TERRAIN
      // No metal: the highlight is the sun's colour, added to the lit albedo before the one multiply.
      color += u_sun_color * (sun * (base.rgb + shine * (u_gloss * 0.5)));
#else
      vec3 shine_tint = mix(vec3(1.0), base.rgb * 1.6, metal);
      float highlight = shine * (u_gloss * 0.5 + metal * 1.2);
      color += base.rgb * u_sun_color * sun + u_sun_color * shine_tint * highlight * sun;
#endif
    }
#ifndef TERRAIN
    // Metals also mirror a little of the sky above them.
    if (metal > 0.0) color += metal * 0.35 * base.rgb * sky_color(reflect(-view, n));
#endif
  }
  frag = vec4(color * v_haze.a + v_haze.rgb, base.a);
}
)";

// A triangle over the whole screen at the far plane: only pixels nothing else covered are shaded.
// The direction through each pixel is worked out per vertex: a point on the far plane moves linearly
// across the screen, so its offset from the eye can be interpolated and normalised per pixel.
const char* const kSkyVertex = R"(
uniform mat4 u_inv_view_proj;
uniform vec3 u_eye;
out vec3 v_dir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far_point = u_inv_view_proj * vec4(p, 1.0, 1.0);
  v_dir = far_point.xyz / far_point.w - u_eye;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The clouds' cover on their flat layer overhead, as a field over the layer's coordinates: it is the
// same from frame to frame but for the wind's slow drift, so it is worked out once into a texture that
// holds the part of the layer the sky can show for a few minutes of drift, and the sky looks it up.
// Each texel holds the cover at its centre: a half float, or two bytes (whole 255ths, and the rest),
// which filter together as the cover would.
const char* const kCloudFieldVertex = R"(
void main() {
  gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
}
)";
// Sums up to five octaves with halving amplitudes, so lattice values in 0..1 stay below 0.97 in
// total; zero octaves give an empty field. The mask with 511 wraps negative cells as well. A
// lattice texel must hold its corners in the order (0,0), (1,0), (0,1), (1,1), as the two mixes
// read them. gl_FragCoord sits at pixel centres, so the viewport has to be u_cloud_texels wide for
// the field to span the extent. In byte form f = 0.5 is 127.5 / 255: red holds 127 / 255 and green
// 0.5, which the sky adds back as red + green / 255.
const char* const kCloudFieldFragment = R"(
uniform int u_cloud_octaves;
// The noise lattice, 512 cells square (they wrap): each texel holds the random values at its cell's
// four corners, so a texel of the field fetches once per octave instead of hashing four points.
uniform sampler2D u_cloud_lattice;
uniform vec2 u_cloud_origin;   // the layer's coordinates at the field's corner
uniform float u_cloud_extent;  // and across the field
uniform float u_cloud_texels;  // texels across the field
uniform int u_cloud_bytes;     // 1: the field is two bytes a texel
out vec4 frag;
float cloud_noise(vec2 x) {
  vec2 i = floor(x);
  vec2 f = x - i;
  f = f * f * (3.0 - 2.0 * f);
  vec4 h = texelFetch(u_cloud_lattice, ivec2(i) & 511, 0);
  return mix(mix(h.x, h.y, f.x), mix(h.z, h.w, f.x), f.y);
}
void main() {
  vec2 p = u_cloud_origin + gl_FragCoord.xy * (u_cloud_extent / u_cloud_texels);
  float f = 0.0, amp = 0.5;
  for (int o = 0; o < 5; ++o) {
    if (o >= u_cloud_octaves) break;
    f += amp * cloud_noise(p);
    p = p * 2.03 + vec2(17.1, 3.7);
    amp *= 0.5;
  }
  f = clamp(f, 0.0, 1.0);
  frag = u_cloud_bytes != 0 ? vec4(floor(f * 255.0) / 255.0, fract(f * 255.0), 0.0, 1.0)
                            : vec4(f, 0.0, 0.0, 1.0);
}
)";
// Origin and extent must be those the field was drawn with, or the clouds shift and stretch.
// Straight up maps to the layer's origin; near the horizon the 0.12 bounds the reach at 0.7 /
// 0.12, about 5.8 units, so the field has to span that radius plus the drift, 0.6 by 0.24 for 60
// units of u_time. The sun's disc softens between about 1.4 and 2.1 degrees from its centre.
// Clouds are mixed in after it and so can hide it: f = 0.6 gives a cover of 0.53, or 48% opacity
// once d.y passes 0.22. Cover fades to nothing at the horizon, which hides the layer's stretched
// edge.
const char* const kSkyFragment = R"(
in vec3 v_dir;
uniform float u_time;
uniform int u_clouds;  // 0: a clear sky
uniform sampler2D u_cloud_field;
uniform vec2 u_cloud_origin;
uniform float u_cloud_extent;
out vec4 frag;
void main() {
  vec3 d = normalize(v_dir);
  vec3 c = sky_color(d);
  float s = dot(d, u_sun_dir);
  c = mix(c, vec3(1.0, 0.98, 0.9) * 1.15, smoothstep(0.9993, 0.9997, s));
  if (d.y > 0.0 && u_clouds != 0) {
    // Clouds on a flat layer overhead, drifting slowly with the wind.
    vec2 p = d.xz / (d.y + 0.12) * 0.7 + u_time * vec2(0.010, 0.004);
    vec2 t = texture(u_cloud_field, (p - u_cloud_origin) / u_cloud_extent).rg;
    float f = t.r + t.g * (1.0 / 255.0);
    float cover = smoothstep(0.47, 0.72, f) * smoothstep(0.0, 0.22, d.y);
    vec3 cloud = mix(vec3(0.80, 0.83, 0.90), vec3(1.0, 0.99, 0.96), smoothstep(0.5, 0.85, f));
    float s2 = max(s, 0.0) * max(s, 0.0), s4 = s2 * s2;
    cloud += u_sun_color * 0.25 * s4 * s4;
    c = mix(c, cloud, cover * 0.9);
  }
  frag = vec4(c, 1.0);
}
)";
// Draws casters into the sun's shadow map. Placement follows the lit stage's order, instance first
// and then u_model, with the attributes at the same locations; a change to one must be made in the
// other or shadows part from their objects. When u_instanced is 0 the four placement columns are
// ignored. The position is not pushed along the normal here: only the receiver is, in the lit
// stage. That stage also rescales clip space to 0..1, so a point at clip depth 0.2 is compared at
// 0.6, which matches what this pass stores under GL's default depth range.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 10) in vec4 a_inst0;
layout(location = 11) in vec4 a_inst1;
layout(location = 12) in vec4 a_inst2;
layout(location = 13) in vec4 a_inst3;
uniform int u_instanced;
uniform mat4 u_model;
uniform mat4 u_light_vp;
void main() {
  vec4 local = vec4(a_pos, 1.0);
  if (u_instanced != 0) local = mat4(a_inst0, a_inst1, a_inst2, a_inst3) * local;
  gl_Position = u_light_vp * (u_model * local);
}
)";

// The colour is a constant because the result that matters is the depth, which the rasteriser
// writes from gl_Position. Nothing is discarded and no depth is set by hand, so the depth test can
// run before this stage. It also means that a surface's colour and alpha play no part: a
// half-transparent caster throws as full a shadow as a solid one. A cut-out shadow would need a
// texture coordinate passed on by kDepthVertex and a discard here.
const char* const kDepthFragment = R"(
out vec4 frag;
void main() { frag = vec4(1.0); }
)";

// The fill pass pushes each vertex out along its smoothed normal (uv channel 3) by "_OutlineWidth"
// pixels of the view's height in 720ths, the same on screen at any distance; the mask pass (width 0)
// draws the object itself.
const char* const kOutlineVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 5) in vec4 a_uv3;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_width;  // view-space offset per unit of depth
uniform vec2 u_jitter;  // a shift on screen, in normalised device units
invariant gl_Position;
void main() {
  vec4 w = u_model * vec4(a_pos, 1.0);
  vec4 view_pos = u_view * w;
  vec3 n = a_uv3.xyz;
  if (dot(n, n) < 1e-8) n = a_normal;
  vec3 view_n = mat3(u_view * u_model) * n;
  if (dot(view_n, view_n) > 1e-12) view_n = normalize(view_n);
  if (u_width > 0.0) view_pos.xyz += view_n * (-view_pos.z) * u_width;
  gl_Position = u_proj * view_pos;
  gl_Position.xy += u_jitter * gl_Position.w;
}
)";

// One flat colour for the whole draw, without light or haze, so an outline keeps its colour at any
// distance. The edge it fills comes from the vertex stage, where the push is u_width times depth
// and the perspective division takes the depth out again: with a width of 0.002, a point 10 units
// away moves 0.02 and one 20 units away moves 0.04, the same distance on screen. A mesh without
// smoothed normals in uv channel 3 falls back to its own normals, and at hard edges the pushed
// faces can then part.
const char* const kOutlineFragment = R"(
uniform vec4 u_color;
out vec4 frag;
void main() { frag = u_color; }
)";

// Particles are drawn as small lit lumps: a disc facing the eye, shaded as the ball it stands for and
// ragged at its rim, so a clod of earth catches the sun like the ground it came from.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 a_center;
layout(location = 1) in vec2 a_corner;
layout(location = 2) in float a_size;
layout(location = 3) in vec4 a_color;
uniform mat4 u_view;
uniform mat4 u_proj;
out vec2 v_corner;
out vec4 v_color;
out float v_seed;
void main() {
  vec4 p = u_view * vec4(a_center, 1.0);
  p.xy += a_corner * a_size;
  v_corner = a_corner;
  v_color = a_color;
  v_seed = fract(dot(a_center, vec3(12.9898, 78.233, 37.719)));
  gl_Position = u_proj * p;
}
)";

const char* const kParticleFragment = R"(
in vec2 v_corner;
in vec4 v_color;
in float v_seed;
uniform mat3 u_view_to_world;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
out vec4 frag;
void main() {
  vec2 c = v_corner * 2.0;
  float angle = atan(c.y, c.x);
  float rim = 0.78 + 0.12 * sin(angle * 5.0 + v_seed * 40.0) + 0.08 * sin(angle * 3.0 - v_seed * 17.0);
  float r = length(c) / rim;
  if (r >= 1.0) discard;
  vec3 n_view = vec3(c / rim, sqrt(max(1.0 - r * r, 0.0)));
  // +z faces the eye (the view looks down -z)
  vec3 n = normalize(u_view_to_world * n_view);
  float ndl = max(dot(n, u_sun_dir), 0.0);
  vec3 color = v_color.rgb * (u_ambient + u_sun_color * ndl);
  frag = vec4(color, v_color.a);
}
)";

// Takes positions already in world space: there is no model matrix, so a caller has to place its
// points first. The colour sits at location 1, where the lit meshes have their normal, so the two
// vertex layouts cannot be exchanged. The single combined matrix groups the products differently
// from the lit stage and the position is not marked invariant; a line lying exactly on a surface
// may therefore differ from it in the last bits of depth and should not depend on an equal-depth
// test.
const char* const kLineVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_proj;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

// Passes the interpolated colour straight through, unlit and unhazed, so a line looks the same at
// any distance. Ends of different colours give a gradient: alpha 1 at one end and 0 at the other
// leaves 0.5 halfway when both ends are equally far from the eye. The alpha has a visible effect
// only if the draw has blending turned on; otherwise the colour is written at full strength.
const char* const kLineFragment = R"(
in vec4 v_color;
out vec4 frag;
void main() { frag = v_color; }
)";

}  // namespace dd::client::glsl
