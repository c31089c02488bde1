/*
 * Checks how ObjectOutline prepares meshes and materials for drawing an outline. On the mesh side
 * it averages the normals of vertices at the same position, stores them in uv channel 3 and may
 * add a submesh holding the whole mesh; the first tests call these static steps directly. On the
 * material side it appends a mask and a fill material to the renderers of an object and its child,
 * and writes changed settings into them when a frame runs. Tests of that side build their objects
 * through OutlineFixture.
 */
#include "render/object_outline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/log.hpp"
#include "platform/gfx/material_library.hpp"
#include "platform/gfx/primitives.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// Cuts a cube's index list into consecutive runs of whole triangles. Dividing by 3 first and
// multiplying by 3 last keeps a run from splitting a triangle, and the last run takes what is left
// over. With 12 triangles, 3 submeshes get 12 indices each; 5 would get 6 each, and the last one
// 12.
std::shared_ptr<Mesh> mesh_with_submeshes(int submeshes) {
  auto m = make_cube();
  // Copied out before the submesh count changes, as the runs below are cut from the full list.
  auto all = m->triangles();
  m->set_submesh_count(submeshes);
  size_t per = all.size() / 3 / static_cast<size_t>(submeshes) * 3;
  for (int s = 0; s < submeshes; ++s) {
    auto from = all.begin() + static_cast<long>(per * static_cast<size_t>(s));
    auto to = s == submeshes - 1 ? all.end() : from + static_cast<long>(per);
    m->set_triangles(std::vector<uint32_t>(from, to), s);
  }
  return m;
}

// Holds the engine, an empty scene and two materials that the tests look for, by pointer, in the
// renderers' lists.
struct OutlineFixture {
  test::TestEngine t;
  Scene* scene = nullptr;
  MaterialPtr body = std::make_shared<Material>("Body", "standard");
  MaterialPtr trim = std::make_shared<Material>("Trim", "standard");
  OutlineFixture() {
    scene = &t.load("outline", [](Scene&) {});
  }

  // An item with a mesh renderer (and a child renderer), outlined once settings are applied.
  ObjectOutline* item(std::shared_ptr<Mesh> mesh, std::function<void(ObjectOutline&)> settings = nullptr) {
    // Everything is assembled inside one batch, so that settings reach the outline before it
    // prepares the mesh; the test with precomputed normals relies on that.
    t->begin_batch();
    SceneObject* o = scene->create("Item");
    o->add_component<MeshFilter>()->shared_mesh = std::move(mesh);
    o->add_component<MeshRenderer>()->set_shared_materials({body, trim});
    // The handle has a mesh of its own, which gives the outline a second renderer with a different
    // list of materials.
    SceneObject* child = o->create_child("Handle");
    child->add_component<MeshFilter>()->shared_mesh = make_cylinder();
    child->add_component<MeshRenderer>()->set_shared_materials({trim});
    auto* outline = o->add_component<ObjectOutline>();
    if (settings) settings(*outline);
    t->end_batch();
    return outline;
  }
};

// Each cube corner belongs to three faces with normals along x, y and z, so their normalised sum
// has components of size 1 / sqrt(3). The signs can be taken from the corner's position because
// the cube is centred on the origin.
TEST(ObjectOutline, SmoothsCubeCornersAlongTheirDiagonals) {
  auto cube = make_cube();
  auto smooth = ObjectOutline::SmoothNormals(*cube);
  ASSERT_EQ(smooth.size(), 24u);
  const float k = 1.0f / std::sqrt(3.0f);
  for (size_t i = 0; i < 24; ++i) {
    glm::vec3 p = cube->vertices()[i];
    glm::vec3 expected(std::copysign(k, p.x), std::copysign(k, p.y), std::copysign(k, p.z));
    EXPECT_NEAR(glm::length(smooth[i] - expected), 0.0f, 1e-6f) << "vertex " << i;
  }
}

TEST(ObjectOutline, SmoothingGroupsOnlyExactlyEqualPositions) {
  Mesh m;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // By index: 0 and 1 coincide, 2 and 6 are 1e-6 apart, 3 stands alone, 4 and 5 differ only in the
  // sign of zero, and 7 and 8 are both NaN. The normals below follow the same order.
  m.set_vertices({{0, 0, 0},
                  {0, 0, 0},
                  {1, 0, 0},
                  {2, 0, 0},
                  {-0.0f, 2, 0},
                  {0.0f, 2, 0},
                  {1.0f + 1e-6f, 0, 0},
                  {nan, 0, 0},
                  {nan, 0, 0}});
  m.set_normals(
      {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}});
  auto s = ObjectOutline::SmoothNormals(m);
  // The sum has no length, so it must come back as zero and not as the NaN that dividing by that
  // length would give.
  EXPECT_EQ(s[0], glm::vec3(0));  // opposite normals cancel
  EXPECT_EQ(s[1], glm::vec3(0));
  EXPECT_EQ(s[2], glm::vec3(1, 0, 0));  // alone: keeps its own normal, and the near-equal one does not join
  EXPECT_EQ(s[6], glm::vec3(0, 1, 0));
  EXPECT_EQ(s[3], glm::vec3(0, 0, 1));
  const float k = 1.0f / std::sqrt(2.0f);
  EXPECT_NEAR(glm::length(s[4] - glm::vec3(k, k, 0)), 0, 1e-6f);  // -0 and +0 are the same position
  EXPECT_EQ(s[4], s[5]);
  EXPECT_EQ(s[7], glm::vec3(1, 0, 0));  // a NaN position equals nothing, not even itself
  EXPECT_EQ(s[8], glm::vec3(0, 1, 0));
}

