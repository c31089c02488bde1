#include "client/gl/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "client/gl/frustum.hpp"
#include "client/gl/ground_textures.hpp"
#include "client/gl/height_terrain_mesh.hpp"
#include "client/gl/mesh_cluster.hpp"
#include "client/gl/shader_sources.hpp"
#include "client/gl/swing_pose.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/debug_draw.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/terrain/chunk_mesher.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "platform/terrain/voxel_volume.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/view_3d.hpp"

namespace dd::client {
namespace {

// A sunny afternoon: the sun high enough to light the pits, low enough for shadows to read.
constexpr glm::vec3 kSunDir{0.45f, 0.72f, -0.52f};  // towards the sun, before normalising
constexpr glm::vec3 kSunColor{1.0f, 0.93f, 0.80f};
constexpr glm::vec3 kSkyZenith{0.22f, 0.45f, 0.82f};
constexpr glm::vec3 kSkyHorizon{0.74f, 0.83f, 0.92f};
constexpr glm::vec3 kGroundAmbient{0.30f, 0.26f, 0.20f};
constexpr float kFogDensity = 0.0055f;
// The shadow map covers a square this many metres across round the eye, a little ahead of it.
constexpr float kShadowSpan = 56.0f;
constexpr float kShadowAhead = 12.0f;
constexpr float kShadowStep = 2.0f;                   // metres the box moves by at a time
constexpr float kGroundTexelsPerMetre = 1.0f / 1.6f;  // texture repeats per metre
constexpr int kGroundTextureSize = 256;
constexpr int kCloudLatticeSize = 512;   // the sky shader wraps its lattice at this many cells
constexpr GLenum kCloudLatticeUnit = 2;  // the lit programs read units 0 and 1
constexpr GLenum kCloudFieldUnit = 3;
// The cloud field: texels across, and the cloud layer's coordinates it spans. The sky shows the layer
// within 0.7 / 0.12 of the wind's drift (at the horizon); the rest is drift it can take before the
// field is made again, a few minutes' worth.
constexpr int kCloudFieldSize = 1024;
constexpr float kCloudFieldExtent = 16.0f;
constexpr float kCloudReach = 0.7f / 0.12f + 0.01f;
constexpr glm::vec2 kCloudDrift{0.010f, 0.004f};  // the layer's coordinates a second (the sky shader's)
// Terrain chunks farther than this from the eye are drawn merged into 0.5 m cubes, and past the far
// distance into 1 m cubes; within 1.2 voxels of their cube's faces (the last voxel and the seam cell
// beyond) they stay exact, so neighbours meet. Only the drawing changes: collisions keep every voxel.
constexpr float kMidChunkDistance = 12.0f;
constexpr float kMidChunkCell = 0.5f;
constexpr float kFarChunkDistance = 22.0f;
constexpr float kFarChunkCell = 1.0f;
constexpr float kFarChunkKeepVoxels = 1.2f;
constexpr glm::vec4 kNoCameraClear{0.12f, 0.10f, 0.08f, 1.0f};
// An instanced placement (a prop) smaller than this many pixels across is not drawn; at Low quality
// the cut comes nearer.
constexpr float kMinPropPixels = 2.5f;
constexpr float kLowMinPropPixels = 6.0f;
// The stencil bit the outline's mask pass marks an outlined object's pixels with; the bits below it
// count the fill's coverage.
constexpr GLuint kOutlineObject = 0x80;
// Terrain chunks whose box comes this close to the eye are drawn whatever the last occlusion answer.
constexpr float kOcclusionNear = 6.0f;

// The depth comparison a material's "_ZTest" number names (1 never ... 8 always).
GLenum depth_func(float ztest) {
  switch (static_cast<int>(std::lround(ztest))) {
    case 1:
      return GL_NEVER;
    case 2:
      return GL_LESS;
    case 3:
      return GL_EQUAL;
    case 4:
      return GL_LEQUAL;
    case 5:
      return GL_GREATER;
    case 6:
      return GL_NOTEQUAL;
    case 7:
      return GL_GEQUAL;
    case 8:
    case 0:  // "disabled": everything passes
      return GL_ALWAYS;
    default:
      return GL_LEQUAL;
  }
}

enum class Kind { Standard, Unlit, Terrain, Particle, OutlineMask, OutlineFill };

Kind kind_of(const Material& m) {
  const std::string& s = m.shader;
  if (s == "outline_mask") return Kind::OutlineMask;
  if (s == "outline_fill") return Kind::OutlineFill;
  if (s == "terrain") return Kind::Terrain;
  if (s == "unlit") return Kind::Unlit;
  if (s == "particle") return Kind::Particle;
  return Kind::Standard;
}

// The engine's view convention (x right, y up, looking along +z) for an eye looking at a point.
glm::mat4 look_at_view(glm::vec3 eye, glm::vec3 target) {
  glm::vec3 f = target - eye;
  f = glm::length(f) > 1e-6f ? glm::normalize(f) : glm::vec3(0, 0, 1);
  glm::vec3 up = std::fabs(f.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::vec3 r = glm::normalize(glm::cross(up, f));
  glm::vec3 u = glm::cross(f, r);
  glm::mat4 world(glm::vec4(r, 0), glm::vec4(u, 0), glm::vec4(f, 0), glm::vec4(eye, 1));
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

// How far the eye is from a box given in the space `model` places in the world (0 inside it).
float box_distance(const glm::mat4& model, const glm::vec3& box_min, const glm::vec3& box_max,
                   const glm::vec3& eye) {
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (int c = 0; c < 8; ++c) {
    glm::vec3 corner((c & 1) ? box_max.x : box_min.x, (c & 2) ? box_max.y : box_min.y,
                     (c & 4) ? box_max.z : box_min.z);
    glm::vec3 w = glm::vec3(model * glm::vec4(corner, 1.0f));
    lo = glm::min(lo, w), hi = glm::max(hi, w);
  }
  return glm::length(glm::clamp(eye, lo, hi) - eye);
}

glm::ivec4 weight_sources(int material_type) {
  WeightChannels wc = weight_channels(material_type);
  glm::ivec4 s(-1);
  for (int i = 0; i < wc.count && i < 4; ++i) s[i] = wc.uv[i] < 0 ? 0 : wc.uv[i];
  return s;
}

}  // namespace

SceneRenderer::SceneRenderer() {
  soft_shadows_ = kDefaultGraphicsQuality == GraphicsQuality::High;
  ok_ = build_programs(soft_shadows_);
  if (!ok_) Log::warning("client: the renderer's shaders do not build: " + error_);
  glGenVertexArrays(1, &dynamic_vao_);
  glGenBuffers(kDynamicBuffers, dynamic_vbos_);
  if (ok_) {
    make_ground_textures();
    make_cloud_lattice();
    bind_samplers();
  }
}

void SceneRenderer::bind_samplers() {
  each_lit_program([&](ShaderProgram& p) {
    use(p);
    p.set("u_ground_tex", 0);
    p.set("u_shadow_map", 1);
  });
  use(sky_);
  sky_.set("u_cloud_field", static_cast<int>(kCloudFieldUnit));
  use(cloud_bake_);
  cloud_bake_.set("u_cloud_lattice", static_cast<int>(kCloudLatticeUnit));
  glUseProgram(0);
  bound_ = nullptr;
}

void SceneRenderer::make_cloud_lattice() {
  const int n = kCloudLatticeSize;
  std::vector<uint8_t> px = cloud_lattice_pixels(n);
  glGenTextures(1, &cloud_lattice_);
  glBindTexture(GL_TEXTURE_2D, cloud_lattice_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // Read texel by texel; a sampler must still be complete, so no mip levels are asked for.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void SceneRenderer::make_ground_textures() {
  const int n = kGroundTextureSize;
  glGenTextures(1, &ground_tex_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, ground_tex_);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, n, n, kGroundCount, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  for (int g = 0; g < kGroundCount; ++g) {
    std::vector<uint8_t> px = ground_pixels(static_cast<Ground>(g), n);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, g, n, n, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  // The nearest of the mip levels rather than a blend of two: half the texels a lookup reads, and the
  // noisy grounds hide the step between levels.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [v, p] : previews_) {
    glDeleteFramebuffers(1, &p.fbo);
    glDeleteTextures(1, &p.color);
    glDeleteRenderbuffers(1, &p.depth);
  }
  glDeleteVertexArrays(1, &dynamic_vao_);
  glDeleteBuffers(kDynamicBuffers, dynamic_vbos_);
  if (box_vao_) glDeleteVertexArrays(1, &box_vao_);
  for (GLuint b : {box_vbo_, box_ebo_})
    if (b) glDeleteBuffers(1, &b);
  for (auto& [r, o] : occlusion_)
    if (o.query) glDeleteQueries(1, &o.query);
  if (ground_tex_) glDeleteTextures(1, &ground_tex_);
  if (cloud_lattice_) glDeleteTextures(1, &cloud_lattice_);
  if (cloud_field_) glDeleteTextures(1, &cloud_field_);
  if (cloud_field_fbo_) glDeleteFramebuffers(1, &cloud_field_fbo_);
  if (shadow_.fbo) glDeleteFramebuffers(1, &shadow_.fbo);
  if (shadow_.depth) glDeleteTextures(1, &shadow_.depth);
}

bool SceneRenderer::build_lit_programs(bool soft) {
  const char* shadows = soft ? glsl::kSoftShadowsDefine : "";
  // The page's software WebGL pays for a level of detail once a pixel when given gradients, and once
  // for four pixels when it works it out itself; the window's driver measured no gain from it.
#ifdef __EMSCRIPTEN__
  const char* lod = glsl::kQuadLodDefine;
#else
  const char* lod = "";
#endif
  auto terrain = [&](ShaderProgram& p, const char* variant, const char* ground = "") {
    return p.build(
        {glsl::kTerrainDefine, variant, glsl::kSkyCommon, glsl::kLitVertex},
        {glsl::kTerrainDefine, variant, ground, shadows, lod, glsl::kSkyCommon, glsl::kLitFragment}, &error_);
  };
  return lit_.build({glsl::kSkyCommon, glsl::kLitVertex}, {shadows, glsl::kSkyCommon, glsl::kLitFragment},
                    &error_) &&
         terrain(terrain_[0], glsl::kEightLayersDefine) && terrain(terrain_[1], "") &&
         terrain(terrain_[2], glsl::kOneLayerDefine) && terrain(terrain_[3], glsl::kTwoLayersDefine) &&
         terrain(terrain_[4], glsl::kOneLayerDefine, glsl::kLevelGroundDefine) &&
         terrain(terrain_[5], glsl::kTwoLayersDefine, glsl::kLevelGroundDefine);
}

bool SceneRenderer::build_programs(bool soft) {
  return build_lit_programs(soft) &&
         sky_.build({glsl::kSkyVertex}, {glsl::kSkyCommon, glsl::kSkyFragment}, &error_) &&
         cloud_bake_.build({glsl::kCloudFieldVertex}, {glsl::kCloudFieldFragment}, &error_) &&
         depth_.build({glsl::kDepthVertex}, {glsl::kDepthFragment}, &error_) &&
         outline_.build({glsl::kOutlineVertex}, {glsl::kOutlineFragment}, &error_) &&
         particle_.build({glsl::kParticleVertex}, {glsl::kParticleFragment}, &error_) &&
         line_.build({glsl::kLineVertex}, {glsl::kLineFragment}, &error_);
}

void SceneRenderer::set_attribute_defaults() {
  // What a mesh without the attribute reads: white vertex colours, no texture weights, no occlusion.
  glVertexAttrib4f(attr::Color, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib4f(attr::Occlusion, 1.0f, 1.0f, 1.0f, 1.0f);
  for (GLuint l : {attr::Uv1, attr::Uv2, attr::Uv3, attr::Uv4, attr::Tangent})
    glVertexAttrib4f(l, 0, 0, 0, 0);
}

void SceneRenderer::count(GLsizei indices) {
  ++draws_;
  triangles_ += static_cast<uint64_t>(indices / 3);
}

// ---- gathering ----

void SceneRenderer::gather(SceneObject& o, const glm::mat4& parent, bool include_inactive, bool held,
                           Lists& out) {
  if (o.is_destroying() || (!include_inactive && !o.active_in_hierarchy())) return;
  glm::mat4 world = parent * o.transform().local_matrix();
  bool ui = false;
  for (auto& c : o.components()) {
    Component* comp = c.get();
    if (comp->is_destroying()) continue;
    if (dynamic_cast<Canvas*>(comp)) {
      ui = true;  // the UI layer draws canvases and everything under them
      break;
    }
    // What hangs under the eye (the first-person shovel) casts no shadow on the ground ahead.
    if (dynamic_cast<Camera*>(comp)) held = true;
    if (auto* a = dynamic_cast<Animator*>(comp); a && (include_inactive || a->is_active_and_enabled()))
      world = world * swing_pose(a->current_state(), a->normalized_time()).matrix();
  }
  if (ui) return;
  for (auto& c : o.components()) {
    Component* comp = c.get();
    if (comp->is_destroying() || (!include_inactive && !comp->enabled())) continue;
    if (auto* r = dynamic_cast<Renderer*>(comp)) {
      add_renderer(*r, world, held, out);
    } else if (auto* p = dynamic_cast<ParticleEffect*>(comp)) {
      if (!include_inactive) particles_.push_back(p);
    } else if (auto* h = dynamic_cast<HeightTerrain*>(comp)) {
      if (!include_inactive) height_terrains_.push_back(h);
    }
  }
  for (auto& ch : o.children()) gather(*ch, world, include_inactive, held, out);
}

void SceneRenderer::add_renderer(const Renderer& r, const glm::mat4& model, bool held, Lists& out) {
  MeshPtr mesh = r.drawn_mesh();
  const GpuMesh* g = meshes_.get(mesh);
  if (!g) return;
  const auto& mats = r.shared_materials();
  for (size_t i = 0; i < mats.size(); ++i) {
    const Material* m = mats[i].get();
    if (!m || m->destroyed()) continue;
    int sub = r.submesh_for_material(i);
    if (sub < 0 || sub >= static_cast<int>(g->submeshes.size()) || g->submeshes[sub].count == 0) continue;
    Item it{&r, g, model, sub, m, &r.object(), !held && r.cast_shadows};
    if (auto* inst = dynamic_cast<const InstancedMeshRenderer*>(&r)) {
      it.instances = instances_.get(*inst, *g, frame_);
      if (!it.instances) return;
    }
    switch (kind_of(*m)) {
      case Kind::OutlineMask:
        out.masks.push_back(it);
        break;
      case Kind::OutlineFill:
        out.fills.push_back(it);
        break;
      case Kind::Particle:
        out.transparent.push_back(it);
        break;
      default:
        (m->get_color("_Color").w < 0.99f ? out.transparent : out.opaque).push_back(it);
    }
  }
}

// ---- drawing ----

void SceneRenderer::set_lighting(ShaderProgram& p, const ViewSetup& v) {
  p.set("u_view", v.view);
  p.set("u_proj", v.proj);
  p.set("u_eye", v.eye);
  p.set("u_sun_dir", glm::normalize(kSunDir));
  p.set("u_sun_color", kSunColor);
  p.set("u_sky_zenith", kSkyZenith);
  p.set("u_sky_horizon", kSkyHorizon);
  p.set("u_ground", kGroundAmbient);
  p.set("u_sky_light", glm::mix(kSkyHorizon, kSkyZenith, 0.5f) * 0.75f);
  p.set("u_fog_density", v.fog_density);
  p.set("u_tex_scale", kGroundTexelsPerMetre);
  const bool shadows = v.shadows && shadow_.valid;
  p.set("u_shadow_taps", shadows ? (quality_ == GraphicsQuality::High ? 4 : 1) : 0);
  p.set("u_light_vp", shadow_.light_vp);
  p.set("u_shadow_texel", shadow_.texel);
  p.set("u_shadow_offset",
        shadows ? 1.5f * kShadowSpan / static_cast<float>(std::max(1, shadow_.size)) : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, ground_tex_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow_.depth : 0);
  glActiveTexture(GL_TEXTURE0);
}

namespace {

// How many layers a terrain of these layers has (a chunk without a terrain: four).
int layer_count(const std::vector<TerrainLayer>* layers) {
  int n = layers ? std::min<int>(16, static_cast<int>(layers->size())) : 4;
  return std::max(n, 1);
}

// Whether a placement leaves normals as they are (a move only): a level range stays level under it.
bool turns_no_normal(const glm::mat4& model) {
  const glm::mat3 m(model);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      if (std::fabs(m[c][r] - (c == r ? 1.0f : 0.0f)) > 1e-5f) return false;
  return true;
}

// The ground texture (its layer in the texture array) of terrain layer l.
int layer_texture(const std::vector<TerrainLayer>* layers, int l) {
  static const char* const kDefaultNames[] = {"Grass", "Dirt", "Sand", "Rock"};
  const char* fallback = l < 4 ? kDefaultNames[l] : "";
  return static_cast<int>(
      ground_for_layer(layers && l < static_cast<int>(layers->size()) ? (*layers)[l].name : fallback, l));
}

}  // namespace

ShaderProgram& SceneRenderer::use_terrain(const std::vector<TerrainLayer>* layers, const glm::ivec4& src,
                                          uint32_t weights, bool level) {
  // The layers whose weight is above zero somewhere in the draw, as the shader reads them: layer l
  // is component l % 4 of weight set l / 4, which src[l / 4] names (a uv channel, 0 the tangent).
  const int n = layer_count(layers);
  int shown[2] = {0, 0}, count = 0;
  glm::ivec2 where[2] = {glm::ivec2(-1, 0), glm::ivec2(-1, 0)};  // uv channel and component
  for (int l = 0; l < n && count <= 2; ++l) {
    const int channel = src[l / 4];
    if (channel < 0) continue;
    const int attribute = channel == 0 ? 4 : channel - 1;
    if (!(weights & (1u << (4 * attribute + l % 4)))) continue;
    if (count < 2) shown[count] = l, where[count] = glm::ivec2(channel, l % 4);
    ++count;
  }
  if (count > 2) {
    ShaderProgram& p = terrain_[n > 8 ? 1 : 0];
    use(p);
    p.set("u_weight_src", src);
    set_layers(p, layers);
    return p;
  }
  // No weight at all draws the first layer, as the general program does.
  ShaderProgram& p = terrain_[(count == 2 ? 3 : 2) + (level ? 2 : 0)];
  use(p);
  const float first = static_cast<float>(layer_texture(layers, shown[0]));
  p.set("u_pair_tex",
        glm::vec2(first, count == 2 ? static_cast<float>(layer_texture(layers, shown[1])) : first));
  if (count == 2) p.set("u_pair_src", glm::ivec4(where[0], where[1]));
  return p;
}

void SceneRenderer::set_layers(ShaderProgram& p, const std::vector<TerrainLayer>* layers) {
  if (layers_set_ && layers == current_layers_ && &p == current_layers_program_) return;
  layers_set_ = true;
  current_layers_ = layers;
  current_layers_program_ = &p;
  int tex[16];
  for (int l = 0; l < 16; ++l) tex[l] = layer_texture(layers, l);
  p.set("u_layers", layer_count(layers));
  p.set_array("u_layer_tex", tex, 16);
}

void SceneRenderer::draw_lit(const Item& it) {
  const Material& m = *it.material;
  Kind k = kind_of(m);
  const bool terrain = k == Kind::Terrain;
  const TerrainChunk* chunk = terrain ? it.object->get_component<TerrainChunk>() : nullptr;
  const HeightTerrain* ht = chunk ? chunk->terrain() : nullptr;
  const std::vector<TerrainLayer>* layers = ht ? &ht->layers() : nullptr;
  const GpuMesh::Range& range = it.mesh->submeshes[it.submesh];
  ShaderProgram& p = terrain ? use_terrain(layers, weight_sources(chunk ? chunk->material_type() : 0),
                                           range.weights, range.level && turns_no_normal(it.model))
                             : lit_;
  use(p);
  p.set("u_model", it.model);
  p.set("u_normal_mat", glm::transpose(glm::inverse(glm::mat3(it.model))));
  p.set("u_color", m.get_color("_Color"));
  p.set("u_gloss", m.get_float("_Glossiness", 0.2f));
  if (!terrain) {
    p.set("u_mode", k == Kind::Unlit || k == Kind::Particle ? 1 : 0);
    p.set("u_metal", m.get_float("_Metallic", 0.0f));
  }
  draw_elements(it, p);
}

void SceneRenderer::use_merged(Item& it, const std::vector<glm::uvec2>& runs) {
  if (!it.instances || !it.instances->merged) return;
  const GpuMesh* merged = meshes_.get(it.instances->merged);
  if (!merged || it.submesh >= static_cast<int>(merged->submeshes.size())) return;
  it.mesh = merged;
  it.runs = &runs;
}

void SceneRenderer::draw_elements(const Item& it, ShaderProgram& program) {
  const GpuMesh::Range& r = it.mesh->submeshes[it.submesh];
  const void* first = reinterpret_cast<const void*>(r.offset * sizeof(uint32_t));
  if (it.runs) {
    program.set("u_instanced", 0);
    glBindVertexArray(it.mesh->vao);
    const GLsizei per =
        r.count / static_cast<GLsizei>(std::max<size_t>(1, it.instances->merged_order.size()));
    for (const glm::uvec2& run : *it.runs) {
      const size_t at = static_cast<size_t>(r.offset) + static_cast<size_t>(per) * run.x;
      glDrawElements(GL_TRIANGLES, per * static_cast<GLsizei>(run.y), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(at * sizeof(uint32_t)));
      count(per * static_cast<GLsizei>(run.y));
    }
    return;
  }
  program.set("u_instanced", it.instances ? 1 : 0);
  if (it.instances) {
    const GLsizei n = it.chosen ? it.chosen->count : it.instances->count;
    if (n == 0) return;
    glBindVertexArray(it.chosen ? it.chosen->vao : it.instances->vao);
    glDrawElementsInstanced(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, first, n);
    ++draws_;
    triangles_ += static_cast<uint64_t>(r.count / 3) * static_cast<uint64_t>(n);
    return;
  }
  glBindVertexArray(it.mesh->vao);
  glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, first);
  count(r.count);
}

const GpuMesh* SceneRenderer::terrain_mesh_for(const Item& it, const glm::vec3& eye) {
  const float dist = box_distance(it.model, it.mesh->bounds_min, it.mesh->bounds_max, eye);
  if (dist < kMidChunkDistance) return it.mesh;
  const int level = dist < kFarChunkDistance ? 0 : 1;
  MeshPtr source = it.renderer->drawn_mesh();
  if (!source) return it.mesh;
  FarMesh& far = far_meshes_[source.get()];
  if (far.source.lock() != source || far.version != source->version()) {
    far.source = source;
    far.version = source->version();
    far.coarse[0] = far.coarse[1] = nullptr;
  }
  if (!far.coarse[level]) {
    // The chunk's own cube in its mesh's coordinates; a voxel and the seam cell beyond stay exact.
    const TerrainChunk* chunk = it.object->get_component<TerrainChunk>();
    float voxel = chunk && chunk->service() ? chunk->service()->volume_shape().voxel_size : 0.25f;
    glm::vec3 lo =
        glm::vec3(chunk ? chunk->coord() : glm::ivec3(0)) * (static_cast<float>(kChunkSize) * voxel);
    far.coarse[level] =
        cluster_mesh(*source, level == 0 ? kMidChunkCell : kFarChunkCell, lo,
                     lo + glm::vec3(static_cast<float>(kChunkSize) * voxel), kFarChunkKeepVoxels * voxel);
  }
  const GpuMesh* g = meshes_.get(far.coarse[level]);
  if (!g || it.submesh >= static_cast<int>(g->submeshes.size())) return it.mesh;
  return g;
}

void SceneRenderer::draw_lists(Lists& lists, const ViewSetup& v, bool cull) {
  const glm::mat4 vp = v.proj * v.view;
  Frustum frustum(vp);
  auto visible = [&](const Item& it) {
    return !cull || frustum.intersects(it.bounds_min(), it.bounds_max(), it.model);
  };
  // Far terrain chunks in the world view are drawn from their coarse copies (previews keep theirs),
  // and of an instanced renderer only the placements in view and big enough on screen.
  const float pixels_per_radian = std::fabs(v.proj[1][1]) * v.height * 0.5f;
  const float min_pixels = quality_ == GraphicsQuality::Low ? kLowMinPropPixels : kMinPropPixels;
  if (cull)
    for (Item& it : lists.opaque) {
      if (!visible(it)) continue;
      if (kind_of(*it.material) == Kind::Terrain) it.mesh = terrain_mesh_for(it, v.eye);
      if (it.instances) {
        instances_.select(static_cast<const InstancedMeshRenderer&>(*it.renderer), it.model, frustum, v.eye,
                          pixels_per_radian, min_pixels, InstanceSet::View);
        it.chosen = &it.instances->view;
        use_merged(it, it.instances->view_runs);
      }
    }
  // Near to far: what is drawn first hides what lies behind it from the costly shading (the depth
  // test rejects it before its pixels are lit). Equal distances keep their gathered order.
  auto distance = [&](const Item& it) {
    glm::vec3 centre = glm::vec3(it.model * glm::vec4((it.bounds_min() + it.bounds_max()) * 0.5f, 1.0f));
    return glm::dot(centre - v.eye, centre - v.eye);
  };
  scratch_order_.clear();
  for (const Item& it : lists.opaque) scratch_order_.push_back(distance(it));
  std::vector<size_t> order(lists.opaque.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return scratch_order_[a] < scratch_order_[b]; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  each_lit_program([&](ShaderProgram& p) {
    use(p);
    set_lighting(p, v);
  });
  layers_set_ = false;
  for (size_t i : order) {
    const Item& it = lists.opaque[i];
    if (visible(it) && (!cull || !occlusion_hides(it, v.eye))) draw_lit(it);
  }
  if (cull) {
    // The height terrain round the dig site after the near things it mostly lies behind; then the
    // terrain chunks' boxes are tested against the finished depth for the next frame.
    draw_height_terrains(v);
    use(lit_);
    query_occlusion(lists.opaque, v, frustum);
  }
  // The sky after everything opaque: the depth test leaves it only the pixels nothing covered.
  if (v.sky) draw_sky(v);

  if (!lists.transparent.empty()) {
    use(lit_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Far to near, so nearer see-through surfaces blend over farther ones.
    std::stable_sort(lists.transparent.begin(), lists.transparent.end(), [&](const Item& a, const Item& b) {
      return glm::length(glm::vec3(a.model[3]) - v.eye) > glm::length(glm::vec3(b.model[3]) - v.eye);
    });
    for (const Item& it : lists.transparent)
      if (visible(it)) draw_lit(it);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // Outlines: every mask first, then every fill, as two passes over the finished scene.
  if (!lists.masks.empty() || !lists.fills.empty()) {
    glEnable(GL_STENCIL_TEST);
    draw_outline_pass(lists.masks, v, true);
    draw_outline_pass(lists.fills, v, false);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
  }
}

bool SceneRenderer::occlusion_hides(const Item& it, const glm::vec3& eye) {
  if (kind_of(*it.material) != Kind::Terrain) return false;
  auto found = occlusion_.find(it.renderer);
  if (found == occlusion_.end()) return false;
  Occlusion& o = found->second;
  if (o.pending) {
    GLuint ready = 0;
    glGetQueryObjectuiv(o.query, GL_QUERY_RESULT_AVAILABLE, &ready);
    if (ready) {
      GLuint passed = 0;
      glGetQueryObjectuiv(o.query, GL_QUERY_RESULT, &passed);
      o.hidden = passed == 0;
      o.pending = false;
    }
  }
  if (!o.hidden) return false;
  // A chunk round the eye is always drawn: a turn of the head must not show a missing wall for the
  // frame the next answer takes.
  return box_distance(it.model, it.bounds_min(), it.bounds_max(), eye) > kOcclusionNear;
}

void SceneRenderer::query_occlusion(const std::vector<Item>& items, const ViewSetup& v,
                                    const Frustum& frustum) {
  if (!box_vao_) {
    // A unit cube, 0..1 on each axis: the chunk's box is it scaled into place.
    const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
    // Wound so that the faces turned to the eye are the front ones: only those are drawn.
    const uint8_t faces[] = {0, 3, 1, 0, 2, 3, 4, 7, 6, 4, 5, 7, 0, 6, 2, 0, 4, 6,
                             1, 7, 5, 1, 3, 7, 0, 5, 4, 0, 1, 5, 2, 7, 3, 2, 6, 7};
    glGenVertexArrays(1, &box_vao_);
    glGenBuffers(1, &box_vbo_);
    glGenBuffers(1, &box_ebo_);
    glBindVertexArray(box_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, box_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(attr::Position);
    glVertexAttribPointer(attr::Position, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, box_ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(faces), faces, GL_STATIC_DRAW);
  }
  use(depth_);
  depth_.set("u_light_vp", v.proj * v.view);
  depth_.set("u_instanced", 0);
  // The boxes' far sides are culled: a box's pixels pass the depth test wherever its near side does,
  // and the eye is never inside a box it asks about.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(box_vao_);
  for (const Item& it : items) {
    if (kind_of(*it.material) != Kind::Terrain ||
        !frustum.intersects(it.bounds_min(), it.bounds_max(), it.model))
      continue;
    Occlusion& o = occlusion_[it.renderer];
    o.used = frame_;
    if (o.pending) continue;  // the last question is still out
    // A chunk near the eye is drawn whatever the answer, and its box would fill much of the view: it
    // is not asked about, and counts as in sight once it is farther.
    if (box_distance(it.model, it.bounds_min(), it.bounds_max(), v.eye) <= kOcclusionNear) {
      o.hidden = false;
      continue;
    }
    if (!o.query) glGenQueries(1, &o.query);
    // A little larger than the mesh, so the box's faces lie in front of what it holds.
    const glm::vec3 pad(0.05f);
    const glm::vec3 lo = it.bounds_min() - pad, size = it.bounds_max() - it.bounds_min() + 2.0f * pad;
    depth_.set("u_model", it.model * glm::scale(glm::translate(glm::mat4(1.0f), lo), size));
    glBeginQuery(GL_ANY_SAMPLES_PASSED, o.query);
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);
    glEndQuery(GL_ANY_SAMPLES_PASSED);
    o.pending = true;
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  use(lit_);
}

void SceneRenderer::update_cloud_field(const ViewSetup& v, int octaves) {
  const glm::vec2 drift = v.time * kCloudDrift;
  const float texel = kCloudFieldExtent / static_cast<float>(kCloudFieldSize);
  const glm::vec2 lo = drift - glm::vec2(kCloudReach + texel), hi = drift + glm::vec2(kCloudReach + texel);
  if (cloud_octaves_ == octaves && glm::all(glm::greaterThanEqual(lo, cloud_origin_)) &&
      glm::all(glm::lessThanEqual(hi, cloud_origin_ + glm::vec2(kCloudFieldExtent))))
    return;
  GLint prev_fbo = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fbo);
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (!cloud_field_) {
    // Half floats where they can be drawn into: their filtering keeps the cover's fine steps, which
    // filtering bytes rounds to 255ths. Else two bytes a texel.
    glGenFramebuffers(1, &cloud_field_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, cloud_field_fbo_);
    for (bool half : {true, false}) {
      if (cloud_field_) glDeleteTextures(1, &cloud_field_);
      glGenTextures(1, &cloud_field_);
      glBindTexture(GL_TEXTURE_2D, cloud_field_);
      glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_R16F : GL_RGBA8, kCloudFieldSize, kCloudFieldSize, 0,
                   half ? GL_RED : GL_RGBA, half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cloud_field_, 0);
      cloud_bytes_ = !half;
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) break;
    }
  }
  cloud_octaves_ = octaves;
  // The drift so far in the middle of the field.
  cloud_origin_ = drift - glm::vec2(kCloudFieldExtent * 0.5f);
  glBindFramebuffer(GL_FRAMEBUFFER, cloud_field_fbo_);
  glViewport(0, 0, kCloudFieldSize, kCloudFieldSize);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  use(cloud_bake_);
  cloud_bake_.set("u_cloud_octaves", octaves);
  cloud_bake_.set("u_cloud_bytes", cloud_bytes_ ? 1 : 0);
  cloud_bake_.set("u_cloud_origin", cloud_origin_);
  cloud_bake_.set("u_cloud_extent", kCloudFieldExtent);
  cloud_bake_.set("u_cloud_texels", static_cast<float>(kCloudFieldSize));
  glActiveTexture(GL_TEXTURE0 + kCloudLatticeUnit);
  glBindTexture(GL_TEXTURE_2D, cloud_lattice_);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(dynamic_vao_);
  for (GLuint l = 0; l <= attr::Last; ++l) glDisableVertexAttribArray(l);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++draws_;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev_fbo));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

void SceneRenderer::draw_sky(const ViewSetup& v) {
  const int octaves = quality_ == GraphicsQuality::Low ? 2 : quality_ == GraphicsQuality::Medium ? 3 : 5;
  update_cloud_field(v, octaves);
  use(sky_);
  sky_.set("u_sun_dir", glm::normalize(kSunDir));
  sky_.set("u_sun_color", kSunColor);
  sky_.set("u_sky_zenith", kSkyZenith);
  sky_.set("u_sky_horizon", kSkyHorizon);
  sky_.set("u_inv_view_proj", glm::inverse(v.proj * v.view));
  sky_.set("u_eye", v.eye);
  sky_.set("u_time", v.time);
  sky_.set("u_clouds", cloud_field_ ? 1 : 0);
  sky_.set("u_cloud_origin", cloud_origin_);
  sky_.set("u_cloud_extent", kCloudFieldExtent);
  glActiveTexture(GL_TEXTURE0 + kCloudFieldUnit);
  glBindTexture(GL_TEXTURE_2D, cloud_field_);
  glActiveTexture(GL_TEXTURE0);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(dynamic_vao_);
  for (GLuint l = 0; l <= attr::Last; ++l) glDisableVertexAttribArray(l);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++draws_;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void SceneRenderer::update_shadow_map(const ViewSetup& v, const glm::vec3& forward) {
  const int size = quality_ == GraphicsQuality::High ? 2048 : quality_ == GraphicsQuality::Medium ? 1024 : 0;
  if (size == 0) return;
  GLint prev_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fbo);
  if (shadow_.size != size) {
    if (!shadow_.fbo) glGenFramebuffers(1, &shadow_.fbo);
    if (!shadow_.depth) glGenTextures(1, &shadow_.depth);
    glBindTexture(GL_TEXTURE_2D, shadow_.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_.depth, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadow_.size = size;
    shadow_.signature = 0;
    shadow_.valid = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!shadow_.valid) Log::warning("client: no shadow map on this driver; drawing without shadows");
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev_fbo));
  }
  if (!shadow_.valid) return;

  // The box: a square round a point ahead of the eye, moved in steps of whole texels so edges do not
  // crawl, and only every couple of metres, so a walking player's map is drawn again a few times a
  // second rather than every frame (the box is wide enough to lead the eye by that much).
  glm::vec3 ahead(forward.x, 0.0f, forward.z);
  ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0.0f);
  glm::vec3 centre = v.eye + ahead * kShadowAhead;
  const glm::vec3 sun = glm::normalize(kSunDir);
  glm::mat4 light_view = glm::lookAt(glm::vec3(0.0f), -sun, glm::vec3(0, 1, 0));
  glm::vec3 lc = glm::vec3(light_view * glm::vec4(centre, 1.0f));
  const float texel = kShadowSpan / static_cast<float>(size);
  const float step = std::max(1.0f, std::round(kShadowStep / texel)) * texel;
  lc.x = std::round(lc.x / step) * step;
  lc.y = std::round(lc.y / step) * step;
  lc.z = std::round(lc.z / step) * step;
  const float half = kShadowSpan * 0.5f, depth = 120.0f;
  glm::mat4 proj =
      glm::ortho(lc.x - half, lc.x + half, lc.y - half, lc.y + half, -lc.z - depth, -lc.z + depth);
  glm::mat4 light_vp = proj * light_view;
  Frustum box(light_vp);

