#pragma once
// The GLSL sources of the renderer's programs, written once for both targets: kPrelude (the #version
// line and default precisions) goes first, so each body compiles as GLSL 3.30 core on the desktop and
// as GLSL ES 3.00 under WebGL 2. Programs: lit (standard and unlit, chosen by a uniform, with sun
// shadows and haze; with kTerrainDefine first, the terrain's), sky, shadow depth, the two outline
// passes, particles and lines. Vertex inputs follow attr:: in mesh_cache.hpp.
namespace dd::client::glsl {

extern const char* const kPrelude;
// Shared by the lit and sky programs so the haze on the ground is exactly the sky behind it.
extern const char* const kSkyCommon;
extern const char* const kTerrainDefine;
extern const char* const kEightLayersDefine;
extern const char* const kOneLayerDefine;
extern const char* const kTwoLayersDefine;
extern const char* const kSoftShadowsDefine;
extern const char* const kQuadLodDefine;
extern const char* const kLevelGroundDefine;
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kCloudFieldVertex;
extern const char* const kCloudFieldFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;

}  // namespace dd::client::glsl
