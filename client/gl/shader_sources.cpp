#include "client/gl/shader_sources.hpp"

namespace dd::client::glsl {

const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_uv0;
layout(location = 3) in vec4 a_uv1;
layout(location = 4) in vec4 a_uv2;
layout(location = 5) in vec4 a_uv3;
layout(location = 6) in vec4 a_uv4;
layout(location = 7) in vec4 a_tangent;
layout(location = 8) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat3 u_normal_mat;
uniform ivec4 u_weight_src;  // per weight set: uv channel 1-4, 0 the tangent, -1 none
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec4 v_w0;
out vec4 v_w1;
out vec4 v_w2;
out vec4 v_w3;
// The outline mask compares its depth against this pass's with "less or equal": both compute the
// position by the same steps so the depths match exactly.
invariant gl_Position;
vec4 pick(int s) {
  if (s == 1) return a_uv1;
  if (s == 2) return a_uv2;
  if (s == 3) return a_uv3;
  if (s == 4) return a_uv4;
  if (s == 0) return a_tangent;
  return vec4(0.0);
}
void main() {
  vec4 w = u_model * vec4(a_pos, 1.0);
  v_world = w.xyz;
  v_normal = u_normal_mat * a_normal;
  v_color = a_color;
  v_w0 = pick(u_weight_src.x);
  v_w1 = pick(u_weight_src.y);
  v_w2 = pick(u_weight_src.z);
  v_w3 = pick(u_weight_src.w);
  gl_Position = u_proj * (u_view * w);
}
)";

const char* const kLitFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec4 v_w0;
in vec4 v_w1;
in vec4 v_w2;
in vec4 v_w3;
uniform int u_mode;  // 0 standard, 1 unlit, 2 terrain
uniform vec4 u_color;
uniform float u_gloss;
uniform vec3 u_eye;
uniform vec3 u_sun_dir;  // towards the sun
uniform vec3 u_sun_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform int u_layers;
uniform vec3 u_light[16];
uniform vec3 u_dark[16];
uniform float u_scale[16];
out vec4 frag;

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
float weight(int l) {
  vec4 s = l < 4 ? v_w0 : l < 8 ? v_w1 : l < 12 ? v_w2 : v_w3;
  int k = l - (l / 4) * 4;
  return k == 0 ? s.x : k == 1 ? s.y : k == 2 ? s.z : s.w;
}
vec3 terrain_albedo() {
  // Two octaves shared by every layer, each layer leaning to the finer one by its own scale (sand is
  // grainier than rock). Two noise lookups a pixel whatever the layer count: a software rasteriser runs
  // every iteration of a loop for every pixel of a block, so a lookup per layer cost one per layer.
  vec3 albedo = vec3(0.0);
  float total = 0.0;
  float fine = noise(v_world * 3.1);
  float broad = noise(v_world * 1.3);
  for (int l = 0; l < u_layers; ++l) {
    float w = weight(l);
    float n = 0.6 * mix(broad, fine, clamp((u_scale[l] - 1.0) * 0.2, 0.0, 0.6)) + 0.4 * fine;
    albedo += w * mix(u_dark[l], u_light[l], n);
    total += w;
  }
  if (total < 0.001) return mix(u_dark[0], u_light[0], fine);
  return albedo / total;
}
void main() {
  vec4 base = u_color * v_color;
  if (u_mode == 2) base.rgb *= terrain_albedo();
  vec3 color = base.rgb;
  if (u_mode != 1) {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, u_sun_dir), 0.0);
    vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    vec3 view = normalize(u_eye - v_world);
    float specular = pow(max(dot(n, normalize(u_sun_dir + view)), 0.0), 8.0 + 56.0 * u_gloss) * u_gloss * 0.5;
    color = base.rgb * (ambient + u_sun_color * ndl) + u_sun_color * specular * ndl;
  }
  float dist = length(u_eye - v_world);
  float fog = 1.0 - exp(-u_fog_density * dist);
  frag = vec4(mix(color, u_fog_color, clamp(fog, 0.0, 1.0)), base.a);
}
)";

// The fill pass pushes each vertex out along its smoothed normal (uv channel 3) by "_OutlineWidth"
// pixels of a 720-pixel-high view, the same on screen at any distance; the mask pass (width 0) draws
// the object itself.
const char* const kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 5) in vec4 a_uv3;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_width;  // view-space offset per unit of depth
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
}
)";

const char* const kOutlineFragment = R"(#version 330 core
uniform vec4 u_color;
out vec4 frag;
void main() { frag = u_color; }
)";

const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 a_center;
layout(location = 1) in vec2 a_corner;
layout(location = 2) in float a_size;
layout(location = 3) in vec4 a_color;
uniform mat4 u_view;
uniform mat4 u_proj;
out vec2 v_corner;
out vec4 v_color;
void main() {
  vec4 p = u_view * vec4(a_center, 1.0);
  p.xy += a_corner * a_size;
  v_corner = a_corner;
  v_color = a_color;
  gl_Position = u_proj * p;
}
)";

const char* const kParticleFragment = R"(#version 330 core
in vec2 v_corner;
in vec4 v_color;
out vec4 frag;
void main() {
  float r = length(v_corner) * 2.0;
  float a = 1.0 - smoothstep(0.75, 1.0, r);
  if (a <= 0.0) discard;
  frag = vec4(v_color.rgb, v_color.a * a);
}
)";

const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_proj;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

const char* const kLineFragment = R"(#version 330 core
in vec4 v_color;
out vec4 frag;
void main() { frag = v_color; }
)";

}  // namespace dd::client::glsl
