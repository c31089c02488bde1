/*
 * Builds the visible models of finds, digging tools and stalls out of primitive meshes. A builder
 * either makes one child object per mesh or gathers coloured pieces in a MeshComposer and turns
 * them into a single child; both ways end in part_with, which sets up the mesh, renderer and
 * material. Finds are proportioned from their kind's size, while tools use fixed measures and
 * stalls mix the two. Parts take their parent's layer as they are built, so the parent's layer has
 * to be set first. The only state kept between calls is constant colours and a lookup table.
 */
#include "scenes/models.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/material_library.hpp"
#include "platform/gfx/primitives.hpp"
#include "platform/gfx/renderer.hpp"
#include "scenes/placement.hpp"

namespace scenes {
namespace {

// The base of every part here. A negative gloss or a metal of 0 means "leave the material's own
// value", so passing 0 for metal does not force a metallic base material back to 0.
dd::MeshRenderer* part_with(dd::SceneObject* parent, const std::string& name, std::shared_ptr<dd::Mesh> mesh,
                            glm::vec4 colour, glm::vec3 local_position, float gloss, float metal) {
  dd::SceneObject* o = parent->create_child(name);
  // Taken once, at build time: changing the parent's layer later leaves the parts on the old one.
  o->layer = parent->layer;
  o->transform().set_local_position(local_position);
  o->add_component<dd::MeshFilter>()->shared_mesh = std::move(mesh);
  auto* r = o->add_component<dd::MeshRenderer>();
  dd::MaterialPtr base = dd::MaterialLibrary::of(parent->scene().engine()).load("Materials/Default");
  // The colour goes on an instance of the default material, not on the loaded one. If the default
  // does not load, a new "Standard" material named after the part takes its place.
  dd::MaterialPtr m = base ? base->instance() : std::make_shared<dd::Material>(name, "Standard");
  m->set_color("_Color", colour);
  if (gloss >= 0.0f) m->set_float("_Glossiness", gloss);
  if (metal > 0.0f) m->set_float("_Metallic", metal);
  r->set_shared_material(m);
  return r;
}

// A composed part: every piece carries its own colour; the material stays white.
dd::MeshRenderer* composed(dd::SceneObject* parent, const std::string& name, const dd::MeshComposer& c,
                           bool metal = false) {
  // One material serves the whole mesh, so all its pieces share one finish; a model that mixes
  // wood and metal needs a composer for each. The metal values are the same as metal_part's and
  // should change together with them.
  return part_with(parent, name, c.build(name), glm::vec4(1.0f), glm::vec3(0.0f), metal ? 0.85f : -1.0f,
                   metal ? 1.0f : 0.0f);
}

// A 2D outline of a rounded or pointed blade, `w` wide and `h` high, its top edge at y = 0.
std::vector<glm::vec2> blade_outline(float w, float h, float point, float round) {
  // The outline has 11 points: the two top corners, then nine from the right side round the tip to
  // the left. `round` is the share of `h` that curves, the rest being straight side, and `point`
  // adds length beyond `h`.
  std::vector<glm::vec2> o;
  o.push_back({-w * 0.5f, 0.0f});
  o.push_back({w * 0.5f, 0.0f});
  const int steps = 8;
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    float a = t * kPi;  // the right side down round the tip to the left side
    float x = w * 0.5f * std::cos(a);
    float bulge = std::sin(a);
    // With h 0.22, round 0.5 and point 0.1, the sides run straight to -0.11 and the middle (bulge
    // 1) reaches -0.11 - 0.11 - 0.1 = -0.32. The eighth power keeps the point narrow: one step
    // from the middle it is down to about 0.53, two steps away to about 0.06.
    float y = -h * (1.0f - round) - h * round * bulge - point * std::pow(bulge, 8.0f);
    // The sine of a float pi is not exactly 0, so both ends are pinned to the same height.
    if (i == 0 || i == steps) y = -h * (1.0f - round);
    o.push_back({x, y});
  }
  return o;
}

const glm::vec4 kWood{0.55f, 0.36f, 0.18f, 1.0f};
const glm::vec4 kDarkWood{0.34f, 0.21f, 0.11f, 1.0f};
const glm::vec4 kGold{1.0f, 0.78f, 0.22f, 1.0f};
const glm::vec4 kSilver{0.82f, 0.84f, 0.88f, 1.0f};
// The bone and the skull are painted with this and ignore their kind's colour, as the silver ring
// does with kSilver.
const glm::vec4 kBone{0.92f, 0.89f, 0.8f, 1.0f};

}  // namespace