  // Casters: the opaque things inside the box; the map is drawn again only when they changed.
  uint64_t sig = 1469598103934665603ULL;
  auto mix = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) sig = (sig ^ b[i]) * 1099511628211ULL;
  };
  mix(&light_vp, sizeof(light_vp));
  std::vector<const Item*>& casters = shadow_casters_;
  casters.clear();
  for (const Item& it : lists_.opaque) {
    if (!it.casts_shadow || kind_of(*it.material) == Kind::Unlit) continue;
    if (!box.intersects(it.bounds_min(), it.bounds_max(), it.model)) continue;
    casters.push_back(&it);
    mix(&it.mesh, sizeof(it.mesh));
    mix(&it.mesh->version, sizeof(it.mesh->version));
    if (it.instances) mix(&it.instances->instances_version, sizeof(it.instances->instances_version));
    mix(&it.submesh, sizeof(it.submesh));
    mix(&it.model, sizeof(it.model));
  }
  shadow_.light_vp = light_vp;
  shadow_.texel = 1.0f / static_cast<float>(size);
  if (sig == shadow_.signature && shadow_.valid) return;
  shadow_.signature = sig;

  glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // terrain surfaces are one-sided
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  use(depth_);
  depth_.set("u_light_vp", light_vp);
  for (const Item* it : casters) {
    depth_.set("u_model", it->model);
    if (!it->instances) {
      draw_elements(*it, depth_);
      continue;
    }
    // Of an instanced renderer, the placements in the box: the rest would be clipped away.
    Item in_box = *it;
    instances_.select(static_cast<const InstancedMeshRenderer&>(*it->renderer), it->model, box, v.eye, 0.0f,
                      0.0f, InstanceSet::Shadow);
    in_box.chosen = &it->instances->shadow;
    use_merged(in_box, it->instances->shadow_runs);
    draw_elements(in_box, depth_);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev_fbo));
}

