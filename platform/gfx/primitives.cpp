/*
 * Generates simple solids, lathed and extruded shapes and block lettering as Mesh data. Most
 * shapes describe themselves to a Builder as grids, discs or single triangles; it collects
 * vertices and indices, turns each triangle to face the way its normals point, and hands
 * everything over once in finish(). MeshComposer works one level up: it bakes finished meshes,
 * each with a transform and a colour, into one vertex and triangle list, and the lettering is
 * composed that way from cubes.
 */
#include "platform/gfx/primitives.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <vector>

namespace dd {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// One shape under construction. pos, nrm and uv grow together in vertex(), so an index in tris is
// valid for all three; adding to just one of them would shift every later vertex.
struct Builder {
  std::vector<glm::vec3> pos, nrm;
  std::vector<glm::vec2> uv;
  std::vector<uint32_t> tris;

  uint32_t vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t) {
    pos.push_back(p);
    nrm.push_back(n);
    uv.push_back(t);
    return static_cast<uint32_t>(pos.size() - 1);
  }
  // Emits (a, b, c) so that it faces `outward`.
  void triangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& outward) {
    // The cross product points to the side from which a, b, c run counter-clockwise. If that is
    // away from `outward`, swapping b and c turns the triangle over, so callers may list corners
    // in either order.
    glm::vec3 n = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
  }
  // A grid of (cols+1) x (rows+1) vertices given by `at(u, v)` -> position, normal.
  template <class F>
  void grid(int cols, int rows, F at) {
    // Indices start after whatever the builder already holds, so several pieces can share it: with
    // 3 segments a lathe band takes 8 vertices, and the second band starts at 8.
    uint32_t base = static_cast<uint32_t>(pos.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        float u = static_cast<float>(c) / static_cast<float>(cols);
        float v = static_cast<float>(r) / static_cast<float>(rows);
        auto [p, n] = at(u, v);
        vertex(p, n, {u, v});
      }
    // Rows are cols + 1 vertices long: with 4 columns, column 1 of row 2 is 2 * 5 + 1 = 11. On a
    // closed shape the last column repeats the first one's place, so that u can reach 1 there
    // instead of jumping back to 0.
    auto idx = [&](int c, int r) { return base + static_cast<uint32_t>(r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        uint32_t a = idx(c, r), b = idx(c + 1, r), d = idx(c, r + 1), e = idx(c + 1, r + 1);
        // Face direction from the average normal of the quad: robust at the poles.
        glm::vec3 out = nrm[a] + nrm[b] + nrm[d] + nrm[e];
        // When the four normals cancel out they give no direction, so the quad faces away from the
        // origin instead.
        if (glm::dot(out, out) < 1e-12f) out = pos[a] + pos[e];
        // Triangles with two corners in exactly the same place have no area and are dropped. In a
        // sphere's bottom row a and b are both the pole, so only the second triangle remains.
        if (pos[a] != pos[b] && pos[a] != pos[e] && pos[b] != pos[e]) triangle(a, b, e, out);
        if (pos[a] != pos[e] && pos[a] != pos[d] && pos[e] != pos[d]) triangle(a, e, d, out);
      }
  }
  // A flat disc at height y facing `up_sign` (+1 up, -1 down).
  void disc(float radius, float y, int segments, float up_sign) {
    glm::vec3 n(0, up_sign, 0);
    uint32_t centre = vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(pos.size());
    // The rim has segments + 1 vertices, the last at the angle of the first, so the fan below can
    // use first + i + 1 without wrapping.
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      vertex({radius * std::cos(a), y, radius * std::sin(a)}, n,
             {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) triangle(centre, first + i, first + i + 1, n);
  }
  // Moves the positions, normals and triangles out, so the builder is spent afterwards. With
  // nothing added it still gives a valid, empty mesh.
  std::shared_ptr<Mesh> finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->set_vertices(std::move(pos));
    m->set_normals(std::move(nrm));
    m->set_uvs(0, uv);
    m->set_triangles(std::move(tris), 0);
    return m;
  }
};

// Unit direction around the Y axis for a turn fraction u: 0 is +X, 0.25 is +Z, and 1 is back at
// +X.
glm::vec3 ring_dir(float u) {
  float a = 2 * kPi * u;
  return {std::cos(a), 0, std::sin(a)};
}

}  // namespace

