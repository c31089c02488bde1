// The renderer against a real OpenGL context (SDL's offscreen driver, software rendering): what a
// scene's data turns into on screen, read back pixel by pixel.
#ifdef DD_HAVE_CLIENT
#include "client/gl/scene_renderer.hpp"
#include "client/gl/mesh_cache.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gfx/camera.hpp"
#include "platform/gfx/primitives.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/ui/view_3d.hpp"
#include "render/object_outline.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::client {
namespace {

constexpr int kW = 640, kH = 360;

class GlContext {
 public:
  static GlContext& get() {
    static GlContext c;
    return c;
  }
  bool ok() const { return context_ != nullptr; }

 private:
  GlContext() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    if (window_) context_ = SDL_GL_CreateContext(window_);
  }
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

struct Pixels {
  std::vector<unsigned char> rgba;  // rows top first
  int w = 0, h = 0;
  glm::ivec3 at(int x, int y) const {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  glm::ivec3 at(glm::vec3 screen) const { return at(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
};

Pixels read_back(int w, int h) {
  Pixels p;
  p.w = w, p.h = h;
  std::vector<unsigned char> raw(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  p.rgba.resize(raw.size());
  for (int y = 0; y < h; ++y)
    std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * w * 4], w * 4, &p.rgba[static_cast<size_t>(y) * w * 4]);
  return p;
}

bool greenish(glm::ivec3 c) {
  return c.y > 150 && c.x < 90 && c.z < 90;
}
bool reddish(glm::ivec3 c) {
  return c.x > 100 && c.x > 2 * c.y && c.x > 2 * c.z;
}

MaterialPtr solid(glm::vec4 color) {
  auto m = std::make_shared<Material>("Solid", "standard");
  m->set_color("_Color", color);
  return m;
}

class SceneRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GlContext::get().ok()) GTEST_SKIP() << "no OpenGL context: " << SDL_GetError();
    renderer = std::make_unique<SceneRenderer>();
    ASSERT_TRUE(renderer->ok()) << renderer->error();
    scene = &t.load("render", [](Scene&) {});
    SceneObject* c = scene->create("Camera");
    c->tag = "MainCamera";
    c->transform().set_position({0, 1, -6});
    cam = c->add_component<Camera>();
    cam->field_of_view = 40.0f;
    cam->clear_color = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    // The main pass alone: no sky, and no shadow map (its casters would count as draws too).
    cam->sky = false;
    set_graphics_quality(*t, GraphicsQuality::Low);
  }
  SceneObject* box(const char* name, glm::vec3 pos, glm::vec3 scale, MaterialPtr m) {
    SceneObject* o = scene->create(name);
    o->transform().set_position(pos);
    o->transform().set_local_scale(scale);
    o->add_component<MeshFilter>()->shared_mesh = make_cube();
    o->add_component<MeshRenderer>()->set_shared_material(std::move(m));
    return o;
  }
  Pixels frame() {
    t->run_frame();
    renderer->draw(*t, kW, kH);
    return read_back(kW, kH);
  }
  glm::vec3 screen(glm::vec3 world) const { return cam->world_to_screen(world, {kW, kH}); }

  test::TestEngine t;
  Scene* scene = nullptr;
  Camera* cam = nullptr;
  std::unique_ptr<SceneRenderer> renderer;
};

TEST_F(SceneRendererTest, DrawsLitMeshesOverTheClearColourAndCountsTheWork) {
  box("Target", {0, 1, 0}, glm::vec3(1.0f), solid({1, 0, 0, 1}));
  Pixels p = frame();
  EXPECT_TRUE(reddish(p.at(screen({0, 1, -0.5f}))));
  glm::ivec3 corner = p.at(2, 2);
  EXPECT_GT(corner.z, 200);
  EXPECT_LT(corner.x, 30);
  EXPECT_EQ(renderer->draws(), 1u);
  EXPECT_EQ(renderer->triangles(), 12u);
}