void SceneRenderer::draw_outline_pass(std::vector<Item>& items, const ViewSetup& v, bool mask) {
  if (items.empty()) return;
  use(outline_);
  outline_.set("u_view", v.view);
  outline_.set("u_proj", v.proj);
  outline_.set("u_jitter", glm::vec2(0.0f));
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // Pixels of a 720-pixel-high view to view-space offset per unit of depth: 2 tan(fov/2) / 720.
  const float per_720th = v.proj[1][1] != 0.0f ? 2.0f / (std::fabs(v.proj[1][1]) * 720.0f) : 0.0f;
  auto draw = [&](const Item& it, float extra_pixels, glm::vec4 color) {
    const Material& m = *it.material;
    outline_.set("u_model", it.model);
    const float width = m.get_float("_OutlineWidth", 2.0f) + extra_pixels * 720.0f / std::max(v.height, 1.0f);
    outline_.set("u_width", mask ? 0.0f : width * per_720th);
    outline_.set("u_color", color);
    const GpuMesh::Range& r = it.mesh->submeshes[it.submesh];
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(r.offset * sizeof(uint32_t)));
    count(r.count);
  };
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_BLEND);
  if (mask) {
    // The object's own pixels (where its depth test passes) are marked in the stencil's top bit.
    glStencilFunc(GL_ALWAYS, kOutlineObject, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(kOutlineObject);
    for (const Item& it : items) {
      glDepthFunc(depth_func(it.material->get_float("_ZTest", 4.0f)));
      draw(it, 0.0f, glm::vec4(1.0f));
    }
    glStencilMask(0xFF);
    return;
  }
  // The extruded hull, drawn at four offsets within a pixel, counts in the stencil's low bits how
  // much of each pixel outside the object it covers (twice for a closed hull: its front and back);
  // the count then sets how opaque the colour is, so the outer edge is smoothed instead of stepped.
  static constexpr glm::vec2 kOffsets[] = {
      {-0.125f, -0.375f}, {0.375f, -0.125f}, {0.125f, 0.375f}, {-0.375f, 0.125f}};
  glStencilFunc(GL_EQUAL, 0, kOutlineObject);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glStencilMask(0xFF & ~kOutlineObject);
  for (const glm::vec2& o : kOffsets) {
    outline_.set("u_jitter", o * 2.0f / glm::max(glm::vec2(v.width, v.height), glm::vec2(1.0f)));
    for (const Item& it : items) {
      glDepthFunc(depth_func(it.material->get_float("_ZTest", 4.0f)));
      draw(it, 0.0f, glm::vec4(1.0f));
    }
  }
  // Each step's colour goes over the last: a quarter, a half, three quarters and all of it where
  // the counts reach 1, 3, 5 and 7. The hull a pixel wider reaches every pixel an offset did, and the
  // depth was tested by the counting already.
  outline_.set("u_jitter", glm::vec2(0.0f));
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0x00);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_ALWAYS);
  const float steps[] = {0.25f, 1.0f / 3.0f, 0.5f, 1.0f};
  for (int k = 0; k < 4; ++k) {
    glStencilFunc(GL_LEQUAL, 1 + 2 * k, 0xFF & ~kOutlineObject);
    for (const Item& it : items) {
      glm::vec4 c = it.material->get_color("_OutlineColor", glm::vec4(1.0f));
      c.w *= steps[k];
      draw(it, 1.0f, c);
    }
  }
  glStencilMask(0xFF);
}

