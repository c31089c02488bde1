/*
 * Dresses the land round the dig site with trees, rocks, plants and a fence. It builds one mesh
 * for each kind, gathers placement matrices by kind and sector, and only then turns each list that
 * has entries into one instanced renderer. The scattering draws from a single generator with a
 * fixed seed, so the layout depends on the order and number of draws: changing an early scatter
 * call moves everything scattered after it. The fence uses no random numbers and follows the
 * ground's height.
 */
#include "scenes/props.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/material_library.hpp"
#include "platform/gfx/primitives.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "scenes/placement.hpp"

namespace scenes {
namespace {

// With nine kinds this gives at most 72 renderers. More sectors cull more finely but cost more
// draws.
constexpr int kSectors = 8;  // each kind is split by direction from the middle, so the view culls most

std::shared_ptr<dd::Mesh> pine() {
  dd::MeshComposer c;
  // Primitives are centred on their own origin: a trunk 1.4 tall placed at 0.7 has its foot at y =
  // 0, the level that scatter puts on the ground.
  c.add(*dd::make_cylinder(0.13f, 1.4f, 7), at({0, 0.7f, 0}), {0.42f, 0.27f, 0.15f, 1.0f});
  c.add(*dd::make_cone(1.2f, 1.8f, 9), at({0, 1.8f, 0}), {0.15f, 0.36f, 0.16f, 1.0f});
  c.add(*dd::make_cone(0.9f, 1.5f, 9), at({0, 2.7f, 0}), {0.18f, 0.42f, 0.18f, 1.0f});
  c.add(*dd::make_cone(0.55f, 1.1f, 9), at({0, 3.5f, 0}), {0.22f, 0.48f, 0.2f, 1.0f});
  return c.build("Pine");
}

std::shared_ptr<dd::Mesh> leafy_tree() {
  dd::MeshComposer c;
  c.add(*dd::make_cylinder(0.15f, 1.8f, 7), at({0, 0.9f, 0}), {0.45f, 0.3f, 0.17f, 1.0f});
  // The crown's lowest point is 2.5 - 1.2 = 1.3, below the trunk's top at 1.8, so no gap shows
  // between them.
  c.add(*dd::make_sphere(1.2f, 8, 6), at({0, 2.5f, 0}), {0.3f, 0.55f, 0.2f, 1.0f});
  c.add(*dd::make_sphere(0.85f, 8, 6), at({0.6f, 3.0f, 0.2f}), {0.36f, 0.6f, 0.22f, 1.0f});
  c.add(*dd::make_sphere(0.8f, 8, 6), at({-0.5f, 2.8f, -0.35f}), {0.26f, 0.5f, 0.18f, 1.0f});
  return c.build("Leafy Tree");
}

std::shared_ptr<dd::Mesh> rock() {
  dd::MeshComposer c;
  // Centred on the origin, so the lower half is in the earth even before scatter sinks it. The
  // half height is 0.5 * 0.62 = 0.31; at the flattest squash, 0.7, that is 0.217 and still tops
  // the sink of 0.2.
  c.add(*dd::make_sphere(0.5f, 7, 5), glm::scale(glm::mat4(1.0f), {1.0f, 0.62f, 0.82f}),
        {0.52f, 0.51f, 0.49f, 1.0f});
  c.add(*dd::make_sphere(0.3f, 6, 4), at({0.35f, -0.05f, 0.2f}), {0.46f, 0.45f, 0.43f, 1.0f});
  return c.build("Rock");
}

std::shared_ptr<dd::Mesh> tuft() {
  dd::MeshComposer c;
  for (int i = 0; i < 5; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / 5.0f;
    glm::mat4 m = at({0.06f * std::cos(a), 0.16f, 0.06f * std::sin(a)});
    // The axis lies across the blade's direction from the middle, so the tip leans outward by
    // about 20 degrees: at a = 0 the axis is -Z and the tip goes towards +X. The turn is about the
    // blade's centre, which brings its foot back near the middle of the tuft.
    m = glm::rotate(m, 0.35f, glm::vec3(std::sin(a), 0.0f, -std::cos(a)));
    float g = 0.45f + 0.05f * static_cast<float>(i % 3);
    c.add(*dd::make_cone(0.035f, 0.34f + 0.04f * static_cast<float>(i % 2), 3), m, {0.25f, g, 0.15f, 1.0f});
  }
  return c.build("Grass Tuft");
}

// The petal colour is baked into the mesh, so each colour needs a mesh and a kind of its own.
std::shared_ptr<dd::Mesh> flower(glm::vec4 petals) {
  dd::MeshComposer c;
  // A few pixels tall from most places, and hundreds of them: as few triangles as still read as a
  // stem, a ring of petals and a heart.
  c.add(*dd::make_cylinder(0.012f, 0.32f, 3), at({0, 0.16f, 0}), {0.25f, 0.5f, 0.18f, 1.0f});
  c.add(*dd::make_sphere(0.06f, 5, 3), glm::scale(at({0, 0.33f, 0}), {1.0f, 0.5f, 1.0f}), petals);
  c.add(*dd::make_sphere(0.025f, 4, 2), at({0, 0.36f, 0}), {0.95f, 0.8f, 0.2f, 1.0f});
  return c.build("Flower");
}

// Renderers of one kind, a renderer per sector round the middle of the dig site.
struct Kind {
  std::shared_ptr<dd::Mesh> mesh;
  std::vector<glm::mat4> placed[kSectors];
};

}  // namespace

void build_props(dd::Scene& scene, const dd::HeightTerrainData& ground, glm::vec3 terrain_position,
                 glm::vec2 dig_min, glm::vec2 dig_max) {
  const glm::vec2 mid = (dig_min + dig_max) * 0.5f;
  auto height = [&](glm::vec2 xz) {
    // Takes world x and z, looks them up relative to the terrain's corner and returns a world
    // height.
    return terrain_position.y + ground.height_at(xz.x - terrain_position.x, xz.y - terrain_position.z);
  };
  // Distance outside the diggable rectangle (negative inside).
  auto outside = [&](glm::vec2 xz) {
    // Each axis is positive only past an edge. For a rectangle from 0 to 10, (13, 14) gives (3, 4)
    // and a distance of 5; (13, 5) gives (3, -5), where zeroing the negative axis keeps the answer
    // at 3; (4, 9) is inside and gives -1, the nearest edge.
    glm::vec2 d = glm::max(dig_min - xz, xz - dig_max);
    return d.x > 0 || d.y > 0 ? glm::length(glm::max(d, glm::vec2(0.0f))) : std::max(d.x, d.y);
  };
  auto sector = [&](glm::vec2 xz) {
    float a = std::atan2(xz.y - mid.y, xz.x - mid.x) + kPi;
    // The angle runs from 0 to a full turn, starting at -X, so a point straight towards +X falls
    // in sector 4. Exactly a full turn would give 8, past the array's end, hence the clamp.
    return std::clamp(static_cast<int>(a / (2.0f * kPi) * kSectors), 0, kSectors - 1);
  };

  Kind kinds[] = {{pine(), {}},
                  {leafy_tree(), {}},
                  {rock(), {}},
                  {tuft(), {}},
                  {flower({0.98f, 0.85f, 0.2f, 1.0f}), {}},
                  {flower({0.96f, 0.96f, 0.98f, 1.0f}), {}},
                  {flower({0.85f, 0.3f, 0.55f, 1.0f}), {}},
                  {dd::make_cube({0.12f, 1.1f, 0.12f}), {}},
                  {dd::make_cube({1.0f, 0.07f, 0.05f}), {}}};
  // These index kinds above and names below, so the three lists must keep the same order and
  // length.
  enum { Pine, Leafy, Rock, Tuft, Yellow, White, Pink, Post, Rail };

  std::mt19937 rng(20251);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const glm::vec2 lo(terrain_position.x, terrain_position.z);
  const glm::vec2 hi = lo + glm::vec2(ground.size.x, ground.size.z);
  // Scatters `count` of a kind where `keep_off` metres outside the diggable ground, sunk `sink` of
  // their height into the ground, at a random turn and a scale in [s0, s1].
  auto scatter = [&](int kind, int count, float keep_off, float s0, float s1, float sink, bool squash) {
    // The cap on tries ends the loop when little land lies far enough out; fewer than `count` are
    // then placed.
    for (int n = 0, tries = 0; n < count && tries < count * 20; ++tries) {
      glm::vec2 xz = lo + (hi - lo) * glm::vec2(unit(rng), unit(rng));
      if (outside(xz) < keep_off) continue;
      float s = s0 + (s1 - s0) * unit(rng);
      // The sink grows with the scale: a pine at 1.5 goes down 0.05 * 1.5 = 0.075.
      glm::mat4 m = at({xz.x, height(xz) - sink * s, xz.y});
      m = glm::rotate(m, unit(rng) * 2.0f * kPi, glm::vec3(0, 1, 0));
      glm::vec3 scale(s);
      if (squash)
        scale *= glm::vec3(0.8f + 0.4f * unit(rng), 0.7f + 0.6f * unit(rng), 0.8f + 0.4f * unit(rng));
      kinds[kind].placed[sector(xz)].push_back(glm::scale(m, scale));
      ++n;
    }
  };
  // The fence stands 0.6 out and the smallest distance here is 1.2, so every centre falls beyond
  // it. Trees need more for their crowns: the widest pine reaches 1.2 * 1.5 = 1.8 from its trunk.
  scatter(Pine, 45, 4.0f, 0.8f, 1.5f, 0.05f, false);
  scatter(Leafy, 35, 4.0f, 0.8f, 1.4f, 0.05f, false);
  scatter(Rock, 90, 1.5f, 0.4f, 1.8f, 0.2f, true);
  scatter(Tuft, 700, 1.2f, 0.8f, 1.5f, 0.02f, false);
  scatter(Yellow, 120, 1.2f, 0.8f, 1.3f, 0.0f, false);
  scatter(White, 120, 1.2f, 0.8f, 1.3f, 0.0f, false);
  scatter(Pink, 90, 1.2f, 0.8f, 1.3f, 0.0f, false);

  // The fence: posts every few metres just outside the diggable ground, two rails between each pair.
  const float margin = 0.6f, spacing = 2.5f;
  const glm::vec2 f0 = dig_min - glm::vec2(margin), f1 = dig_max + glm::vec2(margin);
  const glm::vec2 corners[] = {f0, {f1.x, f0.y}, f1, {f0.x, f1.y}};
  for (int side = 0; side < 4; ++side) {
    glm::vec2 a = corners[side], b = corners[(side + 1) % 4];
    // Rounding stretches or shrinks the spacing to fit the side: 21.2 long gives 8 panels of 2.65.
    // At least one panel keeps the divisions below from dividing by zero.
    int n = std::max(1, static_cast<int>(std::round(glm::length(b - a) / spacing)));
    for (int i = 0; i < n; ++i) {
      glm::vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
      glm::vec2 q = a + (b - a) * (static_cast<float>(i + 1) / static_cast<float>(n));
      float hp = height(p), hq = height(q);
      // Only the panel's first post is placed; its far one is the next panel's first, or the next
      // side's at a corner. The post is 1.1 tall, so it reaches from 0.1 under the ground to 1.0
      // above.
      kinds[Post].placed[sector(p)].push_back(at({p.x, hp + 0.45f, p.y}));
      glm::vec2 c = (p + q) * 0.5f;
      glm::vec2 d = q - p;
      // A positive turn about Y takes +X towards -Z, hence the minus: a side running along +Z gets
      // -90 degrees. The tilt is positive where the ground rises towards q.
      float len = glm::length(d), yaw = std::atan2(-d.y, d.x), tilt = std::atan2(hq - hp, len);
      for (float y : {0.45f, 0.85f}) {
        glm::mat4 m = at({c.x, (hp + hq) * 0.5f + y, c.y});
        m = glm::rotate(m, yaw, glm::vec3(0, 1, 0));
        m = glm::rotate(m, tilt, glm::vec3(0, 0, 1));
        // The rail's mesh is one unit long in x, so the scale is its length. Scaling comes first,
        // then tilt, then yaw, then the move.
        kinds[Rail].placed[sector(c)].push_back(glm::scale(m, {len, 1.0f, 1.0f}));
      }
    }
  }

  // The matrices already hold world positions, so the root and its children keep their default
  // transforms.
  dd::SceneObject* root = scene.create("Props");
  dd::MaterialPtr base = dd::MaterialLibrary::of(scene.engine()).load("Materials/Default");
  const char* const names[] = {"Pines",         "Trees",        "Rocks",       "Grass",      "Yellow Flowers",
                               "White Flowers", "Pink Flowers", "Fence Posts", "Fence Rails"};
  for (size_t k = 0; k < std::size(kinds); ++k) {
    // One material per kind, shared by its sectors. Working on an instance keeps the colour set
    // below off the library's material and the other kinds.
    dd::MaterialPtr m = base ? base->instance() : std::make_shared<dd::Material>(names[k], "standard");
    const bool wood = k == Post || k == Rail;
    // Posts and rails are plain cubes and get their colour here; white leaves the colours composed
    // into the other meshes as they are.
    m->set_color("_Color", wood ? glm::vec4(0.5f, 0.34f, 0.2f, 1.0f) : glm::vec4(1.0f));
    m->set_float("_Glossiness", 0.05f);
    for (int s = 0; s < kSectors; ++s) {
      if (kinds[k].placed[s].empty()) continue;
      dd::SceneObject* o = root->create_child(std::string(names[k]) + " " + std::to_string(s));
      auto* r = o->add_component<dd::InstancedMeshRenderer>();
      r->mesh = kinds[k].mesh;
      r->set_shared_material(m);
      // Grass and flowers are too small to throw a shadow worth its cost.
      r->cast_shadows = k != Tuft && k != Yellow && k != White && k != Pink;
      // The list is given up here, so anything that reads the placements has to come before this.
      r->set_instances(std::move(kinds[k].placed[s]));
    }
  }
}

}  // namespace scenes
