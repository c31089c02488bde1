#pragma once
// Shared scene pieces for the physics tests: a headless engine with one scene and helpers that build
// triangle surfaces (flat ground with optional holes and ledges, closed boxes) as TriangleGrids.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {

struct Soup {
  std::vector<glm::vec3> positions;
  std::vector<uint32_t> indices;

  // nu x nv quads over corner + U * s + V * t (s, t in [0, 1]); front faces point along cross(U, V).
  // `keep(centre)` drops quads it returns false for.
  void quads(glm::vec3 corner, glm::vec3 u, glm::vec3 v, int nu, int nv,
             const std::function<bool(glm::vec3)>& keep = nullptr) {
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        glm::vec3 p0 = corner + u * (float(i) / nu) + v * (float(j) / nv);
        glm::vec3 du = u / float(nu), dv = v / float(nv);
        if (keep && !keep(p0 + (du + dv) * 0.5f)) continue;
        auto base = static_cast<uint32_t>(positions.size());
        positions.insert(positions.end(), {p0, p0 + du, p0 + du + dv, p0 + dv});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
  }
  // Closed axis-aligned box, faces outwards, n x n quads a face.
  void box(glm::vec3 lo, glm::vec3 hi, int n = 4) {
    glm::vec3 s = hi - lo;
    glm::vec3 X(s.x, 0, 0), Y(0, s.y, 0), Z(0, 0, s.z);
    quads({hi.x, lo.y, lo.z}, Y, Z, n, n);  // +x
    quads(lo, Z, Y, n, n);                  // -x
    quads({lo.x, hi.y, lo.z}, Z, X, n, n);  // +y
    quads(lo, X, Z, n, n);                  // -y
    quads({lo.x, lo.y, hi.z}, X, Y, n, n);  // +z
    quads(lo, Y, X, n, n);                  // -z
  }
  // Upward-facing ground at height y over [lo, hi] in x and z, in quads of `cell`.
  void ground(float y, glm::vec2 lo, glm::vec2 hi, float cell,
              const std::function<bool(glm::vec3)>& keep = nullptr) {
    glm::vec2 s = hi - lo;
    quads({lo.x, y, lo.y}, {0, 0, s.y}, {s.x, 0, 0}, int(s.y / cell + 0.5f), int(s.x / cell + 0.5f), keep);
  }
  std::shared_ptr<const TriangleGrid> grid(float cell = 1.0f) const {
    return std::make_shared<TriangleGrid>(TriangleGrid::build(positions, indices, cell));
  }
};

struct PhysicsScene {
  TestEngine te;
  Scene* scene = nullptr;
  PhysicsScene() {
    scene = &te.load("physics", [](Scene&) {});
  }
  Engine& engine() { return *te; }
  PhysicsWorld& world() { return PhysicsWorld::of(*te); }
  SceneObject* object(const char* name, glm::vec3 pos = glm::vec3(0.0f), int layer = layer::Default) {
    SceneObject* o = scene->create(name);
    o->layer = layer;
    o->transform().set_position(pos);
    return o;
  }
  MeshCollider* surface(const char* name, const Soup& soup, glm::vec3 pos = glm::vec3(0.0f),
                        float cell = 1.0f) {
    auto* mc = object(name, pos, layer::Terrain)->add_component<MeshCollider>();
    mc->set_grid(soup.grid(cell));
    return mc;
  }
  void run(double seconds) { te->run_for(seconds); }
};

}  // namespace dd::test