TEST_F(SceneRendererTest, SkipsInactiveObjectsAndWhatLiesOutsideTheView) {
  box("Hidden", {0, 1, 0}, glm::vec3(1.0f), solid({1, 0, 0, 1}))->set_active(false);
  box("Behind", {0, 1, -20}, glm::vec3(1.0f), solid({1, 0, 0, 1}));
  Pixels p = frame();
  EXPECT_FALSE(reddish(p.at(screen({0, 1, -0.5f}))));
  EXPECT_EQ(renderer->draws(), 0u);
}

// The shadow map is drawn from what casts a shadow (a renderer can be set to cast none), and of an
// instanced renderer only the placements inside its box.
TEST_F(SceneRendererTest, TheShadowMapDrawsOnlyCastersAndThePlacementsInItsBox) {
  set_graphics_quality(*t, GraphicsQuality::Medium);
  box("Caster", {0, 1, 0}, glm::vec3(1.0f), solid({1, 0, 0, 1}));
  box("No Shadow", {1.5f, 1, 0}, glm::vec3(1.0f), solid({1, 0, 0, 1}))
      ->get_component<MeshRenderer>()
      ->cast_shadows = false;
  auto* props = scene->create("Props")->add_component<InstancedMeshRenderer>();
  props->mesh = make_cube();
  props->set_shared_material(solid({1, 0, 0, 1}));
  // One in view, one far off to the side: outside the view and the shadow map's box.
  props->set_instances(
      {glm::translate(glm::mat4(1.0f), {-1.5f, 1, 0}), glm::translate(glm::mat4(1.0f), {300, 1, 0})});
  frame();
  // The view: three draws of a cube each; the map: the caster and the one placement in its box.
  EXPECT_EQ(renderer->draws(), 3u + 2u);
  EXPECT_EQ(renderer->triangles(), 3u * 12u + 2u * 12u);
}

// Drawn from one merged copy of their mesh, placements look as their instances do, in the view and
// in the shadow map: turned and stretched normals, placements out of sight and ones too small to draw
// mixed in among the rest.
TEST_F(SceneRendererTest, MergedPlacementsLookAsTheirInstancesDo) {
  set_graphics_quality(*t, GraphicsQuality::Medium);  // their shadows too
  auto* props = scene->create("Props")->add_component<InstancedMeshRenderer>();
  props->mesh = make_cube();
  props->set_shared_material(solid({0.9f, 0.5f, 0.2f, 1}));
  std::vector<glm::mat4> placed;
  for (int i = 0; i < 120; ++i) {
    const float x = -6.0f + 1.5f * static_cast<float>(i % 9), z = 1.5f * static_cast<float>(i / 9);
    glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), {x, 0.5f, z}), 0.7f * static_cast<float>(i),
                              glm::vec3(0, 1, 0));
    // Every fifth a speck high at the back (two pixels: less than the view draws), every seventh
    // behind the eye; the rest stretched boxes.
    if (i % 5 == 0)
      m = glm::scale(glm::translate(glm::mat4(1.0f), {x, 3.0f, 40.0f}), glm::vec3(0.12f));
    else if (i % 7 == 0)
      m = glm::translate(m, {0, 0, -40.0f});
    else
      m = glm::scale(m, {0.5f, 0.9f + 0.05f * static_cast<float>(i % 4), 0.6f});
    placed.push_back(m);
  }
  props->set_instances(placed);
  renderer->merge_placements(false);
  Pixels instanced = frame();
  const uint64_t instanced_triangles = renderer->triangles();
  SceneRenderer merged_renderer;
  ASSERT_TRUE(merged_renderer.ok()) << merged_renderer.error();
  merged_renderer.merge_placements(true);
  t->run_frame();
  merged_renderer.draw(*t, kW, kH);
  Pixels merged = read_back(kW, kH);
  int worst = 0, covered = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const glm::ivec3 a = instanced.at(x, y), b = merged.at(x, y);
      worst = std::max({worst, std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
      covered += a.z < 200;
    }
  EXPECT_LE(worst, 2);
  EXPECT_GT(covered, kW * kH / 20) << "the boxes fill part of the view";
  // Each pass draws its placements in a few runs.
  EXPECT_GE(merged_renderer.draws(), 2u);
  EXPECT_LE(merged_renderer.draws(), 16u);
  EXPECT_GE(merged_renderer.triangles(), instanced_triangles);
}

