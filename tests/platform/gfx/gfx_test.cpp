#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/log.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/material_library.hpp"
#include "platform/gfx/primitives.hpp"
#include "platform/gfx/renderer.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

TEST(Renderer, MaterialListMakesOwnCopiesOnceAndSharedListKeepsTheOriginals) {
  test::TestEngine t;
  Scene& s = t.load("gfx", [](Scene&) {});
  auto shared = MaterialLibrary::of(*t).load("Materials/Default");
  ASSERT_TRUE(shared);
  SceneObject* a = s.create("A");
  a->add_component<MeshFilter>()->shared_mesh = make_cube();
  auto* ra = a->add_component<MeshRenderer>();
  auto* rb = s.create("B")->add_component<MeshRenderer>();
  ra->set_shared_material(shared);
  rb->set_shared_material(shared);

  MaterialPtr own = ra->materials()[0];
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name, "Default (Instance)");
  EXPECT_EQ(ra->materials()[0], own);  // made once, then kept
  own->set_color("_Color", {1, 0, 0, 1});
  EXPECT_EQ(rb->shared_materials()[0], shared);
  EXPECT_NE(shared->get_color("_Color"), own->get_color("_Color"));

  // Materials beyond the submesh count draw the last submesh; a renderer without a mesh draws nothing.
  EXPECT_EQ(ra->submesh_for_material(0), 0);
  EXPECT_EQ(ra->submesh_for_material(2), 0);
  EXPECT_EQ(rb->submesh_for_material(0), -1);
}

TEST(MaterialLibrary, KnowsTheOutlineMaterialsAndWarnsOnAMissingPath) {
  test::TestEngine t;
  LogCapture log;
  auto& lib = MaterialLibrary::of(*t);
  ASSERT_TRUE(lib.load("Materials/OutlineMask"));
  ASSERT_TRUE(lib.load("Materials/OutlineFill"));
  EXPECT_EQ(lib.load("Materials/OutlineFill")->get_float("_OutlineWidth"), 2.0f);
  EXPECT_EQ(lib.load("Materials/Nothing"), nullptr);
  EXPECT_TRUE(log.has_warning("gfx: no material at \"Materials/Nothing\""));
}

TEST(Camera, ProjectsWorldPointsToScreenPixels) {
  test::TestEngine t;
  Scene& s = t.load("gfx", [](Scene&) {});
  SceneObject* o = s.create("Main Camera");
  o->tag = "MainCamera";
  auto* cam = o->add_component<Camera>();
  s.create("Other")->add_component<Camera>();
  EXPECT_EQ(Camera::main(*t), cam);
  cam->field_of_view = 90;
  glm::vec2 screen(1280, 720);
  glm::vec3 c = cam->world_to_screen({0, 0, 10}, screen);
  EXPECT_NEAR(c.x, 640, 1e-3);
  EXPECT_NEAR(c.y, 360, 1e-3);
  EXPECT_NEAR(c.z, 10, 1e-5);
  // With a 90 degree vertical view, a point as high as it is far sits on the top edge.
  glm::vec3 top = cam->world_to_screen({0, 10, 10}, screen);
  EXPECT_NEAR(top.y, 0, 1e-3);
  glm::vec3 right = cam->world_to_screen({5, 0, 10}, screen);
  EXPECT_GT(right.x, 640);
  EXPECT_LT(cam->world_to_screen({0, 0, -5}, screen).z, 0);  // behind
  // Turning the camera to the right moves the point to the left of the centre.
  o->transform().set_euler_angles({0, 30, 0});
  EXPECT_LT(cam->world_to_screen({0, 0, 10}, screen).x, 640);
  // The ray through a pixel leads back to the point.
  glm::vec3 p{3, -2, 12}, origin, dir;
  glm::vec3 px = cam->world_to_screen(p, screen);
  cam->screen_ray({px.x, px.y}, screen, origin, dir);
  glm::vec3 to_p = glm::normalize(p - origin);
  EXPECT_NEAR(glm::dot(to_p, dir), 1.0f, 1e-4f);
  // The OpenGL matrices agree with the projection.
  glm::vec4 clip = cam->projection_matrix(screen.x / screen.y) * cam->view_matrix() * glm::vec4(p, 1);
  glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
  EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * screen.x, px.x, 1e-2);
  EXPECT_NEAR((1 - (ndc.y * 0.5f + 0.5f)) * screen.y, px.y, 1e-2);
}

// Every primitive is closed-looking data: one normal and uv per vertex, triangles facing outwards.
TEST(Primitives, HaveNormalsPerVertexAndOutwardTriangles) {
  for (auto mesh : {make_cube(), make_sphere(), make_cylinder(), make_capsule(), make_cone()}) {
    SCOPED_TRACE(mesh->name);
    ASSERT_GT(mesh->vertex_count(), 0u);
    EXPECT_EQ(mesh->normals().size(), mesh->vertex_count());
    EXPECT_EQ(mesh->uvs(0).size(), mesh->vertex_count());
    auto tris = mesh->triangles();
    ASSERT_EQ(tris.size() % 3, 0u);
    auto& v = mesh->vertices();
    for (size_t i = 0; i < tris.size(); i += 3) {
      ASSERT_LT(std::max({tris[i], tris[i + 1], tris[i + 2]}), mesh->vertex_count());
      glm::vec3 a = v[tris[i]], b = v[tris[i + 1]], c = v[tris[i + 2]];
      glm::vec3 n = glm::cross(b - a, c - a);
      EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3;
    }
  }
  auto cube = make_cube();
  EXPECT_EQ(cube->vertex_count(), 24u);
  EXPECT_EQ(cube->triangle_count(), 12u);
}

}  // namespace
}  // namespace dd
