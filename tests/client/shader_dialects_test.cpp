// Every program's sources compile as GLSL 3.30 core (the desktop window) and as GLSL ES 3.00 (WebGL 2
// in the page), checked by the reference compiler, so a construct one dialect lacks (or a name one
// of them reserves) is caught on the desktop before a browser meets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "client/gl/shader_sources.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

using namespace dd::client::glsl;

// Each shader stage is assembled from ordered source pieces, written to a temporary file and
// handed to the external glslangValidator, once per GLSL version. A table of programs lists the
// pieces for both stages, and with_version supplies the opening text that goes ahead of them.
// Order within a list matters: a define must come before the shared source that tests it. A
// compile failure is reported with the validator's own output, and the loop carries on to the next
// stage.
struct Program {
  const char* name;
  std::vector<const char*> vertex, fragment;
};

std::string with_version(const std::string& version) {
  // The prelude's first line is the #version line; the precisions after it serve both dialects.
  std::string prelude = kPrelude;
  // The substring starts at the newline itself, so `version` must be passed without one. The
  // prelude must contain a newline, or substr throws std::out_of_range.
  return version + prelude.substr(prelude.find('\n'));
}

TEST(ShaderDialects, EveryProgramCompilesAsDesktopAndWebGlsl) {
  // Stops the test here, since without the tool every run below would fail for the same reason.
  ASSERT_EQ(std::system("command -v glslangValidator >/dev/null 2>&1"), 0)
      << "glslangValidator is missing (scripts/setup installs glslang-tools)";
  const Program programs[] = {
      {"lit", {kSkyCommon, kLitVertex}, {kSkyCommon, kLitFragment}},
      {"terrain", {kTerrainDefine, kSkyCommon, kLitVertex}, {kTerrainDefine, kSkyCommon, kLitFragment}},
      {"terrain8",
       {kTerrainDefine, kEightLayersDefine, kSkyCommon, kLitVertex},
       {kTerrainDefine, kEightLayersDefine, kSkyCommon, kLitFragment}},
      {"terrain1",
       {kTerrainDefine, kOneLayerDefine, kSkyCommon, kLitVertex},
       {kTerrainDefine, kOneLayerDefine, kSoftShadowsDefine, kSkyCommon, kLitFragment}},
      {"terrain2",
       {kTerrainDefine, kTwoLayersDefine, kSkyCommon, kLitVertex},
       {kTerrainDefine, kTwoLayersDefine, kSoftShadowsDefine, kSkyCommon, kLitFragment}},
      {"terrain2_quad_lod",
       {kTerrainDefine, kTwoLayersDefine, kSkyCommon, kLitVertex},
       {kTerrainDefine, kTwoLayersDefine, kQuadLodDefine, kSkyCommon, kLitFragment}},
      {"terrain1_level",
       {kTerrainDefine, kOneLayerDefine, kSkyCommon, kLitVertex},
       {kTerrainDefine, kOneLayerDefine, kLevelGroundDefine, kSoftShadowsDefine, kSkyCommon, kLitFragment}},
      {"terrain2_level_quad_lod",
       {kTerrainDefine, kTwoLayersDefine, kSkyCommon, kLitVertex},
       {kTerrainDefine, kTwoLayersDefine, kLevelGroundDefine, kQuadLodDefine, kSkyCommon, kLitFragment}},
      {"lit_soft", {kSkyCommon, kLitVertex}, {kSoftShadowsDefine, kSkyCommon, kLitFragment}},
      {"sky", {kSkyVertex}, {kSkyCommon, kSkyFragment}},
      {"cloud_field", {kCloudFieldVertex}, {kCloudFieldFragment}},
      {"depth", {kDepthVertex}, {kDepthFragment}},
      {"outline", {kOutlineVertex}, {kOutlineFragment}},
      {"particle", {kParticleVertex}, {kParticleFragment}},
      {"line", {kLineVertex}, {kLineFragment}},
  };
  TempDir d;
  // 15 programs, 2 stages and 2 versions make 60 validator runs.
  for (const char* version : {"#version 330 core", "#version 300 es"}) {
    for (const Program& p : programs) {
      for (bool vertex : {true, false}) {
        // The validator picks the stage from the extension, as in terrain1.vert. The second
        // version overwrites the first one's files.
        const auto file = d.path() / (std::string(p.name) + (vertex ? ".vert" : ".frag"));
        {
          // The inner scope closes the stream, flushing the source to disk before the validator
          // reads it.
          std::ofstream out(file);
          out << with_version(version);
          for (const char* part : vertex ? p.vertex : p.fragment) out << part;
        }
        const auto log = d.path() / "log.txt";
        const std::string cmd = "glslangValidator '" + file.string() + "' >'" + log.string() + "' 2>&1";
        std::string said;
        // The log is read only on a non-zero exit, because the validator also prints the file name
        // on success.
        if (std::system(cmd.c_str()) != 0) {
          std::ifstream in(log);
          said.assign(std::istreambuf_iterator<char>(in), {});
        }
        EXPECT_EQ(said, "") << version << ": " << file.filename();
      }
    }
  }
}

}  // namespace
}  // namespace dd::test