// The clouds come from a field made for a stretch of the wind's drift. One made minutes before shows
// the clouds that one made now shows, and once the drift has left it, it is made again.
TEST_F(SceneRendererTest, TheCloudsStayTheSameAsTheWindMovesThem) {
  set_graphics_quality(*t, GraphicsQuality::High);
  cam->sky = true;
  cam->transform().set_euler_angles({-35, 30, 0});  // up at the sky
  auto worst_against_fresh = [&](const Pixels& seen) {
    SceneRenderer fresh;
    EXPECT_TRUE(fresh.ok()) << fresh.error();
    fresh.draw(*t, kW, kH);
    const Pixels p = read_back(kW, kH);
    int worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const glm::ivec3 a = seen.at(x, y), b = p.at(x, y);
        worst = std::max({worst, std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
      }
    return worst;
  };
  frame();
  t->clock().advance(150.0);
  Pixels later = frame();
  int lightest = 0, darkest = 255;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      lightest = std::max(lightest, later.at(x, y).x), darkest = std::min(darkest, later.at(x, y).x);
  EXPECT_GT(lightest - darkest, 60) << "clouds against the blue";
  EXPECT_LE(worst_against_fresh(later), 2);
  t->clock().advance(600.0);
  EXPECT_LE(worst_against_fresh(frame()), 2);
}

TEST_F(SceneRendererTest, UploadsAMeshAgainOnlyWhenItChanged) {
  SceneObject* o = box("Target", {0, 1, 0}, glm::vec3(1.0f), solid({1, 0, 0, 1}));
  frame();
  frame();
  EXPECT_EQ(renderer->meshes().uploads(), 1u);
  auto mesh = o->get_component<MeshFilter>()->shared_mesh;
  auto verts = mesh->vertices();
  for (auto& v : verts) v *= 2.0f;
  mesh->set_vertices(verts);
  Pixels p = frame();
  EXPECT_EQ(renderer->meshes().uploads(), 2u);
  // The grown cube now covers a point the old one did not.
  EXPECT_TRUE(reddish(p.at(screen({0.8f, 1, -1.0f}))));
}

// The upload notes per submesh which weight components its own vertices use, so a terrain draw can
// pick the program for the layers that show: a vertex of another submesh, or a zero weight, counts not.
TEST(MeshCacheWeights, EachSubmeshNamesTheWeightComponentsItsVerticesUse) {
  if (!GlContext::get().ok()) GTEST_SKIP() << "no OpenGL context: " << SDL_GetError();
  auto mesh = std::make_shared<Mesh>();
  mesh->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}});
  // uv1 carries one weight set, the tangent another.
  mesh->set_uvs(
      1, std::vector<glm::vec4>{
             {1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}});
  mesh->set_tangents(
      {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0, 0}});
  mesh->set_triangles({0, 1, 2}, 0);  // uv1's first two components
  mesh->set_triangles({1, 3, 5}, 1);  // uv1's first only
  mesh->set_triangles({3, 4, 5}, 2);  // uv1's last and the tangent's second
  mesh->set_triangles({3, 5, 3}, 3);  // nothing above zero
  MeshCache cache;
  const GpuMesh* g = cache.get(mesh);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->submeshes.size(), 4u);
  EXPECT_EQ(g->submeshes[0].weights, 0b11u);
  EXPECT_EQ(g->submeshes[1].weights, 0b1u);
  EXPECT_EQ(g->submeshes[2].weights, (1u << 3) | (1u << (4 * 4 + 1)));
  EXPECT_EQ(g->submeshes[3].weights, 0u);
}

