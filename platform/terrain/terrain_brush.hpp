#pragma once
// Terrain modifications: brush shapes, actions and the edit of a VoxelVolume. A modification is given
// in the volume's local space (metres from its min corner). Any thread, with the volume guarded by
// its owner.
//
// Meaning of the values every modification carries:
//   size     Sphere: the radius of the ball (a dig removes exactly that ball). Cube: half the edge
//            length. Stalagmite: the radius of the cone's base.
//   opacity  Dig / Add: the hardness of the edit's rim. At 1 or more the brush's shape is cut (added)
//            with a sharp edge; below 1 the lip where the brush meets the ground is rounded over a
//            width of (1 - opacity) x size / 2. The brush itself is always removed (added) whole;
//            0 changes nothing. Paint: the part of the brush that is painted, from its centre: 1
//            paints it all, 0.5 the inner half of its radius.
//   opacity_is_target  Paint only: the opacity is the target weight of the painted layer rather than
//            a reach; as each voxel has one texture, the whole brush is painted when it is 0.5 or
//            more, and nothing otherwise.
//   stalagmite_height / stalagmite_upside_down  Stalagmite brush only: the cone's height and whether
//            its tip points down.
//   texture_index  the texture given to ground that Add creates and that Paint paints (clamped to
//            the layers a chunk carries, 0-15).
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/terrain/voxel_volume.hpp"

namespace dd {

enum class BrushType { Sphere, Cube, Stalagmite };
enum class ActionType { Dig, Add, Paint };

struct Modification {
  glm::vec3 point{0.0f};
  BrushType brush = BrushType::Sphere;
  ActionType action = ActionType::Dig;
  int texture_index = 0;
  float opacity = 1.0f;
  float size = 1.0f;
  float stalagmite_height = 8.0f;
  bool stalagmite_upside_down = false;
  bool opacity_is_target = false;
};

// Empty when the values can be used; otherwise the reason, for the one warning line.
std::string modification_problem(const Modification& m);

struct EditResult {
  std::vector<glm::ivec3> changed;  // chunks whose voxels changed, in chunk order
  std::vector<glm::ivec3> remesh;   // those plus the neighbours that read their border voxels
};

// Applies `m` (local to the volume). Voxels outside the volume do not exist, so the edit is clipped
// to it. Marks changed chunks modified.
EditResult apply_modification(VoxelVolume& volume, const Modification& m);

}  // namespace dd