// Many distinct positions, each met twice far apart: the grouping must hold while its table grows.
TEST(ObjectOutline, SmoothingGroupsFarApartVerticesOfALargeMesh) {
  const int n = 5000;
  std::vector<glm::vec3> pos, nrm;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < n; ++i) {
      // i = 71 * row + column, so the 5000 positions are distinct; i = 4999 gives column 29 and
      // row 70. The twin of vertex i is vertex i + 5000.
      pos.emplace_back(static_cast<float>(i % 71), static_cast<float>(i / 71), 0.5f);
      // The passes have different normals, so a vertex that missed its twin would keep its own
      // axis instead of the diagonal.
      nrm.push_back(pass == 0 ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    }
  Mesh m;
  m.set_vertices(pos);
  m.set_normals(nrm);
  auto s = ObjectOutline::SmoothNormals(m);
  const float k = 1.0f / std::sqrt(2.0f);
  for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(glm::length(s[i] - glm::vec3(k, k, 0)), 0, 1e-6f) << i;
}

TEST(ObjectOutline, CombinesSubmeshesOnlyWhenEveryOneHasAMaterial) {
  struct Case {
    int submeshes;
    int materials;
    int expected;
  };
  // In order: a single submesh is already the whole mesh; two with two materials gain a third;
  // three with two materials stay as they are; a spare material does not prevent combining.
  for (Case c : {Case{1, 2, 1}, Case{2, 2, 3}, Case{3, 2, 3}, Case{2, 3, 3}}) {
    SCOPED_TRACE(testing::Message() << c.submeshes << " submeshes, " << c.materials << " materials");
    auto mesh = mesh_with_submeshes(c.submeshes);
    auto all = mesh->triangles();
    // The materials are null pointers: only their number matters here.
    ObjectOutline::CombineSubmeshes(*mesh, std::vector<MaterialPtr>(c.materials));
    ASSERT_EQ(mesh->submesh_count(), c.expected);
    if (c.expected > c.submeshes) {
      EXPECT_EQ(mesh->triangles(c.expected - 1), all);
    }
  }
}

TEST(ObjectOutline, PreparesASharedMeshOnceAndSkinnedMeshesWithZeros) {
  OutlineFixture f;
  auto shared = mesh_with_submeshes(2);
  f.item(shared);
  ASSERT_EQ(shared->uv_dimension(3), 3);
  EXPECT_EQ(shared->uvs(3).size(), 24u);
  EXPECT_EQ(shared->submesh_count(), 3);  // two materials for two submeshes: the whole mesh added
  // A marker that smoothing could not produce, as it gives vectors no longer than 1. If the second
  // object prepared the mesh again, the sevens or the version would change.
  shared->set_uvs(3, std::vector<glm::vec3>(24, glm::vec3(7)));
  uint64_t version = shared->version();
  f.item(shared);  // a second object with the same mesh
  EXPECT_EQ(shared->version(), version);
  EXPECT_EQ(shared->uvs(3)[0], glm::vec4(7, 7, 7, 0));

  // Built by hand because item() makes plain mesh renderers.
  f.t->begin_batch();
  SceneObject* body = f.scene->create("Body");
  auto* skin = body->add_component<SkinnedMeshRenderer>();
  skin->shared_mesh = make_sphere();
  skin->set_shared_materials({f.body});
  body->add_component<ObjectOutline>();
  f.t->end_batch();
  // The zeros are stored with two components, against three for the smoothed normals above.
  EXPECT_EQ(skin->shared_mesh->uv_dimension(3), 2);
  EXPECT_EQ(skin->shared_mesh->uvs(3).size(), skin->shared_mesh->vertex_count());
  EXPECT_EQ(skin->shared_mesh->uvs(3)[5], glm::vec4(0));
}

TEST(ObjectOutline, UsesPrecomputedNormalsInsteadOfComputing) {
  OutlineFixture f;
  auto mesh = make_cube();
  // Smoothing a cube gives corner diagonals and not (0, 0, 1), so finding this vector in channel 3
  // shows that the baked list was used. Entry i of bakeValues belongs to the mesh at entry i of
  // bakeKeys.
  std::vector<glm::vec3> baked(24, glm::vec3(0, 0, 1));
  f.item(mesh, [&](ObjectOutline& o) {
    o.precomputeOutline = true;
    o.bakeKeys = {mesh};
    o.bakeValues = {ListVector3{baked}};
  });
  EXPECT_EQ(mesh->uvs(3)[10], glm::vec4(0, 0, 1, 0));

  // Editing the settings with precomputing switched off drops the lists; switching it on bakes again,
  // once per distinct mesh.
  ObjectOutline* o = f.item(make_cube());
  o->precomputeOutline = true;
  o->OnValidate();
  ASSERT_EQ(o->bakeKeys.size(), 2u);  // the item's mesh and the handle's
  EXPECT_EQ(o->bakeValues[0].data, ObjectOutline::SmoothNormals(*o->bakeKeys[0]));
  o->precomputeOutline = false;
  o->OnValidate();
  EXPECT_TRUE(o->bakeKeys.empty());
  EXPECT_TRUE(o->bakeValues.empty());
}

