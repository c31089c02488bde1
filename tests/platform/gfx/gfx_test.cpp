/*
 * Checks the rendering data that can be tested without looking at a picture: material lists,
 * camera projection, primitive meshes and the packed vertex format. The material and camera tests
 * start an engine and build objects in an empty scene, while the primitive and packing tests work
 * on plain mesh data. Expected values come from hand-worked geometry or from a round trip, such as
 * pixel to ray and back to the point, or float to packed and back to float.
 */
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

  // Asking for materials() is what makes the renderer's own copy, so merely reading the list this
  // way detaches it from the shared material. shared_materials() leaves the list as it was.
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
  // B was given a material but no MeshFilter, so there is no submesh to pick and the answer is -1.
  EXPECT_EQ(rb->submesh_for_material(0), -1);
}

TEST(MaterialLibrary, KnowsTheOutlineMaterialsAndWarnsOnAMissingPath) {
  test::TestEngine t;
  // The capture has to exist before the failing load, or the warning would be logged unseen.
  LogCapture log;
  auto& lib = MaterialLibrary::of(*t);
  ASSERT_TRUE(lib.load("Materials/OutlineMask"));
  ASSERT_TRUE(lib.load("Materials/OutlineFill"));
  EXPECT_EQ(lib.load("Materials/OutlineFill")->get_float("_OutlineWidth"), 2.0f);
  // A missing path gives a null pointer, so callers have to test the result.
  EXPECT_EQ(lib.load("Materials/Nothing"), nullptr);
  EXPECT_TRUE(log.has_warning("gfx: no material at \"Materials/Nothing\""));
}

TEST(Camera, ProjectsWorldPointsToScreenPixels) {
  test::TestEngine t;
  Scene& s = t.load("gfx", [](Scene&) {});
  SceneObject* o = s.create("Main Camera");
  o->tag = "MainCamera";
  auto* cam = o->add_component<Camera>();
  // A second camera without the tag, so that main() has to choose by tag.
  s.create("Other")->add_component<Camera>();
  EXPECT_EQ(Camera::main(*t), cam);
  cam->field_of_view = 90;
  glm::vec2 screen(1280, 720);
  // The result holds pixels in x and y, counted from the top left corner, and the depth in front
  // of the camera in z. An untouched camera sits at the origin and looks along +z.
  glm::vec3 c = cam->world_to_screen({0, 0, 10}, screen);
  EXPECT_NEAR(c.x, 640, 1e-3);
  EXPECT_NEAR(c.y, 360, 1e-3);
  EXPECT_NEAR(c.z, 10, 1e-5);
  // With a 90 degree vertical view, a point as high as it is far sits on the top edge.
  glm::vec3 top = cam->world_to_screen({0, 10, 10}, screen);
  EXPECT_NEAR(top.y, 0, 1e-3);
  // Half the height, 360 px, spans as many metres as the point is deep, so x = 640 + 360 * 5 / 10
  // = 820.
  glm::vec3 right = cam->world_to_screen({5, 0, 10}, screen);
  EXPECT_GT(right.x, 640);
  EXPECT_LT(cam->world_to_screen({0, 0, -5}, screen).z, 0);  // behind
  // Turning the camera to the right moves the point to the left of the centre.
  o->transform().set_euler_angles({0, 30, 0});
  EXPECT_LT(cam->world_to_screen({0, 0, 10}, screen).x, 640);
  // The ray through a pixel leads back to the point.
  glm::vec3 p{3, -2, 12}, origin, dir;
  glm::vec3 px = cam->world_to_screen(p, screen);
  // The depth in px.z is dropped: a pixel gives a direction, not a distance. The dot product below
  // reaches 1 only if dir points at p and has unit length.
  cam->screen_ray({px.x, px.y}, screen, origin, dir);
  glm::vec3 to_p = glm::normalize(p - origin);
  EXPECT_NEAR(glm::dot(to_p, dir), 1.0f, 1e-4f);
  // The OpenGL matrices agree with the projection.
  glm::vec4 clip = cam->projection_matrix(screen.x / screen.y) * cam->view_matrix() * glm::vec4(p, 1);
  // Dividing by w gives the range -1 to 1. Its y grows upwards while pixels grow downwards, hence
  // the 1 - ... in the check of y below.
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
      // Checked with ASSERT because the next line indexes the vertices with these numbers.
      ASSERT_LT(std::max({tris[i], tris[i + 1], tris[i + 2]}), mesh->vertex_count());
      glm::vec3 a = v[tris[i]], b = v[tris[i + 1]], c = v[tris[i + 2]];
      glm::vec3 n = glm::cross(b - a, c - a);
      // The triangle's centre, taken as a direction from the local origin, serves as "outwards".
      // That works for convex shapes around their origin; a new primitive with a dent or an offset
      // pivot would need another test. A triangle without area gives 0 and fails too.
      EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3;
    }
  }
  auto cube = make_cube();
  // 6 faces with 4 corners each: faces cannot share corners, as their normals differ. Two
  // triangles a face make 12.
  EXPECT_EQ(cube->vertex_count(), 24u);
  EXPECT_EQ(cube->triangle_count(), 12u);
}

}  // namespace
}  // namespace dd

