#pragma once
// Conversions between glm and Bullet types, for the physics sources only. Any thread.
#include <btBulletCollisionCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace dd::bt {

inline btVector3 vec(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion quat(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::quat quat(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform pose(const glm::vec3& p, const glm::quat& q) {
  return btTransform(quat(q), vec(p));
}

}  // namespace dd::bt