void SceneRenderer::draw_height_terrains(const ViewSetup& v) {
  if (height_terrains_.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  Frustum frustum(v.proj * v.view);
  for (HeightTerrain* h : height_terrains_) {
    if (!h->data) continue;
    glm::vec3 origin = h->position();
    glm::vec2 lo = h->hole_min - glm::vec2(origin.x, origin.z),
              hi = h->hole_max - glm::vec2(origin.x, origin.z);
    HeightMesh& hm = height_meshes_[h];
    if (!hm.tiles.mesh || hm.data.lock() != h->data || hm.hole_min != lo || hm.hole_max != hi) {
      hm.data = h->data;
      hm.hole_min = lo;
      hm.hole_max = hi;
      hm.tiles = build_height_terrain_tiles(*h->data, lo, hi);
      int side = std::clamp(h->data->heightmap_resolution, 2, 257);
      hm.spacing = std::max(h->data->size.x, h->data->size.z) / static_cast<float>(side - 1);
    }
    const GpuMesh* g = meshes_.get(hm.tiles.mesh);
    if (!g || g->submeshes.empty()) continue;
    glm::mat4 model = glm::translate(glm::mat4(1.0f), origin);
    if (!frustum.intersects(g->bounds_min, g->bounds_max, model)) continue;
    layers_set_ = false;
    std::vector<const ShaderProgram*> prepared;  // the programs given this terrain's placement
    glBindVertexArray(g->vao);
    // Tiles outside the view are skipped; far ones are drawn at a coarser level.
    const glm::vec3 eye = v.eye - origin;
    for (const HeightTerrainTiles::Tile& t : hm.tiles.tiles) {
      if (!frustum.intersects(t.lo, t.hi, model)) continue;
      float dist = glm::length(glm::clamp(eye, t.lo, t.hi) - eye);
      int level = height_tile_level(dist, hm.spacing);
      size_t sub = static_cast<size_t>(t.first_submesh + level);
      if (sub >= g->submeshes.size() || g->submeshes[sub].count == 0) continue;
      const GpuMesh::Range& r = g->submeshes[sub];
      // Each tile with the program for the layers it shows.
      ShaderProgram& p = use_terrain(&h->layers(), weight_sources(0), r.weights, r.level);
      if (std::find(prepared.begin(), prepared.end(), &p) == prepared.end()) {
        prepared.push_back(&p);
        p.set("u_model", model);
        p.set("u_normal_mat", glm::mat3(1.0f));
        p.set("u_instanced", 0);
        p.set("u_color", glm::vec4(1.0f));
        p.set("u_gloss", 0.05f);
      }
      glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(r.offset * sizeof(uint32_t)));
      count(r.count);
    }
  }
  std::erase_if(height_meshes_, [&](const auto& kv) {
    return std::find(height_terrains_.begin(), height_terrains_.end(), kv.first) == height_terrains_.end();
  });
}

