/*
 * Turns lists of GLSL source parts into a linked GL program and answers uniform lookups from a
 * cache. Each stage is compiled from the prelude plus its parts, then both are linked, and the old
 * program is replaced only once the new link succeeds. A failed build therefore leaves the
 * previous program and its locations in use.
 */
#include "client/gl/shader.hpp"

#include <vector>

#include "client/gl/shader_sources.hpp"

namespace dd::client {
namespace {

// The info log of a shader or program object.
template <class GetIv, class GetLog>
std::string info_log(GLuint object, GetIv get_iv, GetLog get_log) {
  GLint len = 0;
  get_iv(object, GL_INFO_LOG_LENGTH, &len);
  // The reported length counts the terminating null; at least one byte keeps an absent log a valid
  // empty string.
  std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
  get_log(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log.data();
}

// Compiles the prelude (version and precisions) followed by `parts`.
GLuint compile(GLenum type, std::initializer_list<const char*> parts, std::string* error) {
  std::vector<const char*> sources{glsl::kPrelude};
  sources.insert(sources.end(), parts.begin(), parts.end());
  GLuint s = glCreateShader(type);
  glShaderSource(s, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (error)
      *error = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") +
               info_log(s, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::build(std::initializer_list<const char*> vs, std::initializer_list<const char*> fs,
                          std::string* error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only flagged here and go with the program, so a failed link frees them
  // too.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "link: " + info_log(p, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(p);
    return false;
  }
  if (program_) glDeleteProgram(program_);
  program_ = p;
  // Locations belong to one linked program; kept ones could address other uniforms in the new one.
  locations_.clear();
  return true;
}

GLint ShaderProgram::location(const char* name) {
  auto it = locations_.find(name);
  // A name the program lacks is cached too, as -1, which glUniform calls ignore.
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(program_, name);
  locations_.emplace(name, loc);
  return loc;
}

}  // namespace dd::client