dd::MeshRenderer* model_part(dd::SceneObject* parent, const std::string& name, std::shared_ptr<dd::Mesh> mesh,
                             glm::vec4 colour, glm::vec3 local_position) {
  return part_with(parent, name, std::move(mesh), colour, local_position, -1.0f, 0.0f);
}

dd::MeshRenderer* metal_part(dd::SceneObject* parent, const std::string& name, std::shared_ptr<dd::Mesh> mesh,
                             glm::vec4 colour, glm::vec3 local_position) {
  return part_with(parent, name, std::move(mesh), colour, local_position, 0.85f, 1.0f);
}

namespace {

// The lathe takes pairs of radius and height, here from the bottom up. Starting and ending at
// radius 0 closes the base and the lip.
void old_bottle_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // A glass bottle turned on a lathe: base, body, shoulder, neck and lip.
  const float r = s.x * 0.5f, h = s.y;
  auto glass = dd::make_lathe({{0, -h * 0.5f},
                               {r * 0.9f, -h * 0.5f},
                               {r, -h * 0.45f},
                               {r, h * 0.1f},
                               {r * 0.45f, h * 0.28f},
                               {r * 0.32f, h * 0.42f},
                               {r * 0.4f, h * 0.45f},
                               {r * 0.38f, h * 0.5f},
                               {0, h * 0.5f}},
                              16);
  part_with(model, "Glass", glass, kind.colour, {}, 0.9f, 0.0f);
  // The cork spans 0.48 to 0.56 of h, so it sits a little inside the lip at 0.5 and rises 0.06 h
  // above the kind's size.
  model_part(model, "Cork", dd::make_cylinder(r * 0.3f, h * 0.08f, 10), {0.62f, 0.45f, 0.28f, 1.0f},
             {0, h * 0.52f, 0});
}

// `t` is half the thickness. Only the upper face has relief: the rim at t, the field at 0.6 t and
// the boss at 0.9 t; the underside is flat.
void rusty_coin_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // A disc with a raised rim and a boss in the middle.
  const float r = s.x * 0.5f, t = s.y * 0.5f;
  auto coin = dd::make_lathe({{0, -t},
                              {r, -t},
                              {r, t},
                              {r * 0.85f, t},
                              {r * 0.82f, t * 0.6f},
                              {r * 0.4f, t * 0.6f},
                              {r * 0.3f, t * 0.9f},
                              {0, t * 0.9f}},
                             20);
  part_with(model, "Coin", coin, kind.colour, {}, 0.5f, 0.6f);
}

void bone_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // A shaft with two knobs at each end.
  dd::MeshComposer c;
  // The knobs reach inward to h * 0.5 - r * 1.22 and the shaft ends at h * 0.375, so they meet
  // only while the bone is at least about a fifth as wide as it is long.
  const float r = s.x * 0.5f, h = s.y;
  c.add(*dd::make_cylinder(r * 0.45f, h * 0.75f, 10), glm::mat4(1.0f), kBone);
  for (float y : {-1.0f, 1.0f})
    for (float x : {-1.0f, 1.0f})
      c.add(*dd::make_sphere(r * 0.62f, 10, 8), at({x * r * 0.42f, y * (h * 0.5f - r * 0.6f), 0}), kBone);
  composed(model, "Bone", c);
}

void clay_vase_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // A vase turned on a lathe: foot, round belly, narrow neck, flared lip, and a painted band.
  const float r = s.x * 0.5f, h = s.y;
  // The last two points turn inward and down, which gives the lip an inner face. The profile stops
  // before radius 0, so the mouth is not capped.
  auto vase = dd::make_lathe({{0, -h * 0.5f},
                              {r * 0.45f, -h * 0.5f},
                              {r * 0.5f, -h * 0.42f},
                              {r * 0.85f, -h * 0.25f},
                              {r, -h * 0.05f},
                              {r * 0.85f, h * 0.15f},
                              {r * 0.42f, h * 0.32f},
                              {r * 0.4f, h * 0.42f},
                              {r * 0.62f, h * 0.5f},
                              {r * 0.5f, h * 0.5f},
                              {r * 0.3f, h * 0.4f}},
                             18);
  model_part(model, "Pot", vase, kind.colour);
  // Set at the belly's widest height, -0.05 h. Ring radius plus tube comes to 1.03 r, so the band
  // stands 0.03 r out of the clay; moving the belly means moving the band.
  model_part(model, "Band", dd::make_torus(r * 0.97f, r * 0.06f, 18, 6), {0.25f, 0.14f, 0.08f, 1.0f},
             {0, -h * 0.05f, 0});
}