// Each face gets its own four vertices, 24 in all, so normals and texture coordinates don't blend
// across the edges.
std::shared_ptr<Mesh> make_cube(const glm::vec3& size) {
  Builder b;
  glm::vec3 h = size * 0.5f;
  const glm::vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : axes) {
    // Two in-face directions perpendicular to the normal.
    glm::vec3 t = std::fabs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    // t must not be parallel to n, or this product would be zero and the face would collapse;
    // hence the switch to X for the top and bottom faces.
    glm::vec3 s = glm::cross(n, t);
    uint32_t v[4];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      // Builds the corner on a cube reaching from -1 to 1, then scales per axis. For size (2, 4,
      // 6), h is (1, 2, 3), and the first corner of the +X face, (1, -1, -1), lands at (1, -2,
      // -3).
      glm::vec3 p = (n + s * corners[i][0] + t * corners[i][1]) * h;
      v[i] = b.vertex(p, n, {(corners[i][0] + 1) * 0.5f, (corners[i][1] + 1) * 0.5f});
    }
    b.triangle(v[0], v[1], v[2], n);
    b.triangle(v[0], v[2], v[3], n);
  }
  return b.finish("Cube");
}

std::shared_ptr<Mesh> make_sphere(float radius, int segments, int rings) {
  segments = std::max(3, segments);
  // A single ring would leave just the two poles, with no row between them to give the sphere any
  // width.
  rings = std::max(2, rings);
  Builder b;
  b.grid(segments, rings, [&](float u, float v) {
    float theta = kPi * v;  // 0 at the bottom pole
    glm::vec3 n = ring_dir(u) * std::sin(theta) + glm::vec3(0, -std::cos(theta), 0);
    return std::pair{n * radius, n};
  });
  return b.finish("Sphere");
}

std::shared_ptr<Mesh> make_cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  Builder b;
  float h = height * 0.5f;
  b.grid(segments, 1, [&](float u, float v) {
    glm::vec3 n = ring_dir(u);
    return std::pair{n * radius + glm::vec3(0, -h + height * v, 0), n};
  });
  // The caps bring their own rim vertices with vertical normals, while the wall's normals are
  // radial, so the edge stays sharp in shading.
  b.disc(radius, h, segments, 1);
  b.disc(radius, -h, segments, -1);
  return b.finish("Cylinder");
}

std::shared_ptr<Mesh> make_capsule(float radius, float height, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(1, rings);
  Builder b;
  // `height` includes both caps: height 2 with radius 0.5 leaves a half body of 0.5. Below twice
  // the radius the body vanishes and the result is a sphere of that radius, taller than asked.
  float half_body = std::max(0.0f, height * 0.5f - radius);
  // One grid from the bottom pole to the top pole: `rings` rows per hemisphere and one for the body.
  int rows = 2 * rings + 1;
  b.grid(segments, rows, [&](float u, float v) {
    // Recovers the row number from v. Rounding matters, since v * rows can come out just under a
    // whole number and truncation would then pick the row below.
    int row = static_cast<int>(std::lround(v * static_cast<float>(rows)));
    float theta;
    float y_off;
    if (row <= rings) {
      theta = 0.5f * kPi * static_cast<float>(row) / static_cast<float>(rings);
      y_off = -half_body;
    } else {
      // The equator appears twice, once per hemisphere, and the row between the two is the
      // straight body. With 4 rings there are 9 rows: vertex rows 0-4 sweep the lower quarter
      // turn, and rows 5-9 start again at the equator, shifted up.
      theta = 0.5f * kPi + 0.5f * kPi * static_cast<float>(row - rings - 1) / static_cast<float>(rings);
      y_off = half_body;
    }
    glm::vec3 n = ring_dir(u) * std::sin(theta) + glm::vec3(0, -std::cos(theta), 0);
    return std::pair{n * radius + glm::vec3(0, y_off, 0), n};
  });
  return b.finish("Capsule");
}

// Lies in the XZ plane, centred on the origin and facing +Y, with u along x and v along z.
std::shared_ptr<Mesh> make_plane(float width, float depth, int subdivisions) {
  subdivisions = std::max(1, subdivisions);
  Builder b;
  b.grid(subdivisions, subdivisions, [&](float u, float v) {
    return std::pair{glm::vec3((u - 0.5f) * width, 0, (v - 0.5f) * depth), glm::vec3(0, 1, 0)};
  });
  return b.finish("Plane");
}

std::shared_ptr<Mesh> make_cone(float radius, float height, int segments) {
  segments = std::max(3, segments);
  Builder b;
  float h = height * 0.5f;
  // The wall's normal leans up by radius / height. For radius 1 and height 2 it is (1, 0.5) in
  // radius and y, at right angles to the wall's direction (-1, 2). The floor on height avoids a
  // division by zero.
  float slope = radius / std::max(height, 1e-6f);
  b.grid(segments, 1, [&](float u, float v) {
    glm::vec3 n = glm::normalize(ring_dir(u) + glm::vec3(0, slope, 0));
    // At v = 1 the ring shrinks to the apex: its vertices share one place but keep their own
    // normals, so shading still turns around the tip.
    return std::pair{ring_dir(u) * radius * (1 - v) + glm::vec3(0, -h + height * v, 0), n};
  });
  b.disc(radius, -h, segments, -1);
  return b.finish("Cone");
}

}  // namespace dd

