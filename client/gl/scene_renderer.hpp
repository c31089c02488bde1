#pragma once
// SceneRenderer: draws the engine's 3D world from the main camera into the current framebuffer: every
// active mesh renderer with its material list (materials by shader name: standard, unlit, terrain,
// particle, and the two outline passes), height terrains, particle effects and debug lines, under a
// sky with a sun, clouds and haze, with the sun's shadows from a shadow map round the eye; the terrain
// is textured from a generated texture array. How much of that costly work it does follows the
// graphics quality preference. It also renders a View3D's shown object into a texture for the UI.
// Owned by the window; main thread with the GL context current.
#include <epoxy/gl.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/gl/height_terrain_mesh.hpp"
#include "client/gl/instance_cache.hpp"
#include "client/gl/mesh_cache.hpp"
#include "client/gl/shader.hpp"
#include "platform/gfx/graphics_quality.hpp"
#include "platform/gfx/material.hpp"

namespace dd {
class Engine;
class SceneObject;
class Renderer;
class View3D;
class HeightTerrain;
class ParticleEffect;
struct HeightTerrainData;
struct TerrainLayer;
}  // namespace dd

namespace dd::client {

class Frustum;

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // False when a program did not build (error() says why); nothing is drawn then.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // One frame of the world into the bound framebuffer of `width` x `height` pixels.
  void draw(Engine& engine, int width, int height);
  // The view's shown object rendered into a texture of w x h pixels (rows top first, ready for the UI
  // with default texture coordinates); 0 when it cannot be made. Restores the framebuffer and viewport.
  unsigned preview_texture(const View3D& view, int w, int h);

  // Counts of the last draw().
  uint64_t draws() const { return draws_; }
  uint64_t triangles() const { return triangles_; }
  const MeshCache& meshes() const { return meshes_; }
  // Instanced renderers' placements drawn from merged copies of their meshes (see InstanceCache); set
  // before their first draw.
  void merge_placements(bool on) { instances_.merge_placements(on); }

 private:
  struct ViewSetup {
    glm::mat4 view{1.0f}, proj{1.0f};
    glm::vec3 eye{0.0f};
    float fog_density = 0.0f;
    bool sky = false;                   // draw the sky behind the opaque things
    bool shadows = false;               // receive the sun's shadow map
    float time = 0.0f;                  // game seconds, for the clouds' drift
    float width = 1.0f, height = 1.0f;  // of the viewport, in pixels
  };
  struct Item {
    const Renderer* renderer;
    const GpuMesh* mesh;
    glm::mat4 model;
    int submesh;
    const Material* material;
    const SceneObject* object;
    bool casts_shadow;  // false for what the eye holds (the first-person shovel) and what is set to cast none
    const GpuInstances* instances = nullptr;       // an instanced renderer's placements
    const GpuInstances::Chosen* chosen = nullptr;  // of those, the ones a pass chose (else all)
    // Or the runs of slots of their merged copy (then `mesh`) that the view draws.
    const std::vector<glm::uvec2>* runs = nullptr;

    // The local bounds of what the item draws: its mesh's, or those of every placement.
    const glm::vec3& bounds_min() const { return instances ? instances->bounds_min : mesh->bounds_min; }
    const glm::vec3& bounds_max() const { return instances ? instances->bounds_max : mesh->bounds_max; }
  };
  struct Shadow {
    GLuint fbo = 0, depth = 0;
    int size = 0;
    glm::mat4 light_vp{1.0f};
    float texel = 0.0f;
    uint64_t signature = 0;  // of the casters and the box last drawn; the same one is not drawn again
    bool valid = false;
  };
  struct Lists {
    std::vector<Item> opaque, transparent, masks, fills;
    void clear() { opaque.clear(), transparent.clear(), masks.clear(), fills.clear(); }
  };
  struct Preview {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
    uint64_t used = 0;
  };
  struct FarMesh {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    std::shared_ptr<Mesh> coarse[2];  // in 0.5 m and in 1 m cubes, each made when first wanted
  };
  struct Occlusion {
    GLuint query = 0;
    bool pending = false;  // asked, not yet answered
    bool hidden = false;   // the last answer
    uint64_t used = 0;     // the frame it was last asked about
  };
  struct HeightMesh {
    std::weak_ptr<const HeightTerrainData> data;
    glm::vec2 hole_min{0.0f}, hole_max{0.0f};
    HeightTerrainTiles tiles;
    float spacing = 1.0f;  // metres between samples
  };