void skull_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // Cranium, cheeks and jaw, with dark sockets and a nose hole facing -Z.
  const float r = s.x * 0.5f;
  dd::MeshComposer c;
  // The cranium is a sphere scaled to 0.9 wide and 0.85 high, moved up and back so that the jaw
  // block shows below and in front.
  c.add(*dd::make_sphere(r, 14, 10), at({0, r * 0.15f, r * 0.05f}, {}, {0.9f, 0.85f, 1.0f}), kBone);
  c.add(*dd::make_cube({r * 1.1f, r * 0.55f, r * 0.9f}), at({0, -r * 0.45f, -r * 0.25f}), kBone);
  const glm::vec4 dark{0.12f, 0.1f, 0.08f, 1.0f};
  for (float x : {-1.0f, 1.0f})
    c.add(*dd::make_sphere(r * 0.24f, 10, 8), at({x * r * 0.36f, 0.0f, -r * 0.72f}, {}, {1, 1, 0.5f}), dark);
  c.add(*dd::make_cone(r * 0.12f, r * 0.25f, 6), at({0, -r * 0.28f, -r * 0.72f}, {0, 0, 180}), dark);
  // Five teeth centred on x = 0, from -0.36 r to 0.36 r. A spacing of 0.18 r for a width of 0.14 r
  // leaves gaps of 0.04 r, and half of each tooth's depth stands out of the jaw's front at -0.7 r.
  for (int i = 0; i < 5; ++i)
    c.add(*dd::make_cube({r * 0.14f, r * 0.14f, r * 0.06f}),
          at({(static_cast<float>(i) - 2.0f) * r * 0.18f, -r * 0.62f, -r * 0.7f}),
          {0.98f, 0.96f, 0.9f, 1.0f});
  composed(model, "Skull", c);
}

void silver_ring_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  const float r = s.x * 0.5f;
  // Ring radius plus tube is 0.98 r, which keeps the band just inside the kind's width.
  metal_part(model, "Band", dd::make_torus(r * 0.78f, r * 0.2f, 24, 8), kSilver);
  // The stone's base lies at 0.25 r - 0.2 r = 0.05 r, below the band's top at 0.2 r, so it looks
  // set into the metal.
  part_with(model, "Gem", dd::make_cone(r * 0.3f, r * 0.4f, 8), {0.3f, 0.45f, 1.0f, 1.0f},
            {r * 0.95f, r * 0.25f, 0}, 0.95f, 0.0f);
}

void pocket_watch_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  const float r = s.x * 0.5f, t = s.y * 0.5f;
  // The front is recessed: the rim stands at t and the plate inside it at 0.8 t, which leaves room
  // for the face and hands.
  auto watch_case = dd::make_lathe({{0, -t},
                                    {r * 0.8f, -t},
                                    {r, -t * 0.4f},
                                    {r, t * 0.4f},
                                    {r * 0.85f, t},
                                    {r * 0.8f, t * 0.8f},
                                    {0, t * 0.8f}},
                                   20);
  metal_part(model, "Case", watch_case, kind.colour);
  dd::MeshComposer face;
  // Face and hands have fixed thicknesses while their heights scale with t. The hands' top stays
  // 0.03 t + 0.001 above the face's top, so they show at every size.
  face.add(*dd::make_cylinder(r * 0.78f, 0.004f, 20), at({0, t * 0.82f, 0}), {0.97f, 0.95f, 0.88f, 1.0f});
  const glm::vec4 ink{0.1f, 0.1f, 0.12f, 1.0f};
  // The long hand points to -Z, where the crown is; the short one lies at a right angle to it.
  // Each starts slightly behind the centre so that the two cross there.
  face.add(*dd::make_cube({r * 0.06f, 0.006f, r * 0.55f}), at({0, t * 0.85f, -r * 0.25f}), ink);
  face.add(*dd::make_cube({r * 0.4f, 0.006f, r * 0.06f}), at({r * 0.18f, t * 0.85f, 0}), ink);
  composed(model, "Face", face);
  // A cylinder stands along Y, so the turn about X lays it along Z, pointing out of the case. It
  // spans 0.98 r to 1.18 r from the centre and so overlaps the case edge at r.
  metal_part(model, "Crown", dd::make_cylinder(r * 0.12f, r * 0.2f, 8), kind.colour, {0, 0, -r * 1.08f})
      ->object()
      .transform()
      .set_local_euler_angles({90, 0, 0});
  metal_part(model, "Bow", dd::make_torus(r * 0.22f, r * 0.05f, 12, 6), kind.colour, {0, 0, -r * 1.3f});
}