// A target whose left half hides behind a wall, outlined in green in each mode: where the ring shows
// beside the visible half, beside the hidden half, and whether the hidden half is filled.
TEST_F(SceneRendererTest, OutlineModesLookAsTheirNamesSay) {
  struct Case {
    ObjectOutline::Mode mode;
    bool visible_ring, hidden_ring, silhouette;
  };
  const Case cases[] = {
      {ObjectOutline::Mode::OutlineAll, true, true, false},
      {ObjectOutline::Mode::OutlineVisible, true, false, false},
      {ObjectOutline::Mode::OutlineHidden, false, true, false},
      {ObjectOutline::Mode::OutlineAndSilhouette, true, true, true},
      {ObjectOutline::Mode::SilhouetteOnly, false, false, true},
  };
  box("Wall", {-1.0f, 1, -1.5f}, {2.0f, 3.0f, 0.1f}, solid({0.5f, 0.5f, 0.5f, 1}));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    t->begin_batch();
    SceneObject* target = box("Target", {0, 1, 0}, glm::vec3(1.0f), solid({1, 0, 0, 1}));
    auto* outline = target->add_component<ObjectOutline>();
    outline->outlineMode = c.mode;
    outline->outlineColor = glm::vec4(0, 1, 0, 1);
    outline->outlineWidth = 16.0f;
    t->end_batch();
    Pixels p = frame();
    glm::vec3 right_edge = screen({0.5f, 1, -0.5f}), left_edge = screen({-0.5f, 1, -0.5f});
    EXPECT_EQ(greenish(p.at(right_edge + glm::vec3(2, 0, 0))), c.visible_ring);
    EXPECT_EQ(greenish(p.at(left_edge - glm::vec3(2, 0, 0))), c.hidden_ring);
    EXPECT_EQ(greenish(p.at(screen({-0.25f, 1, -0.5f}))), c.silhouette);
    EXPECT_TRUE(reddish(p.at(screen({0.25f, 1, -0.5f})))) << "the visible half keeps its own colour";
    target->destroy();
  }
}

TEST_F(SceneRendererTest, HeightTerrainShowsItsLayersBelowTheHorizon) {
  SceneObject* o = scene->create("Ground");
  o->transform().set_position({-64, -12, -64});
  auto* ht = o->add_component<HeightTerrain>();
  ht->add_collider = false;
  ht->data = std::make_shared<HeightTerrainData>(generate_height_terrain(3));
  cam->transform().set_position({0, 14, -30});
  cam->transform().set_euler_angles({20, 0, 0});
  Pixels p = frame();
  glm::ivec3 ground = p.at(kW / 2, kH * 7 / 8), sky = p.at(kW / 2, 2);
  EXPECT_GT(ground.x + ground.y, 2 * ground.z) << "earth and grass colours, not the sky";
  EXPECT_GT(sky.z, 200);
  EXPECT_GE(renderer->draws(), 1u);
}

TEST_F(SceneRendererTest, PreviewRendersTheShownObjectIntoATexture) {
  SceneObject* ui = scene->create("Shop");
  auto* view = ui->add_component<View3D>();
  view->background = glm::vec4(0, 0, 0, 0);
  Template cube("Cube", [](SceneObject& o) {
    o.add_component<MeshFilter>()->shared_mesh = make_cube();
    o.add_component<MeshRenderer>()->set_shared_material(solid({1, 0, 0, 1}));
  });
  view->show(cube);
  t->run_frame();
  GLuint tex = renderer->preview_texture(*view, 64, 48);
  ASSERT_NE(tex, 0u);
  std::vector<unsigned char> img(64 * 48 * 4);
  glBindTexture(GL_TEXTURE_2D, tex);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
  auto px = [&](int x, int y) { return &img[(static_cast<size_t>(y) * 64 + x) * 4]; };
  EXPECT_GT(px(32, 24)[0], 100) << "the cube fills the middle";
  EXPECT_EQ(px(32, 24)[3], 255);
  EXPECT_EQ(px(1, 1)[3], 0) << "the background stays see-through";
  GLint fbo = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  EXPECT_EQ(fbo, 0) << "the window's framebuffer is bound again";
}

}  // namespace
}  // namespace dd::client
#endif