namespace dd {
namespace {

TEST(PackedVertex, HalvesNormalsAndWeightsSurviveTheirRoundTrip) {
  struct Case {
    float in, out;
  };
  // 65504 is the largest finite half. Near zero halves are multiples of 2^-24 = 5.96e-8: 1e-5 is
  // 167.8 of them and rounds to 168, which is 1.001358e-5, and -6e-8 rounds to minus one of them.
  const Case halves[] = {
      {0.0f, 0.0f},         {1.0f, 1.0f},          {-2.5f, -2.5f},     {0.1f, 0.0999755859375f},
      {65504.0f, 65504.0f}, {1e-5f, 1.001358e-5f}, {-6e-8f, -5.96e-8f}};
  for (const auto& c : halves) EXPECT_NEAR(packed::from_half(packed::to_half(c.in)), c.out, 1e-9f) << c.in;
  EXPECT_TRUE(std::isinf(packed::from_half(packed::to_half(1e6f))));
  EXPECT_TRUE(std::isnan(packed::from_half(packed::to_half(std::nanf("")))));
  // Texture coordinates of the farthest chunk keep a few millimetres.
  EXPECT_NEAR(packed::from_half(packed::to_half(41.37f)), 41.37f, 0.016f);

  for (glm::vec3 n : {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::normalize(glm::vec3(0.3f, -0.8f, 0.52f)),
                      glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)}) {
    glm::vec3 back = packed::unpack_normal(packed::pack_normal(n));
    EXPECT_LT(glm::length(back - n), 2.0f / 511.0f);
  }
  // NaN becomes 0 and components outside -1 to 1 are clamped, each axis on its own.
  EXPECT_EQ(packed::unpack_normal(packed::pack_normal(glm::vec3(NAN, 2.0f, -3.0f))), glm::vec3(0, 1, -1));
  // Eight bits give steps of 1/255, so rounding costs up to half a step; 0.51 leaves a little room
  // for float error.
  for (int k = 0; k <= 8; ++k)
    EXPECT_NEAR(packed::from_unorm8(packed::unorm8(k / 8.0f)), k / 8.0f, 0.51f / 255.0f);
}

TEST(PackedVertex, APackedMeshReadsBackThroughTheChannelsOfItsLayout) {
  Mesh m;
  m.set_vertices({{1, 2, 3}, {4, 5, 6}});
  m.set_uvs(1, std::vector<glm::vec4>(2, glm::vec4(1)));
  std::vector<PackedVertex> p(2);
  p[1].normal = packed::pack_normal({0, 0, 1});
  p[1].uv[0] = packed::to_half(0.5f);
  // Weights lie four to a set, so 5 = 4 * 1 + 1 is the y of set 1 and 13 = 4 * 3 + 1 the y of set
  // 3. As bytes over 255 they read back as 1 and 51 / 255 = 0.2.
  p[1].weights[5] = 255;  // set 1
  p[1].weights[13] = 51;  // set 3
  PackedLayout layout;
  // The layout says which weight set a uv channel or the tangent is read from: uv channel 2 from
  // set 1, the tangent from set 3.
  layout.channel_set[2] = 1;
  layout.tangent_set = 3;
  m.set_packed(p, layout);
  EXPECT_TRUE(m.uvs(1).empty());  // the float channel it replaced is gone
  EXPECT_EQ(m.uv_dimension(0), 2);
  EXPECT_EQ(m.uv_dimension(1), 0);
  EXPECT_EQ(m.uv_dimension(2), 4);
  EXPECT_EQ(m.uv_at(2, 1), glm::vec4(0, 1, 0, 0));
  EXPECT_EQ(m.uv_at(0, 1), glm::vec4(0.5f, 0, 0, 0));
  EXPECT_NEAR(m.tangent_at(1).y, 0.2f, 1e-6f);
  EXPECT_EQ(m.normal_at(1), glm::vec3(0, 0, 1));
  EXPECT_EQ(m.uv_at(2, 7), glm::vec4(0.0f));  // past the end
  std::vector<glm::vec4> channel;
  m.get_uvs(2, channel);
  ASSERT_EQ(channel.size(), 2u);
  EXPECT_EQ(channel[1], glm::vec4(0, 1, 0, 0));
  // A channel the layout does not name empties the vector, which still holds the two entries of
  // channel 2.
  m.get_uvs(5, channel);
  EXPECT_TRUE(channel.empty());
}

}  // namespace
}  // namespace dd