void gold_bar_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // An ingot: a trapezoid pushed along its length.
  const float w = s.z, h = s.y;
  // The outline is the bar's cross-section, so its width comes from s.z; the extrusion takes the
  // length s.x, and the quarter turn below lays that length along X. The top is 0.64 of the base's
  // width.
  auto bar = dd::make_extrusion(
      {{-w * 0.5f, -h * 0.5f}, {w * 0.5f, -h * 0.5f}, {w * 0.32f, h * 0.5f}, {-w * 0.32f, h * 0.5f}}, s.x);
  metal_part(model, "Bar", bar, kind.colour)->object().transform().set_local_euler_angles({0, 90, 0});
}

void treasure_chest_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // A wooden box with a rounded lid, iron bands and a gold lock facing -Z.
  const glm::vec3 b{s.x, s.y * 0.6f, s.z};
  dd::MeshComposer wood;
  wood.add(*dd::make_cube(b), at({0, -s.y * 0.2f, 0}), kind.colour);
  // The cylinder is laid along X with its centre on the seam, so its lower half hides in the box.
  // Its rise is half of s.z, not a share of s.y: a chest deeper than 0.8 of its height grows
  // taller than its size.
  wood.add(*dd::make_cylinder(s.z * 0.5f, s.x, 12), at({0, s.y * 0.1f, 0}, {0, 0, 90}, {1.0f, 1.0f, 0.8f}),
           kind.colour * 1.15f);
  composed(model, "Wood", wood);
  dd::MeshComposer bands;
  const glm::vec4 iron{0.3f, 0.3f, 0.32f, 1.0f};
  for (float x : {-0.38f, 0.38f}) {
    // The factors 1.02 and 1.03 make the iron slightly larger than the box, so the surfaces do not
    // coincide and flicker.
    bands.add(*dd::make_cube({s.x * 0.06f, b.y * 1.02f, s.z * 1.03f}), at({x * s.x, -s.y * 0.2f, 0}), iron);
    bands.add(*dd::make_torus(s.z * 0.5f, 0.012f, 16, 4), at({x * s.x, s.y * 0.1f, 0}, {0, 0, 90}), iron);
  }
  composed(model, "Bands", bands, true);
  // Covers -0.01 to 0.17 of s.y, across the seam. The extra 0.02 is half the lock's depth, which
  // puts its back flush with the box's front.
  metal_part(model, "Lock", dd::make_cube({s.x * 0.12f, s.y * 0.18f, 0.04f}), kGold,
             {0, s.y * 0.08f, -s.z * 0.5f - 0.02f});
}

