/*
 * Checks ray casts, overlap queries and change tracking of the physics world against small scenes
 * with known answers. A test builds a soup of triangles, hands it to a mesh collider as a grid, or
 * adds boxes, spheres, capsules and a heightfield, and then queries through s.world(). Mesh and
 * heightfield colliders act as one-sided surfaces: rays hit front faces and overlaps need to touch
 * a triangle, whereas convex colliders count as solid. Most queries follow a change directly, with
 * no frame in between, so the world has to pick up moved, disabled or re-gridded colliders by
 * itself.
 */
#include "platform/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/physics/collider.hpp"
#include "platform/physics/heightfield_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/physics/triangle_tests.hpp"
#include "tests/platform/physics/physics_fixture.hpp"

namespace dd::test {
namespace {

// The fixture's surface() puts its colliders on this layer, so ~kTerrain hides them from a query.
constexpr uint32_t kTerrain = layer_bit(layer::Terrain);

TEST(PhysicsWorld, RaycastReportsPointNormalTriangleAndObject) {
  PhysicsScene s;
  Soup soup;
  soup.ground(0.0f, {-5, -5}, {5, 5}, 0.5f);
  // The soup lies at y = 0 in its own space; the object's position lifts the surface to y = 1.
  MeshCollider* ground = s.surface("Ground", soup, {0, 1, 0});

  // The direction has length 2 on purpose: distances are in metres and not in multiples of the
  // direction, so the hit is at 5 - 1 = 4.
  auto hit = s.world().raycast({0.3f, 5.0f, 0.7f}, {0, -2, 0}, 10.0f, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-5f);
  EXPECT_NEAR(hit->distance, 4.0f, 1e-5f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
  EXPECT_EQ(hit->collider, ground);
  EXPECT_EQ(hit->object, &ground->object());
  // The reported triangle is the one under the point.
  ASSERT_GE(hit->triangle_index, 0);
  // Grid positions are in the collider's space. This object is shifted along y alone, so x and z
  // can be compared with the world ray as they are.
  const TriangleGrid& g = *ground->grid();
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (int k = 0; k < 3; ++k) {
    glm::vec3 p = g.positions[g.indices[3 * hit->triangle_index + k]];
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  EXPECT_LE(lo.x, 0.3f);
  EXPECT_GE(hi.x, 0.3f);
  EXPECT_LE(lo.z, 0.7f);
  EXPECT_GE(hi.z, 0.7f);

  EXPECT_FALSE(s.world().raycast({0, 5, 0}, {0, -1, 0}, 3.9f, kAllLayers)) << "too short";
  EXPECT_FALSE(s.world().raycast({0, 5, 0}, {0, -1, 0}, 10.0f, ~kTerrain)) << "masked out";
}

TEST(PhysicsWorld, RaycastNearestFirstAcrossCollidersAndMasks) {
  PhysicsScene s;
  Soup soup;
  soup.ground(0.0f, {-5, -5}, {5, 5}, 1.0f);
  s.surface("Ground", soup);
  // A new box collider is 1 m wide, so its top is at 2 + 0.5 = 2.5.
  auto* box = s.object("Box", {0, 2, 0}, layer::Item)->add_component<BoxCollider>();

  auto hit = s.world().raycast({0, 5, 0}, {0, -1, 0}, 10.0f, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, box);
  EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
  // A box has no triangles, which the index -1 tells; code that looks up a triangle must test for
  // it.
  EXPECT_EQ(hit->triangle_index, -1);

  // Gives one hit for the box and one for the ground, sorted by distance: 2.5 m and 5 m.
  auto all = s.world().raycast_all({0, 5, 0}, {0, -1, 0}, 10.0f, kAllLayers);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, box);
  EXPECT_NEAR(all[1].distance, 5.0f, 1e-4f);

  // Anything on the mask blocks: a ray for items only stops at the box; for terrain only it passes.
  EXPECT_EQ(s.world().raycast({0, 5, 0}, {0, -1, 0}, 10.0f, kTerrain)->object->name, "Ground");
}

// Rays ignore triangles seen from behind, so where a ray starts decides what it can hit.
TEST(PhysicsWorld, RaysPassThroughBackFaces) {
  PhysicsScene s;
  Soup soup;
  soup.box({-1, -1, -1}, {1, 1, 1});
  s.surface("Rock", soup);
  // Emptied first, or the ground's collider would contain the rock's triangles as well.
  soup = {};
  soup.ground(-3.0f, {-5, -5}, {5, 5}, 1.0f);
  s.surface("Ground", soup);

  EXPECT_FALSE(s.world().raycast({4, -5, 4}, {0, 1, 0}, 20.0f, kAllLayers)) << "from below: only a back face";
  // Going up from y = -5 the ray crosses the ground at -3 from behind, then meets the rock's
  // bottom at -1, which faces down towards it.
  EXPECT_EQ(s.world().raycast({0, -5, 0}, {0, 1, 0}, 20.0f, kAllLayers)->object->name, "Rock")
      << "through the ground's back face onto the rock's bottom";
  // From inside the rock the ray leaves through a back face and goes on to the ground below.
  auto hit = s.world().raycast({0, 0, 0}, {0, -1, 0}, 20.0f, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Ground");
  // Here the ray comes from outside: it starts at x = 3 and meets the +x face at x = 1 from the
  // front.
  hit = s.world().raycast({3, 0.2f, 0.1f}, {-1, 0, 0}, 20.0f, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Rock");
  EXPECT_NEAR(hit->point.x, 1.0f, 1e-5f);
  EXPECT_NEAR(hit->normal.x, 1.0f, 1e-5f);
}

// One row of the table below: a sphere or a box, and whether it should find the rock.
struct OverlapCase {
  const char* what;
  glm::vec3 centre;
  float size;  // sphere radius, or half extent of the box
  bool box;
  bool expect;
};

// A closed mesh has no inside for overlaps: a shape that touches none of its triangles finds
// nothing, even in the middle of it.
TEST(PhysicsWorld, OverlapsSeeOnlyTheSurfaceOfAClosedMesh) {
  PhysicsScene s;
  Soup soup;
  soup.box({-2, -2, -2}, {2, 2, 2});
  MeshCollider* rock = s.surface("Rock", soup, {10, 0, 0});
  glm::quat turned = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  // The rock reaches from x = 8 to 12 and up to y = 2. A sphere in the air at y = 3 ends at 3 -
  // 0.75 = 2.25 and stays clear, while the box at 2.5 goes down to 1.75 and crosses the top. The
  // turned box at x = 13 reaches 13 - 1.06 = 11.94, just past the face at 12.
  const OverlapCase cases[] = {
      {"sphere wholly inside", {10, 0, 0}, 0.75f, false, false},
      {"sphere crossing the top", {10, 2.2f, 0}, 0.75f, false, true},
      {"sphere crossing a side", {12.5f, 0.3f, 0.4f}, 0.75f, false, true},
      {"sphere in the air", {10, 3.0f, 0}, 0.75f, false, false},
      {"box wholly inside", {10, 0, 0}, 1.0f, true, false},
      {"box crossing the top", {10, 2.5f, 0}, 0.75f, true, true},
      {"box in the air", {10, 3.0f, 0}, 0.75f, true, false},
      // Turned by 45 degrees its corner reaches 0.75 * sqrt(2) = 1.06 sideways: through the side face.
      {"turned box reaching a side", {13.0f, 0, 0}, 0.75f, true, true},
  };
  for (const auto& c : cases) {
    auto found = c.box ? s.world().overlap_box(c.centre, glm::vec3(c.size), turned, kAllLayers)
                       : s.world().overlap_sphere(c.centre, c.size, kAllLayers);
    EXPECT_EQ(!found.empty(), c.expect) << c.what;
    if (!found.empty()) {
      EXPECT_EQ(found[0], rock) << c.what;
    }
  }
  // The same box unturned stays clear of the side face (its face is 0.25 away).
  EXPECT_TRUE(
      s.world().overlap_box({13.0f, 0, 0}, glm::vec3(0.75f), glm::quat(1, 0, 0, 0), kAllLayers).empty());
  EXPECT_TRUE(s.world().overlap_sphere({10, 2.2f, 0}, 0.75f, ~kTerrain).empty()) << "masked out";
}

// The rim of the hole is 1 m from the middle, which decides the sphere cases: radius 0.75 at the
// origin stays clear, and moved by 0.5 it reaches 1.25.
TEST(PhysicsWorld, OverlapsOverAHoleInTheGround) {
  PhysicsScene s;
  Soup soup;
  // A 2 m square hole around the origin.
  soup.ground(0.0f, {-5, -5}, {5, 5}, 0.5f,
              [](glm::vec3 c) { return std::abs(c.x) > 1 || std::abs(c.z) > 1; });
  s.surface("Ground", soup);
  EXPECT_TRUE(s.world().overlap_sphere({0, 0, 0}, 0.75f, kAllLayers).empty())
      << "in the hole, clear of its rim";
  EXPECT_FALSE(s.world().overlap_sphere({0.5f, 0, 0}, 0.75f, kAllLayers).empty()) << "touching the rim";
  EXPECT_FALSE(s.world().overlap_sphere({3, 0.5f, 3}, 0.75f, kAllLayers).empty()) << "ground cuts the sphere";
  // The sphere's top is at -1 + 0.75 = -0.25, so it lies wholly below the ground, and there is no
  // solid earth to find.
  EXPECT_TRUE(s.world().overlap_sphere({3, -1, 3}, 0.75f, kAllLayers).empty()) << "under the surface";
  EXPECT_FALSE(s.world().raycast({0, 3, 0}, {0, -1, 0}, 10.0f, kAllLayers)) << "rays fall through the hole";
}

// Sphere overlaps skip the cells of their box that lie outside the ball and the triangles whose box
// misses it; whatever they skip, the answer must be the one of testing every triangle.
TEST(PhysicsWorld, SphereOverlapsAgreeWithTestingEveryTriangle) {
  PhysicsScene s;
  Soup soup;
  // A ground with a round hole and a rock standing in it, in small cells: many cells per sphere.
  soup.ground(0.0f, {-4, -4}, {4, 4}, 0.25f,
              [](glm::vec3 c) { return glm::length(glm::vec2(c.x, c.z)) > 2.0f; });
  soup.box({-0.6f, -2.0f, -0.4f}, {0.5f, -0.3f, 0.7f}, 6);
  const glm::vec3 at(3.0f, 1.0f, -2.0f);
  // A crooked rotation, so that the query has to bring the sphere into the grid's space and cannot
  // pass by treating the axes as aligned.
  const glm::quat turned = glm::angleAxis(glm::radians(33.0f), glm::normalize(glm::vec3(1, 2, 0.5f)));
  MeshCollider* ground = s.surface("Ground", soup, at, 0.25f);
  ground->transform().set_rotation(turned);
  const TriangleGrid& g = *ground->grid();
  // The reference answer, without any use of the cells. The conjugate undoes the turn after the
  // shift is taken off, which brings the centre into the grid's space; the radius carries over
  // because nothing is scaled.
  auto every_triangle = [&](glm::vec3 centre, float radius) {
    glm::vec3 c = glm::conjugate(turned) * (centre - at);
    for (size_t t = 0; t < g.triangle_count(); ++t)
      if (tri::sphere_touches(c, radius, g.positions[g.indices[3 * t]], g.positions[g.indices[3 * t + 1]],
                              g.positions[g.indices[3 * t + 2]]))
        return true;
    return false;
  };
  // A fixed seed repeats the same spheres on every run of a build, so the index in a failure
  // message can be followed up.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-4.5f, 4.5f), radius(0.05f, 1.6f);
  int touching = 0, clear = 0;
  for (int i = 0; i < 3000; ++i) {
    // Centres are drawn in the grid's space and then carried to the world, so they stay around the
    // ground: up to 4.5 m along x and z, a little past its edge at 4, and 4.5 * 0.6 = 2.7 m up or
    // down.
    glm::vec3 centre = at + turned * glm::vec3(coord(rng), coord(rng) * 0.6f, coord(rng));
    float r = radius(rng);
    bool expect = every_triangle(centre, r);
    // check_sphere and overlap_sphere are held to the same answer, so a shortcut in either one
    // shows up.
    ASSERT_EQ(s.world().check_sphere(centre, r, kAllLayers), expect) << "sphere " << i;
    ASSERT_EQ(!s.world().overlap_sphere(centre, r, kAllLayers).empty(), expect) << "sphere " << i;
    (expect ? touching : clear)++;
  }
  EXPECT_GT(touching, 300);  // both answers are well represented
  EXPECT_GT(clear, 300);
}

TEST(PhysicsWorld, OverlapsAgainstConvexCollidersAreRealIntersections) {
  PhysicsScene s;
  auto* box = s.object("Box", {0, 0, 0})->add_component<BoxCollider>();
  box->size = {2, 2, 2};
  auto* ball = s.object("Ball", {10, 0, 0})->add_component<SphereCollider>();
  ball->radius = 1.0f;
  auto* pill = s.object("Pill", {20, 0, 0})->add_component<CapsuleCollider>();
  pill->radius = 0.5f;
  pill->height = 3.0f;

  // Returns the collider if exactly one was found and null otherwise, so comparing with it also
  // shows that nothing else was reported.
  auto one = [&](std::vector<Collider*> v) { return v.size() == 1 ? v[0] : nullptr; };
  EXPECT_EQ(one(s.world().overlap_sphere({0, 0, 0}, 0.1f, kAllLayers)), box)
      << "inside a convex collider counts";
  // Near the box corner: 1.3 m from the centre along x and y lies 0.42 m from the corner.
  EXPECT_TRUE(s.world().overlap_sphere({1.3f, 1.3f, 0}, 0.35f, kAllLayers).empty());
  EXPECT_EQ(one(s.world().overlap_sphere({1.3f, 1.3f, 0}, 0.5f, kAllLayers)), box);
  // The gap between the centres is 1.9, less than the radii's sum 1 + 0.95 = 1.95. In the next
  // check it is 2.1 against 2.05.
  EXPECT_EQ(one(s.world().overlap_sphere({11.9f, 0, 0}, 0.95f, kAllLayers)), ball);
  EXPECT_TRUE(s.world().overlap_sphere({12.1f, 0, 0}, 1.05f, kAllLayers).empty());
  EXPECT_EQ(one(s.world().overlap_sphere({20, 1.8f, 0}, 0.35f, kAllLayers)), pill) << "the cap reaches 2.0";
  EXPECT_TRUE(s.world().overlap_sphere({20, 2.4f, 0}, 0.35f, kAllLayers).empty());
  glm::quat turned = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
  EXPECT_EQ(one(s.world().overlap_box({2.3f, 0, 0}, glm::vec3(1.0f), turned, kAllLayers)), box)
      << "the turned corner reaches 0.89";
  // Unturned, the box reaches to 2.3 - 1 = 1.3, which is 0.3 short of the face at x = 1.
  EXPECT_TRUE(
      s.world().overlap_box({2.3f, 0, 0}, glm::vec3(1.0f), glm::quat(1, 0, 0, 0), kAllLayers).empty());
}

TEST(PhysicsWorld, DisabledCollidersAndInactiveObjectsAreNotHit) {
  PhysicsScene s;
  auto* box = s.object("Box", {0, 0, 0})->add_component<BoxCollider>();
  auto ray = [&] { return s.world().raycast({0, 5, 0}, {0, -1, 0}, 10.0f, kAllLayers).has_value(); };
  // The sphere reaches down to 0.6 - 0.2 = 0.4, into the box whose top is at 0.5.
  auto touch = [&] { return !s.world().overlap_sphere({0, 0.6f, 0}, 0.2f, kAllLayers).empty(); };
  EXPECT_TRUE(ray());
  box->set_enabled(false);
  EXPECT_FALSE(ray());
  EXPECT_FALSE(touch());
  box->set_enabled(true);
  EXPECT_TRUE(ray());
  // The collider stays enabled here; an inactive object takes its colliders out of the queries all
  // the same.
  box->object().set_active(false);
  EXPECT_FALSE(ray());
  box->object().set_active(true);
  EXPECT_TRUE(touch());
  // A collider follows its object at once, without waiting for a frame.
  box->transform().set_position({0, 0, 5});
  EXPECT_FALSE(ray());
  box->object().destroy();
  // The collider count is read after a few frames, so the test does not depend on destroy()
  // removing it on the spot.
  s.run(0.05);
  EXPECT_EQ(s.world().collider_count(), 0u);
}

TEST(PhysicsWorld, ReplacingAGridMovesTheSurface) {
  PhysicsScene s;
  Soup full, holed;
  full.ground(0.0f, {-5, -5}, {5, 5}, 0.5f);
  holed.ground(0.0f, {-5, -5}, {5, 5}, 0.5f,
               [](glm::vec3 c) { return glm::length(glm::vec2(c.x, c.z)) > 1.5f; });
  MeshCollider* g = s.surface("Ground", full);
  EXPECT_TRUE(s.world().raycast({0, 3, 0}, {0, -1, 0}, 10.0f, kAllLayers));
  g->set_grid(holed.grid(0.5f));
  EXPECT_FALSE(s.world().raycast({0, 3, 0}, {0, -1, 0}, 10.0f, kAllLayers));
  // A null grid is allowed and leaves a collider without a surface.
  g->set_grid(nullptr);
  EXPECT_FALSE(s.world().raycast({3, 3, 3}, {0, -1, 0}, 10.0f, kAllLayers));
  // A grid whose tables disagree is refused with a warning, never read.
  auto bad = std::make_shared<TriangleGrid>(*full.grid());
  // The grids are copies, so damaging one leaves `full` usable for the next.
  bad->cell_start.pop_back();
  auto bad_entries = std::make_shared<TriangleGrid>(*full.grid());
  bad_entries->entry_triangles = 3;
  for (auto& b : {bad, bad_entries}) {
    LogCapture log;
    // The collider had no grid before this call, so a ray that finds nothing shows that the
    // refused grid was not taken over.
    g->set_grid(b);
    EXPECT_TRUE(log.has_warning("physics: Ground: inconsistent triangle grid ignored"));
    EXPECT_FALSE(s.world().raycast({3, 3, 3}, {0, -1, 0}, 10.0f, kAllLayers));
  }
  // Bad numbers inside the tables only cost the triangles they name.
  auto odd = std::make_shared<TriangleGrid>(*full.grid());
  // The number is far past the end of the triangle and vertex tables, and has to be skipped when a
  // query meets it. It goes into the first cell's list here and into the first triangle's first
  // corner below.
  odd->cell_triangles[0] = 999999;
  std::vector<uint32_t> indices = odd->indices.vector();
  indices[0] = 999999;
  odd->indices = std::move(indices);
  g->set_grid(odd);
  EXPECT_TRUE(s.world().raycast({3.2f, 3, 3.2f}, {0, -1, 0}, 10.0f, kAllLayers));
  // The sphere reaches to -4.6 along x and z, so it stays within the first quad, from -5 to -4.5.
  // Its first triangle is broken, and the hit has to come from the second.
  EXPECT_FALSE(s.world().overlap_sphere({-4.9f, 0, -4.9f}, 0.3f, kAllLayers).empty());
}

// Colliders whose own transform did not change are not re-read when something else moves; one whose
// parent, grandparent or parent link changed must still follow.
TEST(PhysicsWorld, CollidersFollowMovesAnywhereAboveThem) {
  // The chain is Top, Mid, Ground, with the collider on the last; Other stands apart. The changes
  // touch the objects above the collider and never its own position.
  PhysicsScene s;
  SceneObject* top = s.object("Top");
  SceneObject* mid = s.scene->create("Mid", top);
  Soup soup;
  soup.ground(0.0f, {-1, -1}, {1, 1}, 0.5f);
  SceneObject* ground = s.scene->create("Ground", mid);
  ground->layer = layer::Terrain;
  ground->add_component<MeshCollider>()->set_grid(soup.grid(0.5f));
  SceneObject* other = s.object("Other", {20, 0, 0});
  other->add_component<BoxCollider>();
  // A miss gives -1e9, a number that can stand in the table, so "no floor here" is compared like
  // any height.
  auto floor_at = [&](glm::vec2 xz) {
    auto hit = s.world().raycast({xz.x, 50, xz.y}, {0, -1, 0}, 100.0f, kTerrain);
    return hit ? hit->point.y : -1e9f;
  };
  ASSERT_NEAR(floor_at({0, 0}), 0.0f, 1e-5f);
  // The changes add up from row to row: the floor stays at 2 once the top has risen. After the
  // quarter turn about z it stands upright, edge on to the downward ray, which misses it. Cutting
  // the link with `false` keeps the local position, which is zero, so the floor is back at the
  // origin.
  struct Case {
    const char* what;
    std::function<void()> change;
    glm::vec2 at;
    float y;
  } cases[] = {
      {"something else moved",
       [&] {
         other->transform().set_position({21, 0, 0});
       },
       {0, 0},
       0.0f},
      {"the grandparent rose",
       [&] {
         top->transform().set_position({0, 2, 0});
       },
       {0, 0},
       2.0f},
      {"the parent moved east",
       [&] {
         mid->transform().set_local_position({5, 0, 0});
       },
       {5, 0},
       2.0f},
      {"the grandparent turned it on its side",
       [&] { top->transform().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))); },
       {0, 0},
       -1e9f},
      {"its parent link was cut", [&] { ground->set_parent(nullptr, false); }, {0, 0}, 0.0f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_NEAR(floor_at(c.at), c.y, 1e-4f);
  }
  EXPECT_EQ(floor_at({5, 0}), -1e9f) << "gone from where it was";
}

// What a resting character or a buried item learns from the revision: whether any query on a mask
// could answer differently now.
TEST(PhysicsWorld, RevisionGrowsExactlyWhenTheMaskedLayersChange) {
  PhysicsScene s;
  Soup full, holed;
  full.ground(0.0f, {-3, -3}, {3, 3}, 0.5f);
  holed.ground(0.0f, {-3, -3}, {3, 3}, 0.5f, [](glm::vec3 c) { return glm::length(c) > 1.0f; });
  MeshCollider* ground = s.surface("Ground", full);
  SceneObject* crate = s.object("Crate", {10, 5, 0});
  crate->add_component<BoxCollider>();
  auto* body = crate->add_component<RigidBody>();
  // Kinematic, the crate hangs in the air without falling, so a plain frame changes nothing until
  // it is let go.
  body->set_is_kinematic(true);
  s.object("Other", {20, 0, 0})->add_component<BoxCollider>();
  // The crate and Other are on the default layer and the ground is on the terrain layer, so the
  // two masks share no collider.
  const uint32_t kDefault = layer_bit(layer::Default);
  // The rows run in order on one scene and build on each other: the body must be let go before it
  // can fall, and fall before it is put to sleep.
  struct Case {
    const char* what;
    std::function<void()> change;
    bool terrain, other;  // whether each mask's revision grows
  } cases[] = {
      {"nothing", [] {}, false, false},
      {"a frame with nothing moving", [&] { s.engine().run_frame(); }, false, false},
      {"another layer's collider moved",
       [&] {
         s.scene->find("Other")->transform().translate({1, 0, 0});
       },
       false, true},
      {"the ground's grid was replaced (a dig)", [&] { ground->set_grid(holed.grid(0.5f)); }, true, false},
      {"the ground moved",
       [&] {
         ground->transform().translate({0, 0.1f, 0});
       },
       true, false},
      {"the ground was switched off", [&] { ground->set_enabled(false); }, true, false},
      {"and on again", [&] { ground->set_enabled(true); }, true, false},
      {"a kinematic body was let go", [&] { body->set_is_kinematic(false); }, false, true},
      {"it falls through a frame", [&] { s.engine().run_frame(); }, false, true},
      {"it was put to sleep", [&] { body->sleep(); }, false, false},
      {"it sleeps through a frame", [&] { s.engine().run_frame(); }, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both revisions are read anew before each change, so a row answers for its own change. A
    // revision growing without cause would wake resting things for nothing; one that stays the
    // same would leave them hanging over a dug hole.
    const uint64_t terrain = s.world().revision(kTerrain), other = s.world().revision(kDefault);
    c.change();
    EXPECT_EQ(s.world().revision(kTerrain) != terrain, c.terrain);
    EXPECT_EQ(s.world().revision(kDefault) != other, c.other);
  }
}

TEST(PhysicsWorld, HeightfieldQueries) {
  PhysicsScene s;
  // The heightfield starts at its object's position and extends along +x and +z, so this offset
  // centres its 20 m on the origin.
  SceneObject* o = s.object("Hills", {-10, 0, -10}, layer::Terrain);
  auto* hf = o->add_component<HeightfieldCollider>();
  // 21 x 21 samples over 20 m: a slope rising along x from 0 to 4 m.
  std::vector<float> h(21 * 21);
  // Samples lie row by row, x running fastest. They go from 0 to 1 and are scaled by the size's y:
  // the last column is 1 * 4 = 4 m high.
  for (int z = 0; z < 21; ++z)
    for (int x = 0; x < 21; ++x) h[x + 21 * z] = x / 20.0f;
  hf->set_heights(21, 21, h, {20, 4, 20});

  // World x = 0.25 is 10.25 in the field, and 10.25 / 20 * 4 = 2.05. The surface rises 4 over 20
  // along x, so its normal points along (-4, 20, 0).
  auto hit = s.world().raycast({0.25f, 10, 0.25f}, {0, -1, 0}, 20.0f, kTerrain);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2.05f, 1e-4f);  // x = 10.25 of 20 m
  EXPECT_NEAR(glm::dot(hit->normal, glm::normalize(glm::vec3(-4, 20, 0))), 1.0f, 1e-4f);
  // There are 20 x 20 cells with two triangles each, so half the index is the cell: column 10 of
  // row 10 gives 10 + 20 * 10 = 210. Either triangle of the cell, 420 or 421, passes.
  EXPECT_EQ(hit->triangle_index / 2, 10 + 20 * 10);
  // height_at takes coordinates from the field's own corner, not world ones.
  EXPECT_NEAR(hf->height_at(10.25f, 10.25f), 2.05f, 1e-4f);
  EXPECT_FALSE(s.world().raycast({0, -1, 0}, {0, 1, 0}, 20.0f, kTerrain)) << "from below";
  EXPECT_FALSE(s.world().overlap_sphere({0, 2.0f, 0}, 0.5f, kTerrain).empty());
  // The surface is at y = 2 here and the sphere's top at 1; like a mesh, the field is a surface
  // with nothing solid below it.
  EXPECT_TRUE(s.world().overlap_sphere({0, 0.5f, 0}, 0.5f, kTerrain).empty()) << "under the ground";
  EXPECT_TRUE(s.world().overlap_box({0, 3.5f, 0}, glm::vec3(0.5f), glm::quat(1, 0, 0, 0), kTerrain).empty());
}

// Each query would reach the box at the origin if its bad value were a sound one, so an empty
// result comes from the input: a direction of zero length, NaN in distance, origin or radius, and
// a negative half extent.
TEST(PhysicsWorld, BadQueryInputFindsNothing) {
  PhysicsScene s;
  s.object("Box")->add_component<BoxCollider>();
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(s.world().raycast({0, 5, 0}, {0, 0, 0}, 10.0f, kAllLayers));
  EXPECT_FALSE(s.world().raycast({0, 5, 0}, {0, -1, 0}, nan, kAllLayers));
  EXPECT_FALSE(s.world().raycast({nan, 5, 0}, {0, -1, 0}, 10.0f, kAllLayers));
  EXPECT_TRUE(s.world().overlap_sphere({0, 0, 0}, nan, kAllLayers).empty());
  EXPECT_TRUE(s.world().overlap_box({0, 0, 0}, {-1, 1, 1}, glm::quat(1, 0, 0, 0), kAllLayers).empty());
}

}  // namespace
}  // namespace dd::test
