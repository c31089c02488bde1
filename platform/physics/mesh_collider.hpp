#pragma once
// MeshCollider: a static triangle surface reached through a TriangleGrid (terrain chunks hand over the
// grid they filled while meshing; any other mesh is bucketed with TriangleGrid::build). Replacing the
// grid costs no tree build, only a bounds refresh. Raycast hits report the triangle number in the grid's
// indices. Main thread only; the grid itself may be built on any thread.
#include <memory>

#include "platform/gfx/mesh.hpp"
#include "platform/physics/surface_collider.hpp"
#include "platform/physics/triangle_grid.hpp"

namespace dd {

class MeshCollider : public SurfaceCollider {
 public:
  static constexpr float kDefaultCellSize = 1.0f;

  void set_grid(std::shared_ptr<const TriangleGrid> grid);
  // Buckets a plain mesh (every submesh) into a grid of `cell_size`.
  void set_mesh(const Mesh& mesh, float cell_size = kDefaultCellSize);
  void set_mesh(std::vector<glm::vec3> positions, std::vector<uint32_t> indices,
                float cell_size = kDefaultCellSize);
  const std::shared_ptr<const TriangleGrid>& grid() const { return grid_; }

  bool for_each_triangle(glm::vec3 lo, glm::vec3 hi, glm::vec3 first, TriangleVisitor& v) const override;
  bool raycast_local(glm::vec3 origin, glm::vec3 direction, float max_t, float& t, glm::vec3& normal,
                     int& triangle) const override;
  Bounds local_bounds() const override;
  bool empty() const override { return !grid_ || grid_->triangle_count() == 0; }

 protected:
  bool settings_changed() override;

 private:
  std::shared_ptr<const TriangleGrid> grid_;
  bool grid_changed_ = true;
};

}  // namespace dd