void jewelled_crown_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // A band with points round it, a gem on each point and a ring of gems on the band.
  const float r = s.x * 0.5f, h = s.y;
  // The last point repeats the first, closing a rectangular profile that stays off the axis: a
  // hollow band, open above and below.
  auto band = dd::make_lathe({{r * 0.92f, -h * 0.5f},
                              {r, -h * 0.5f},
                              {r, -h * 0.1f},
                              {r * 0.92f, -h * 0.1f},
                              {r * 0.92f, -h * 0.5f}},
                             24);
  dd::MeshComposer gold;
  gold.add(*band, glm::mat4(1.0f), kind.colour);
  dd::MeshComposer gems;
  const glm::vec4 gem_colours[] = {
      {0.9f, 0.1f, 0.15f, 1.0f}, {0.15f, 0.4f, 1.0f, 1.0f}, {0.1f, 0.8f, 0.3f, 1.0f}};
  for (int i = 0; i < 8; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / 8.0f;
    glm::vec3 d(std::cos(a), 0, std::sin(a));
    // The points run from about -0.105 h to 0.445 h, so their bases sink just under the band's top
    // at -0.1 h. The gem at 0.47 h then caps the tip.
    gold.add(*dd::make_cone(r * 0.18f, h * 0.55f, 6), at(d * r * 0.96f + glm::vec3(0, h * 0.17f, 0)),
             kind.colour);
    gems.add(*dd::make_sphere(r * 0.07f, 8, 6), at(d * r * 0.96f + glm::vec3(0, h * 0.47f, 0)),
             gem_colours[i % 3]);
    // Shifting the colour index by one gives the band gem another colour than the gem on the point
    // above it.
    gems.add(*dd::make_sphere(r * 0.06f, 8, 6), at(d * r * 1.0f + glm::vec3(0, -h * 0.3f, 0)),
             gem_colours[(i + 1) % 3]);
  }
  composed(model, "Gold", gold, true);
  // Calls part_with directly because composed offers only the default or the metal finish, and the
  // gems are glossy without being metallic.
  part_with(model, "Gems", gems.build("Gems"), glm::vec4(1.0f), {}, 0.95f, 0.0f);
}
// A kind without a model of its own keeps the plain shape its kind names.
void plain_parts(dd::SceneObject* model, const ItemKind& kind) {
  const glm::vec3 s = kind.size;
  // The cylinder, capsule and cone take s.x as their diameter and ignore s.z. The switch has no
  // default, so a shape value outside these cases adds no part.
  switch (kind.shape) {
    case ItemShape::Cube:
      model_part(model, "Body", dd::make_cube(s), kind.colour);
      break;
    case ItemShape::Sphere:
      // The largest side is the diameter: a size of 0.1, 0.3, 0.2 gives a radius of 0.15.
      model_part(model, "Body", dd::make_sphere(0.5f * std::max({s.x, s.y, s.z})), kind.colour);
      break;
    case ItemShape::Cylinder:
      model_part(model, "Body", dd::make_cylinder(0.5f * s.x, s.y), kind.colour);
      break;
    case ItemShape::Capsule:
      model_part(model, "Body", dd::make_capsule(0.5f * s.x, s.y), kind.colour);
      break;
    case ItemShape::Cone:
      model_part(model, "Body", dd::make_cone(0.5f * s.x, s.y), kind.colour);
      break;
  }
}

}  // namespace

// Picks the builder by the kind's exact name, case included. Renaming a kind without changing its
// row here raises no error; the item just falls back to its plain shape.
void add_item_parts(dd::SceneObject* model, const ItemKind& kind) {
  using Builder = void (*)(dd::SceneObject*, const ItemKind&);
  static const std::pair<std::string_view, Builder> kBuilders[] = {
      {"Old Bottle", old_bottle_parts},
      {"Rusty Coin", rusty_coin_parts},
      {"Bone", bone_parts},
      {"Clay Vase", clay_vase_parts},
      {"Skull", skull_parts},
      {"Silver Ring", silver_ring_parts},
      {"Pocket Watch", pocket_watch_parts},
      {"Gold Bar", gold_bar_parts},
      {"Treasure Chest", treasure_chest_parts},
      {"Jewelled Crown", jewelled_crown_parts},
  };
  for (const auto& [name, build] : kBuilders)
    if (kind.name == name) return build(model, kind);
  plain_parts(model, kind);
}

