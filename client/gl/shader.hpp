#pragma once
// ShaderProgram: one linked GLSL program with its uniform locations looked up once by name. Owned by
// the renderer; render thread (the window's main thread) only, with its GL context current.
#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <initializer_list>
#include <string>
#include <unordered_map>

namespace dd::client {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links the prelude (glsl::kPrelude) followed by each stage's parts; false (with the
  // compiler's message in `error`) when it does not build.
  bool build(std::initializer_list<const char*> vertex_parts,
             std::initializer_list<const char*> fragment_parts, std::string* error);
  bool valid() const { return program_ != 0; }
  void use() const { glUseProgram(program_); }

  GLint location(const char* name);
  void set(const char* name, int v) { glUniform1i(location(name), v); }
  void set(const char* name, float v) { glUniform1f(location(name), v); }
  void set(const char* name, const glm::vec2& v) { glUniform2f(location(name), v.x, v.y); }
  void set(const char* name, const glm::vec3& v) { glUniform3f(location(name), v.x, v.y, v.z); }
  void set(const char* name, const glm::vec4& v) { glUniform4f(location(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const glm::ivec4& v) { glUniform4i(location(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const glm::mat3& m) {
    glUniformMatrix3fv(location(name), 1, GL_FALSE, &m[0][0]);
  }
  void set(const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(location(name), 1, GL_FALSE, &m[0][0]);
  }
  void set_array(const char* name, const glm::vec3* v, int n) { glUniform3fv(location(name), n, &v[0].x); }
  void set_array(const char* name, const float* v, int n) { glUniform1fv(location(name), n, v); }
  void set_array(const char* name, const int* v, int n) { glUniform1iv(location(name), n, v); }

 private:
  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace dd::client