TEST(ObjectOutline, EnableAppendsBothMaterialsAndDisableRestoresTheRenderers) {
  OutlineFixture f;
  ObjectOutline* o = f.item(make_cube());
  auto* r = o->object().get_component<Renderer>();
  auto* child = o->object().child(0)->get_component<Renderer>();
  ASSERT_EQ(o->renderers.size(), 2u);
  EXPECT_EQ(o->outlineMaskMaterial->name, "OutlineMask (Instance)");
  EXPECT_EQ(o->outlineFillMaterial->name, "OutlineFill (Instance)");
  // The outline works on its own copy, so what it writes for one object does not reach the
  // library's material.
  EXPECT_NE(o->outlineFillMaterial, MaterialLibrary::of(*f.t).load("Materials/OutlineFill"));
  EXPECT_EQ(r->shared_materials(),
            (std::vector<MaterialPtr>{f.body, f.trim, o->outlineMaskMaterial, o->outlineFillMaterial}));
  // Two rounds, since a material left behind or added twice could build up with repeated
  // switching.
  for (int i = 0; i < 2; ++i) {
    o->set_enabled(false);
    EXPECT_EQ(r->shared_materials(), (std::vector<MaterialPtr>{f.body, f.trim}));
    EXPECT_EQ(child->shared_materials(), (std::vector<MaterialPtr>{f.trim}));
    o->set_enabled(true);
    EXPECT_EQ(child->shared_materials(),
              (std::vector<MaterialPtr>{f.trim, o->outlineMaskMaterial, o->outlineFillMaterial}));
  }
  // Keeps the material reachable once the object and its outline are gone; the frame that follows
  // lets the destruction take effect before the flag is read.
  MaterialPtr mask = o->outlineMaskMaterial;
  o->object().destroy();
  f.t->run_frame();
  EXPECT_TRUE(mask->destroyed());
}

TEST(ObjectOutline, WritesEachModesPassesOnTheNextFrame) {
  struct Case {
    ObjectOutline::Mode mode;
    float mask_z, fill_z, width;
  };
  using M = ObjectOutline::Mode;
  // The width is set to 3 once. SilhouetteOnly writes 0 without losing that setting: OutlineAll
  // comes again at the end and must bring back the 3 along with its own two depth values.
  const Case cases[] = {{M::OutlineAll, 8, 8, 3},     {M::OutlineVisible, 8, 4, 3},
                        {M::OutlineHidden, 8, 5, 3},  {M::OutlineAndSilhouette, 4, 8, 3},
                        {M::SilhouetteOnly, 4, 5, 0}, {M::OutlineAll, 8, 8, 3}};
  OutlineFixture f;
  ObjectOutline* o = f.item(make_cube());
  o->OutlineWidth(3);
  for (const Case& c : cases) {
    o->OutlineMode(c.mode);
    f.t->run_frame();
    EXPECT_EQ(o->outlineMaskMaterial->get_float("_ZTest"), c.mask_z) << static_cast<int>(c.mode);
    EXPECT_EQ(o->outlineFillMaterial->get_float("_ZTest"), c.fill_z) << static_cast<int>(c.mode);
    EXPECT_EQ(o->outlineFillMaterial->get_float("_OutlineWidth"), c.width) << static_cast<int>(c.mode);
  }
}

TEST(ObjectOutline, ThreeChangesInOneFrameCauseOneUpdate) {
  OutlineFixture f;
  ObjectOutline* o = f.item(make_cube());
  // Lets the settings pending since creation be written, so that the version taken below belongs
  // to a settled material.
  f.t->run_frame();
  LogCapture log;
  uint64_t version = o->outlineFillMaterial->version();
  f.t->run_frames(3);
  EXPECT_EQ(o->outlineFillMaterial->version(), version);  // nothing changed: nothing written
  o->OutlineColor({1, 0, 0, 1});
  o->OutlineWidth(5);
  o->OutlineMode(ObjectOutline::Mode::OutlineHidden);
  f.t->run_frames(2);
  // One line in all, although three settings changed and two frames ran. The capture began after
  // the set-up, so nothing older is in it.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Outline color RGBA(1.000, 0.000, 0.000, 1.000)"});
  EXPECT_EQ(o->outlineFillMaterial->get_color("_OutlineColor"), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(o->outlineFillMaterial->get_float("_OutlineWidth"), 5);
}

}  // namespace
}  // namespace dd