void add_tool_parts(dd::SceneObject* holder, int level) {
  // Out-of-range levels get the nearest tool: 0 gives the first and 9 the fifth. After this the
  // switch's default case can only mean level 5.
  level = std::clamp(level, 1, 5);
  dd::MeshComposer wood, metal;
  // Takes the two ends instead of centre and length: -0.32 to 0.5 becomes a cylinder 0.82 long
  // centred at 0.09. Tools stand along Y with the blade towards -Y.
  auto shaft = [&](float r, float from, float to, glm::vec4 colour) {
    wood.add(*dd::make_cylinder(r, to - from, 10), at({0, (from + to) * 0.5f, 0}), colour);
  };
  // `y` is the ring's centre and its radius is 0.06, so pass the shaft's top plus 0.06 for the
  // ring to meet it: 0.5 gives 0.56 and 0.55 gives 0.61.
  auto d_grip = [&](float y, glm::vec4 colour) {
    wood.add(*dd::make_torus(0.06f, 0.014f, 14, 6), at({0, y, 0}, {90, 0, 0}), colour);
    wood.add(*dd::make_cylinder(0.018f, 0.12f, 8), at({0, y + 0.055f, 0}, {0, 0, 90}), colour);
  };
  switch (level) {
    case 1: {  // Rusty Shovel: a rounded spade on a plain wooden shaft, a D grip
      shaft(0.018f, -0.32f, 0.5f, kWood);
      d_grip(0.56f, kDarkWood);
      // The socket tapers downward from -0.26 to -0.36, covering both the shaft's end at -0.32 and
      // the blade's top edge at -0.34, so no gap shows between them.
      metal.add(*dd::make_cone(0.03f, 0.1f, 10), at({0, -0.31f, 0}, {0, 0, 180}), {0.5f, 0.3f, 0.16f, 1.0f});
      metal.add(*dd::make_extrusion(blade_outline(0.21f, 0.25f, 0.0f, 0.6f), 0.012f), at({0, -0.34f, 0}),
                {0.62f, 0.36f, 0.18f, 1.0f});
      break;
    }
    case 2: {  // Iron Shovel: a pointed grey blade, a T grip
      shaft(0.019f, -0.3f, 0.55f, kWood);
      wood.add(*dd::make_cylinder(0.02f, 0.16f, 8), at({0, 0.56f, 0}, {0, 0, 90}), kDarkWood);
      metal.add(*dd::make_cone(0.032f, 0.12f, 10), at({0, -0.3f, 0}, {0, 0, 180}),
                {0.45f, 0.46f, 0.48f, 1.0f});
      // The point adds 0.1 to the blade's 0.22, which puts the tip at -0.66.
      metal.add(*dd::make_extrusion(blade_outline(0.23f, 0.22f, 0.1f, 0.5f), 0.012f), at({0, -0.34f, 0}),
                {0.5f, 0.52f, 0.55f, 1.0f});
      break;
    }
    case 3: {  // Steel Spade: a square bright blade with a foot step, a black D grip
      shaft(0.018f, -0.28f, 0.52f, {0.25f, 0.25f, 0.27f, 1.0f});
      d_grip(0.58f, {0.1f, 0.1f, 0.1f, 1.0f});
      // The step reaches down to -0.315, so the blade's top edge at -0.31 is tucked into it.
      metal.add(*dd::make_cube({0.2f, 0.03f, 0.03f}), at({0, -0.3f, 0}), {0.8f, 0.82f, 0.86f, 1.0f});
      metal.add(*dd::make_extrusion({{-0.1f, 0.0f},
                                     {0.1f, 0.0f},
                                     {0.1f, -0.24f},
                                     {0.07f, -0.28f},
                                     {-0.07f, -0.28f},
                                     {-0.1f, -0.24f}},
                                    0.01f),
                at({0, -0.31f, 0}), {0.86f, 0.88f, 0.92f, 1.0f});
      break;
    }
    case 4: {  // Golden Shovel: a wide pointed gold blade, a dark red shaft with gold collars
      shaft(0.02f, -0.3f, 0.55f, {0.45f, 0.1f, 0.08f, 1.0f});
      d_grip(0.61f, {0.3f, 0.06f, 0.05f, 1.0f});
      // Each collar's tube covers radii 0.014 to 0.03 round a shaft of radius 0.02, so it grips
      // the wood and stands 0.01 proud. The collars go into `metal` to get the blade's finish.
      for (float y : {-0.1f, 0.2f, 0.5f})
        metal.add(*dd::make_torus(0.022f, 0.008f, 12, 5), at({0, y, 0}), kGold);
      metal.add(*dd::make_cone(0.036f, 0.12f, 12), at({0, -0.3f, 0}, {0, 0, 180}), kGold);
      metal.add(*dd::make_extrusion(blade_outline(0.27f, 0.26f, 0.12f, 0.55f), 0.014f), at({0, -0.34f, 0}),
                kGold);
      break;
    }
    default: {  // Diamond Drill: a motor body, a pistol grip and a faceted diamond bit
      // The motor body goes into `wood` only to get the non-metal finish; it ends up in the
      // "Handle" part.
      wood.add(*dd::make_cube({0.1f, 0.24f, 0.12f}), at({0, 0.12f, 0}), {0.95f, 0.75f, 0.1f, 1.0f});
      wood.add(*dd::make_cube({0.06f, 0.16f, 0.07f}), at({0, 0.1f, 0.1f}, {-20, 0, 0}),
               {0.15f, 0.15f, 0.17f, 1.0f});
      wood.add(*dd::make_cylinder(0.05f, 0.05f, 12), at({0, -0.02f, 0}), {0.15f, 0.15f, 0.17f, 1.0f});
      const glm::vec4 diamond{0.55f, 0.92f, 1.0f, 1.0f};
      metal.add(*dd::make_cone(0.045f, 0.5f, 6), at({0, -0.3f, 0}, {0, 0, 180}), diamond);
      // The rings follow the cone's taper: 0.07 further down the cone is about 0.006 narrower,
      // which is the radius step here. The tilt and the 40 degree turns make them read as a
      // thread. A seventh ring would have a radius of 0.004, less than its tube's 0.006.
      for (int i = 0; i < 6; ++i)
        metal.add(*dd::make_torus(0.04f - 0.006f * static_cast<float>(i), 0.006f, 10, 4),
                  at({0, -0.1f - 0.07f * static_cast<float>(i), 0}, {12, static_cast<float>(i) * 40.0f, 0}),
                  diamond);
      break;
    }
  }
  composed(holder, "Handle", wood);
  composed(holder, "Blade", metal, true);
}

