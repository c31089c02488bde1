#pragma once
// The browser's WebGL 2 is OpenGL ES 3.0, with the functions linked directly rather than loaded: this
// stands in for libepoxy's header in the web build, with the two queries the window makes.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
  return false;
}
inline int epoxy_gl_version() {
  return 30;
}
// Desktop-only calls the renderer makes, mapped onto their ES forms.
inline void glClearDepth(double d) {
  glClearDepthf(static_cast<float>(d));
}