GLsizei SceneRenderer::upload_dynamic(std::initializer_list<int> components) {
  glBindVertexArray(dynamic_vao_);
  // Each upload takes the next buffer of the ring: a software driver waits for the frames that read a
  // buffer before it lets it be overwritten, and a frame uploads twice (particles, lines).
  glBindBuffer(GL_ARRAY_BUFFER, dynamic_vbos_[dynamic_next_]);
  dynamic_next_ = (dynamic_next_ + 1) % kDynamicBuffers;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
               GL_STREAM_DRAW);
  int stride = 0;
  for (int c : components) stride += c;
  for (GLuint l = 0; l <= attr::Last; ++l) glDisableVertexAttribArray(l);
  GLuint location = 0;
  size_t offset = 0;
  for (int c : components) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location++, c, GL_FLOAT, GL_FALSE, stride * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    offset += static_cast<size_t>(c);
  }
  return static_cast<GLsizei>(scratch_.size() / static_cast<size_t>(stride));
}

void SceneRenderer::draw_particles(const ViewSetup& v) {
  scratch_.clear();
  static const glm::vec2 kCorners[6] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                        {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
  // A clod right at the eye would blot out the view: those closer than this are not drawn, and each
  // is kept below a small share of the view across.
  constexpr float kNearest = 0.45f, kMaxAngularSize = 0.05f;
  for (ParticleEffect* e : particles_) {
    for (const Particle& p : e->particles()) {
      float dist = glm::length(p.position - v.eye);
      if (dist < kNearest) continue;
      float size = std::min(p.size, dist * kMaxAngularSize);
      for (const glm::vec2& c : kCorners) {
        scratch_.insert(scratch_.end(), {p.position.x, p.position.y, p.position.z, c.x, c.y, size, p.color.x,
                                         p.color.y, p.color.z, p.color.w});
      }
    }
  }
  if (scratch_.empty()) return;
  // centre, corner, size, colour
  GLsizei n = upload_dynamic({3, 2, 1, 4});
  use(particle_);
  particle_.set("u_view", v.view);
  particle_.set("u_proj", v.proj);
  particle_.set("u_view_to_world", glm::transpose(glm::mat3(v.view)));
  particle_.set("u_sun_dir", glm::normalize(kSunDir));
  particle_.set("u_sun_color", kSunColor);
  particle_.set("u_ambient", glm::mix(kGroundAmbient, kSkyHorizon * 0.55f, 0.6f));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, n);
  count(n);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void SceneRenderer::draw_debug_lines(Engine& engine, const ViewSetup& v) {
  auto* dd = engine.service<DebugDraw>();
  if (!dd || dd->lines().empty()) return;
  scratch_.clear();
  for (const DebugLine& l : dd->lines()) {
    scratch_.insert(scratch_.end(),
                    {l.from.x, l.from.y, l.from.z, l.color.x, l.color.y, l.color.z, l.color.w});
    scratch_.insert(scratch_.end(), {l.to.x, l.to.y, l.to.z, l.color.x, l.color.y, l.color.z, l.color.w});
  }
  GLsizei n = upload_dynamic({3, 4});  // position, colour
  use(line_);
  line_.set("u_view_proj", v.proj * v.view);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDrawArrays(GL_LINES, 0, n);
  ++draws_;
  glBindVertexArray(0);
}

void SceneRenderer::draw(Engine& engine, int width, int height) {
  ++frame_;
  bound_ = nullptr;  // whatever drew since (the UI) binds its own programs
  draws_ = triangles_ = 0;
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glFrontFace(GL_CW);  // the engine's view is mirrored (x right, y up, z forward)
  glCullFace(GL_BACK);
  set_attribute_defaults();

  quality_ = graphics_quality(engine);
  // The shadow kernel is built into the lit programs: a change of quality builds them again.
  if (ok_ && soft_shadows_ != (quality_ == GraphicsQuality::High)) {
    soft_shadows_ = quality_ == GraphicsQuality::High;
    if (build_lit_programs(soft_shadows_))
      bind_samplers();
    else
      Log::warning("client: the renderer's lit shaders do not build again: " + error_);
    layers_set_ = false;
  }
  Camera* cam = ok_ ? Camera::main(engine) : nullptr;
  glm::vec4 clear = !cam ? kNoCameraClear : cam->sky ? glm::vec4(kSkyHorizon, 1.0f) : cam->clear_color;
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClearStencil(0);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (!cam) return;

  ViewSetup v;
  v.view = cam->view_matrix();
  v.proj = cam->projection_matrix(height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f);
  v.eye = cam->transform().position();
  v.fog_density = kFogDensity;
  v.sky = cam->sky;
  v.shadows = quality_ != GraphicsQuality::Low;
  v.time = static_cast<float>(engine.clock().now());
  v.width = static_cast<float>(width);
  v.height = static_cast<float>(height);

  lists_.clear();
  particles_.clear();
  height_terrains_.clear();
  for (Scene* s : {engine.active_scene(), &engine.persistent_scene()}) {
    if (!s) continue;
    for (auto& root : s->roots()) gather(*root, glm::mat4(1.0f), false, false, lists_);
  }
  if (v.shadows) {
    update_shadow_map(v, cam->transform().forward());
    glViewport(0, 0, width, height);
  }
  draw_lists(lists_, v, true);
  draw_particles(v);
  draw_debug_lines(engine, v);
  glBindVertexArray(0);

  if (frame_ % 120 == 0) {
    std::erase_if(far_meshes_, [](const auto& kv) { return kv.second.source.expired(); });
    meshes_.sweep();
    instances_.sweep(frame_);
    std::erase_if(occlusion_, [&](auto& kv) {
      if (frame_ - kv.second.used < 120) return false;
      if (kv.second.query) glDeleteQueries(1, &kv.second.query);
      return true;
    });
    std::erase_if(previews_, [&](auto& kv) {
      if (frame_ - kv.second.used < 300) return false;
      glDeleteFramebuffers(1, &kv.second.fbo);
      glDeleteTextures(1, &kv.second.color);
      glDeleteRenderbuffers(1, &kv.second.depth);
      return true;
    });
  }
}

unsigned SceneRenderer::preview_texture(const View3D& view, int w, int h) {
  if (!ok_ || w <= 0 || h <= 0) return 0;
  bound_ = nullptr;
  w = std::min(w, 2048);
  h = std::min(h, 2048);
  Preview& p = previews_[&view];
  p.used = frame_;
  if (!p.fbo || p.w != w || p.h != h) {
    if (!p.fbo) {
      glGenFramebuffers(1, &p.fbo);
      glGenTextures(1, &p.color);
      glGenRenderbuffers(1, &p.depth);
    }
    p.w = w;
    p.h = h;
    glBindTexture(GL_TEXTURE_2D, p.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  }

  GLint prev_fbo = 0, prev_viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fbo);
  glGetIntegerv(GL_VIEWPORT, prev_viewport);
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, p.depth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(view.background.x, view.background.y, view.background.z, view.background.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glCullFace(GL_BACK);
    set_attribute_defaults();
    if (SceneObject* shown = view.shown()) {
      // The shown copy is inactive under its stage: gather it whatever its flags, relative to itself.
      Lists lists;
      glm::mat4 root_inv = glm::inverse(shown->transform().local_matrix());
      gather(*shown, root_inv, true, false, lists);
      glm::vec3 lo(1e30f), hi(-1e30f);
      for (auto* list : {&lists.opaque, &lists.transparent}) {
        for (const Item& it : *list) {
          for (int c = 0; c < 8; ++c) {
            glm::vec3 corner((c & 1) ? it.bounds_max().x : it.bounds_min().x,
                             (c & 2) ? it.bounds_max().y : it.bounds_min().y,
                             (c & 4) ? it.bounds_max().z : it.bounds_min().z);
            glm::vec3 wc = glm::vec3(it.model * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, wc);
            hi = glm::max(hi, wc);
          }
        }
      }
      if (lo.x <= hi.x) {
        glm::vec3 centre = (lo + hi) * 0.5f;
        float radius = std::max(0.01f, glm::length(hi - lo) * 0.5f);
        float half_fov = glm::radians(std::clamp(view.field_of_view, 5.0f, 150.0f)) * 0.5f;
        // Fit the object to the view; the view's distance is kept when the object fits at it.
        float fit = radius / std::sin(half_fov) * 1.05f;
        float dist = std::max(fit, std::min(view.camera_distance, fit * 1.6f));
        glm::mat4 spin = glm::translate(glm::mat4(1.0f), centre) *
                         glm::rotate(glm::mat4(1.0f), glm::radians(view.yaw()), glm::vec3(0, 1, 0)) *
                         glm::translate(glm::mat4(1.0f), -centre);
        for (auto* list : {&lists.opaque, &lists.transparent})
          for (Item& it : *list) it.model = spin * it.model;
        lists.masks.clear();
        lists.fills.clear();
        float pitch = glm::radians(view.camera_pitch);
        glm::vec3 eye = centre + glm::vec3(0.0f, std::sin(pitch), -std::cos(pitch)) * dist;
        ViewSetup v;
        v.view = look_at_view(eye, centre);
        // Flipped vertically so that the texture's first row is the picture's top, as the UI reads it.
        v.proj = glm::scale(glm::mat4(1.0f), glm::vec3(1, -1, 1)) *
                 glm::perspective(2.0f * half_fov, static_cast<float>(w) / static_cast<float>(h),
                                  std::max(0.01f, dist - radius * 2.0f), dist + radius * 2.0f);
        v.eye = eye;
        v.fog_density = 0.0f;
        uint64_t draws = draws_, tris = triangles_;
        glFrontFace(GL_CCW);  // the vertical flip mirrors the winding once more
        draw_lists(lists, v, false);
        glFrontFace(GL_CW);
        draws_ = draws;
        triangles_ = tris;
      }
    }
  }
  glBindVertexArray(0);
  bound_ = nullptr;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev_fbo));
  glViewport(prev_viewport[0], prev_viewport[1], prev_viewport[2], prev_viewport[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  return complete ? p.color : 0;
}

}  // namespace dd::client
