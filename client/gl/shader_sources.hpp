#pragma once
// The GLSL 3.30 sources of the renderer's programs: lit (standard, unlit and terrain, chosen by a
// uniform), the two outline passes, particles and lines. Vertex inputs follow attr:: in mesh_cache.hpp.
namespace dd::client::glsl {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;

}  // namespace dd::client::glsl