namespace dd {

std::shared_ptr<Mesh> make_lathe(const std::vector<glm::vec2>& profile, int segments) {
  segments = std::max(3, segments);
  Builder b;
  // A profile point is (distance from the axis, height). Fewer than two points make no span, so
  // the mesh comes back empty rather than null.
  if (profile.size() < 2) return b.finish("Lathe");
  // Each span of the profile is a band of its own, so creases stay sharp; the normal of a span
  // points away from the axis on the outside of the profile's walk (bottom to top).
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    glm::vec2 a = profile[i], c = profile[i + 1];
    glm::vec2 d = c - a;
    // A repeated point has no direction, and normalizing it would divide by zero.
    if (glm::dot(d, d) < 1e-12f) continue;
    // The order of the profile decides which side is outside. Going up, d = (0, 1) gives (1, 0),
    // away from the axis; the same span walked down faces inward, and the triangles follow.
    glm::vec2 n2 = glm::normalize(glm::vec2(d.y, -d.x));
    b.grid(segments, 1, [&](float u, float v) {
      glm::vec2 p = a + d * v;
      glm::vec3 r = ring_dir(u);
      return std::pair{r * p.x + glm::vec3(0, p.y, 0), glm::normalize(r * n2.x + glm::vec3(0, n2.y, 0))};
    });
  }
  return b.finish("Lathe");
}

// The outline lies in XY and is closed by joining the last point to the first; the solid spans
// depth / 2 to either side of z = 0.
std::shared_ptr<Mesh> make_extrusion(const std::vector<glm::vec2>& outline, float depth) {
  Builder b;
  const size_t n = outline.size();
  if (n < 3) return b.finish("Extrusion");
  const float h = depth * 0.5f;
  // Caps: a fan from the outline's centre (the outlines used are star-shaped about it).
  glm::vec2 centre(0.0f);
  for (const glm::vec2& p : outline) centre += p;
  // This is the mean of the points, not of the area, so points crowded on one side pull it that
  // way. Both the cap fans and the outward test for the walls depend on it.
  centre /= static_cast<float>(n);
  for (float side : {1.0f, -1.0f}) {
    glm::vec3 nz(0, 0, side);
    uint32_t c = b.vertex({centre, side * h}, nz, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(b.pos.size());
    for (const glm::vec2& p : outline) b.vertex({p, side * h}, nz, p);
    for (uint32_t i = 0; i < n; ++i) b.triangle(c, first + i, first + (i + 1) % n, nz);
  }
  // Walls: a quad per outline edge with its own outward normal.
  for (size_t i = 0; i < n; ++i) {
    glm::vec2 a = outline[i], c = outline[(i + 1) % n];
    glm::vec2 e = c - a;
    // Skips repeated points, such as an outline that ends on its first point, as they have no
    // normal.
    if (glm::dot(e, e) < 1e-12f) continue;
    glm::vec2 mid = (a + c) * 0.5f - centre;
    glm::vec2 out2 = glm::normalize(glm::vec2(e.y, -e.x));
    // Makes the outline's direction irrelevant. In a square about the origin, the edge from (1,
    // -1) to (1, 1) gives (1, 0); walked backwards it gives (-1, 0), which points towards the
    // centre and is flipped.
    if (glm::dot(out2, mid) < 0) out2 = -out2;
    glm::vec3 out(out2, 0.0f);
    uint32_t v0 = b.vertex({a, h}, out, {0, 0}), v1 = b.vertex({c, h}, out, {1, 0});
    uint32_t v2 = b.vertex({c, -h}, out, {1, 1}), v3 = b.vertex({a, -h}, out, {0, 1});
    b.triangle(v0, v1, v2, out);
    b.triangle(v0, v2, v3, out);
  }
  return b.finish("Extrusion");
}

std::shared_ptr<Mesh> make_torus(float radius, float tube, int segments, int sides) {
  segments = std::max(3, segments);
  sides = std::max(3, sides);
  Builder b;
  // `radius` runs from the axis to the middle of the tube. With radius 2 and tube 0.5, v = 0 is
  // the outer edge at 2.5, v = 0.25 the top, and v = 0.5 the inner edge at 1.5.
  b.grid(segments, sides, [&](float u, float v) {
    glm::vec3 r = ring_dir(u);
    float a = 2 * kPi * v;
    glm::vec3 n = r * std::cos(a) + glm::vec3(0, std::sin(a), 0);
    return std::pair{r * radius + n * tube, n};
  });
  return b.finish("Torus");
}

// Appends a transformed copy of `part`, whose submeshes merge into one list; its texture
// coordinates and own colours are not carried over.
void MeshComposer::add(const Mesh& part, const glm::mat4& transform, const glm::vec4& colour) {
  const uint32_t base = static_cast<uint32_t>(positions_.size());
  // The inverse transpose keeps normals at right angles to the surface under uneven scale:
  // stretching x by 2 turns (1, 1, 0) into (0.5, 1, 0) before normalizing. The transform must be
  // invertible.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(transform)));
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  for (size_t i = 0; i < part.vertex_count(); ++i) {
    positions_.push_back(glm::vec3(transform * glm::vec4(part.vertices()[i], 1.0f)));
    // A vertex without a float normal gets +Y as it stands, untransformed; that covers every
    // vertex of a packed mesh, whose normals() is empty.
    glm::vec3 n = i < part.normals().size() ? nm * part.normals()[i] : glm::vec3(0, 1, 0);
    normals_.push_back(glm::dot(n, n) > 1e-12f ? glm::normalize(n) : n);
    colours_.push_back(colour);
  }
  std::vector<uint32_t> tris = part.triangles();
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    uint32_t a = base + tris[i], b = base + tris[i + 1], c = base + tris[i + 2];
    // A mirroring transform reverses the corner order, which would turn each face inside out;
    // swapping two corners restores it.
    if (mirrored) std::swap(b, c);
    triangles_.insert(triangles_.end(), {a, b, c});
  }
}