  // Builds every program; the lit and terrain ones with the soft shadow kernel or the single tap.
  bool build_programs(bool soft_shadows);
  bool build_lit_programs(bool soft_shadows);
  void bind_samplers();
  void make_ground_textures();
  void make_cloud_lattice();
  void gather(SceneObject& o, const glm::mat4& parent, bool include_inactive, bool held, Lists& out);
  void add_renderer(const Renderer& r, const glm::mat4& model, bool held, Lists& out);
  // Renders the casters round the eye into the shadow map (only when they or the box moved).
  void update_shadow_map(const ViewSetup& v, const glm::vec3& forward);
  void draw_sky(const ViewSetup& v);
  void update_cloud_field(const ViewSetup& v, int octaves);
  void draw_lists(Lists& lists, const ViewSetup& v, bool cull);
  void draw_lit(const Item& it);
  // Draws the item's submesh with the bound program (once per placement when instanced).
  void draw_elements(const Item& it, ShaderProgram& program);
  // Points an instanced item at its merged placements, drawn in `runs`, where it has them.
  void use_merged(Item& it, const std::vector<glm::uvec2>& runs);
  // The mesh a terrain chunk is drawn with from `eye`: its own, or past some distance its coarse copy.
  const GpuMesh* terrain_mesh_for(const Item& it, const glm::vec3& eye);
  // True when the last answer about the terrain chunk's box said nothing of it showed (and the eye
  // is not close to it); reads answers that have arrived.
  bool occlusion_hides(const Item& it, const glm::vec3& eye);
  // Asks, for every terrain chunk in view, whether any pixel of its box passes the depth drawn so
  // far; the answers decide the next frames' drawing.
  void query_occlusion(const std::vector<Item>& items, const ViewSetup& v, const Frustum& frustum);
  void draw_outline_pass(std::vector<Item>& items, const ViewSetup& v, bool mask);
  void draw_height_terrains(const ViewSetup& v);
  void draw_particles(const ViewSetup& v);
  void draw_debug_lines(Engine& engine, const ViewSetup& v);
  void set_lighting(ShaderProgram& p, const ViewSetup& v);
  // Binds the terrain program for a draw of a terrain of these layers, whose vertices weigh the
  // components in `weights` (GpuMesh::Range::weights) of the weight sets `src` names, and sets its
  // layers: the one- or two-layer variant where only that many layers show (of those, the level
  // ground's where `level`: GpuMesh::Range::level under a placement that turns no normal), else the
  // general one (eight layers where they fit, else sixteen).
  ShaderProgram& use_terrain(const std::vector<TerrainLayer>* layers, const glm::ivec4& src, uint32_t weights,
                             bool level);
  void set_layers(ShaderProgram& p, const std::vector<TerrainLayer>* layers);
  void count(GLsizei indices);
  static void set_attribute_defaults();
  // Streams scratch_ into the dynamic buffer as vertices of the given float counts per attribute
  // (locations 0, 1, ...); returns the vertex count.
  GLsizei upload_dynamic(std::initializer_list<int> components);

  bool ok_ = false;
  std::string error_;
  // Binds the program unless it is the one bound last.
  void use(ShaderProgram& p) {
    if (bound_ != &p) p.use();
    bound_ = &p;
  }

  // lit_ draws objects (standard and unlit), terrain_ the terrain chunks and the height terrain (up
  // to eight layers, up to sixteen, one layer, two layers, and those two on level ground).
  ShaderProgram lit_, terrain_[6], sky_, cloud_bake_, depth_, outline_, particle_, line_;
  template <class F>
  void each_lit_program(F f) {
    f(lit_);
    for (ShaderProgram& t : terrain_) f(t);
  }
  bool soft_shadows_ = false;       // what lit_ and terrain_ were built with
  ShaderProgram* bound_ = nullptr;  // the program last bound by use()
  GLuint ground_tex_ = 0;
  GLuint cloud_lattice_ = 0;  // the sky's cloud noise lattice (cloud_lattice_pixels)
  // The clouds' cover over the part of their layer from cloud_origin_ on (see kCloudFieldFragment),
  // made with cloud_octaves_ octaves (0: not yet).
  GLuint cloud_field_ = 0, cloud_field_fbo_ = 0;
  glm::vec2 cloud_origin_{0.0f};
  int cloud_octaves_ = 0;
  bool cloud_bytes_ = false;  // the field in two bytes a texel, not a half float
  Shadow shadow_;
  GraphicsQuality quality_ = kDefaultGraphicsQuality;
  MeshCache meshes_;
  InstanceCache instances_;
  Lists lists_;
  std::vector<ParticleEffect*> particles_;
  std::vector<const Item*> shadow_casters_;
  std::vector<HeightTerrain*> height_terrains_;
  std::unordered_map<const HeightTerrain*, HeightMesh> height_meshes_;
  std::unordered_map<const Mesh*, FarMesh> far_meshes_;
  std::unordered_map<const Renderer*, Occlusion> occlusion_;
  GLuint box_vao_ = 0, box_vbo_ = 0, box_ebo_ = 0;
  std::vector<float> scratch_order_;
  std::unordered_map<const View3D*, Preview> previews_;
  const std::vector<TerrainLayer>* current_layers_ = nullptr;
  const ShaderProgram* current_layers_program_ = nullptr;
  bool layers_set_ = false;
  static constexpr int kDynamicBuffers = 4;  // two frames' uploads
  GLuint dynamic_vao_ = 0, dynamic_vbos_[kDynamicBuffers] = {0, 0, 0, 0};
  int dynamic_next_ = 0;
  std::vector<float> scratch_;
  uint64_t frame_ = 0;
  uint64_t draws_ = 0, triangles_ = 0;
};

}  // namespace dd::client
