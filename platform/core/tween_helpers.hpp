#pragma once
// Typed tweens over the engine's float Tweens: an int through a getter and setter (rounded at each
// step) and an object's world position (read when the tween starts). Each is killed with its target's
// alive flag. Main thread only.
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/time/tween.hpp"

namespace dd {

inline Tween tween_int(Tweens& tweens, std::shared_ptr<bool> target_alive, std::function<int()> get,
                       std::function<void(int)> set, int to, float duration) {
  return tweens.to(
      std::move(target_alive), [get = std::move(get)] { return static_cast<float>(get()); },
      [set = std::move(set)](float v) { set(static_cast<int>(std::lround(v))); }, static_cast<float>(to),
      duration);
}

// Moves `object` in world space to `to`; the tween runs a 0..1 parameter so any easing applies.
inline Tween tween_position(SceneObject& object, const glm::vec3& to, float duration) {
  SceneObject* o = &object;
  auto from = std::make_shared<glm::vec3>(0.0f);
  return object.engine().tweens().to(
      object.alive_flag(),
      [o, from] {
        *from = o->transform().position();
        return 0.0f;
      },
      [o, from, to](float u) { o->transform().set_position(*from + (to - *from) * u); }, 1.0f, duration);
}

}  // namespace dd