// Copies the collected data, so the composer can take more parts and build again.
std::shared_ptr<Mesh> MeshComposer::build(const std::string& name) const {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->set_vertices(positions_);
  m->set_normals(normals_);
  m->colors() = colours_;
  m->set_triangles(triangles_, 0);
  return m;
}

namespace {

// Block capitals five cells wide and seven high, a row a string from the top ('#' filled).
const char* const* glyph(char c) {
  // The tables are static because the returned pointer refers to them after the call.
  // make_block_text reads seven rows of five characters without checking, so a new letter needs
  // that exact size.
  static const char* const kA[] = {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"};
  static const char* const kB[] = {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "};
  static const char* const kC[] = {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"};
  static const char* const kD[] = {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "};
  static const char* const kE[] = {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"};
  static const char* const kG[] = {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"};
  static const char* const kH[] = {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"};
  static const char* const kI[] = {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"};
  static const char* const kL[] = {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"};
  static const char* const kM[] = {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"};
  static const char* const kN[] = {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"};
  static const char* const kO[] = {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "};
  static const char* const kP[] = {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "};
  static const char* const kR[] = {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"};
  static const char* const kS[] = {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "};
  static const char* const kT[] = {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "};
  static const char* const kU[] = {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "};
  static const char* const kY[] = {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "};
  switch (c) {
    case 'A':
      return kA;
    case 'B':
      return kB;
    case 'C':
      return kC;
    case 'D':
      return kD;
    case 'E':
      return kE;
    case 'G':
      return kG;
    case 'H':
      return kH;
    case 'I':
      return kI;
    case 'L':
      return kL;
    case 'M':
      return kM;
    case 'N':
      return kN;
    case 'O':
      return kO;
    case 'P':
      return kP;
    case 'R':
      return kR;
    case 'S':
      return kS;
    case 'T':
      return kT;
    case 'U':
      return kU;
    case 'Y':
      return kY;
    default:
      // Lower case, digits, spaces and letters without a table all end here.
      return nullptr;
  }
}

}  // namespace

std::shared_ptr<Mesh> make_block_text(std::string_view text, float cell, float depth) {
  MeshComposer out;
  auto block = make_cube({cell, cell, depth});
  // Five cells of letter and one of gap. The last letter needs no gap, so "HI" with cell 1 is 2 *
  // 6 - 1 = 11 wide, and its block centres run from x = -5 to 5.
  const float advance = 6.0f * cell;
  const float width = static_cast<float>(text.size()) * advance - cell;
  for (size_t i = 0; i < text.size(); ++i) {
    // toupper needs a value in unsigned char range, so a negative char is converted first.
    const char* const* g = glyph(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
    // The position comes from i, so a character without a glyph still takes up its width and shows
    // as a blank.
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (g[row][col] != '#') continue;
        glm::vec3 at(
            -width * 0.5f + static_cast<float>(i) * advance + (static_cast<float>(col) + 0.5f) * cell,
            (3.0f - static_cast<float>(row)) * cell, 0.0f);
        // Each filled cell is a whole cube, including faces hidden against its neighbours. An "A"
        // has 18 cells and so 432 vertices, which adds up in long texts.
        out.add(*block, glm::translate(glm::mat4(1.0f), at), glm::vec4(1.0f));
      }
  }
  return out.build("Text");
}

}  // namespace dd