// The pose is set on the inner "Tool" child, so the returned root keeps its own transform free for
// the caller to place or animate.
dd::SceneObject* shovel_model(dd::SceneObject* parent, int level, const std::string& name) {
  dd::SceneObject* root = parent->create_child(name);
  root->layer = parent->layer;
  // The shop's tool, laid along +Z with its blade ahead and its flat face up, a little shorter.
  dd::SceneObject* tool = root->create_child("Tool");
  tool->layer = root->layer;
  // After the turn and the 0.8 scale, the level 1 tip at -0.59 lands at z = 0.22 + 0.8 * 0.59,
  // about 0.69 ahead of the root.
  tool->transform().set_local_position({0.0f, 0.03f, 0.22f});
  tool->transform().set_local_euler_angles({-90.0f, 0.0f, 0.0f});
  tool->transform().set_local_scale(glm::vec3(0.8f));
  add_tool_parts(tool, level);
  return root;
}

// The holder's origin is the middle of the `size` box and the front faces -Z. size.y serves only
// to find the floor; the heights above it are fixed, so a taller size lowers the stall instead of
// stretching it.
void add_stall_parts(dd::SceneObject* holder, glm::vec3 size, glm::vec4 colour, const std::string& sign) {
  const float floor = -size.y * 0.5f, w = size.x, d = size.z;
  dd::MeshComposer wood;
  // The counter, with a darker top, and four posts up to the awning.
  wood.add(*dd::make_cube({w, 0.9f, d * 0.7f}), at({0, floor + 0.45f, -d * 0.1f}), kWood);
  // This top spans 0.9 to 0.96 above the floor, and the goods are placed to rest on 0.96. Their x
  // offsets are fixed and reach 0.5 from the middle, so a much narrower stall would leave them
  // overhanging.
  wood.add(*dd::make_cube({w + 0.08f, 0.06f, d * 0.8f}), at({0, floor + 0.93f, -d * 0.1f}), kDarkWood);
  for (float x : {-0.5f, 0.5f})
    for (float z : {-0.5f, 0.5f})
      wood.add(*dd::make_cube({0.08f, 2.1f, 0.08f}), at({x * (w + 0.1f), floor + 1.05f, z * (d + 0.1f)}),
               kDarkWood);
  // Goods on the counter, by what the stall is.
  if (sign == "ENERGY") {
    // Bottles 0.28 high centred at 1.1 start exactly at 0.96; the caps overlap their tops by
    // 0.005.
    for (int i = 0; i < 3; ++i) {
      float x = -0.35f + 0.35f * static_cast<float>(i);
      wood.add(*dd::make_cylinder(0.09f, 0.28f, 12), at({x, floor + 1.1f, -d * 0.15f}),
               {0.2f, 0.5f, 0.95f, 1.0f});
      wood.add(*dd::make_cylinder(0.04f, 0.05f, 8), at({x, floor + 1.26f, -d * 0.15f}),
               {0.85f, 0.85f, 0.9f, 1.0f});
    }
  } else if (sign == "MAP") {
    wood.add(*dd::make_cube({0.9f, 0.6f, 0.03f}), at({0, floor + 1.35f, d * 0.2f}, {-12, 0, 0}),
             {0.93f, 0.85f, 0.62f, 1.0f});
    const glm::vec4 red{0.8f, 0.1f, 0.08f, 1.0f};
    for (float r : {45.0f, -45.0f})
      wood.add(*dd::make_cube({0.16f, 0.03f, 0.04f}), at({0.15f, floor + 1.32f, d * 0.18f}, {-12, 0, r}),
               red);
  } else {
    wood.add(*dd::make_cube({0.4f, 0.3f, 0.3f}), at({-0.3f, floor + 1.11f, -d * 0.05f}),
             {0.62f, 0.45f, 0.25f, 1.0f});
    // Steps of 0.016 for coins 0.015 thick leave a thin gap, so the stack reads as separate coins.
    for (int i = 0; i < 4; ++i)
      wood.add(*dd::make_cylinder(0.06f, 0.015f, 12),
               at({0.25f, floor + 0.97f + 0.016f * static_cast<float>(i), -d * 0.15f}), kGold);
  }
  composed(holder, "Stall", wood);

  // The awning: stripes of the stall's colour and white, sloping down to the front.
  dd::MeshComposer cloth;
  const int stripes = 7;
  const float aw = w + 0.4f, ad = d + 0.5f;
  for (int i = 0; i < stripes; ++i) {
    // The stripe's centre: with w 1.2 the awning is 1.6 wide, so stripe 0 sits at about -0.69 and
    // stripe 3 at 0. An odd count puts the stall's colour at both ends.
    float x = -aw * 0.5f + aw * (static_cast<float>(i) + 0.5f) / static_cast<float>(stripes);
    glm::vec4 c = i % 2 ? glm::vec4(0.96f, 0.94f, 0.9f, 1.0f) : colour;
    // The valance below repeats this slope by hand: 14 degrees is in its sine, 0.97 is the cosine
    // of 14 degrees, and 0.08 is half its height, so it hangs from the front edge. With ad 1.3
    // that edge drops about 0.16. Change the angle in all three places.
    cloth.add(*dd::make_cube({aw / static_cast<float>(stripes), 0.04f, ad}),
              at({x, floor + 2.2f, 0}, {-14, 0, 0}), c);
    // A scalloped valance along the front edge.
    cloth.add(*dd::make_cube({aw / static_cast<float>(stripes), 0.16f, 0.03f}),
              at({x, floor + 2.2f - std::sin(glm::radians(14.0f)) * ad * 0.5f - 0.08f, -ad * 0.5f * 0.97f}),
              c);
  }
  composed(holder, "Awning", cloth);

  // The sign over the front: a board with block letters standing out of it towards the customer.
  const float cell =
      std::min(0.05f, (w + 0.2f) / (6.0f * static_cast<float>(std::max<size_t>(sign.size(), 1))));
  // A letter takes 6 cells. With w 1.2, "TRADER" gets 1.4 / 36, about 0.039 a cell, and a board
  // 1.56 wide; "MAP" hits the 0.05 cap and gets 1.06. Long signs shrink their letters instead of
  // widening the board. An empty sign counts as one letter when sizing the cell, which avoids
  // dividing by zero, and gets the 0.8 minimum.
  const float board_w = std::max(0.8f, cell * 6.0f * static_cast<float>(sign.size()) + 0.16f);
  const float sign_y = floor + 2.55f, sign_z = -ad * 0.5f + 0.1f;
  dd::MeshComposer board;
  board.add(*dd::make_cube({board_w, cell * 7.0f + 0.14f, 0.05f}), at({0, sign_y, sign_z}),
            {0.97f, 0.92f, 0.78f, 1.0f});
  // Slightly larger and set 0.02 back, so only its edge shows, as a dark frame.
  board.add(*dd::make_cube({board_w + 0.06f, cell * 7.0f + 0.2f, 0.03f}), at({0, sign_y, sign_z + 0.02f}),
            kDarkWood);
  for (float x : {-0.3f, 0.3f})
    board.add(*dd::make_cube({0.04f, 0.4f, 0.04f}), at({x * board_w, sign_y - 0.25f, sign_z + 0.02f}),
              kDarkWood);
  // The letters are 0.03 deep and sink 0.005 into the board's front, so they join it without a gap
  // and stand out by 0.025.
  board.add(*dd::make_block_text(sign, cell, 0.03f), at({0, sign_y, sign_z - 0.035f}),
            {0.55f, 0.12f, 0.08f, 1.0f});
  composed(holder, "Sign", board);
}

}  // namespace scenes
