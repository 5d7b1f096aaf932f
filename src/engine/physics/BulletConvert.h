// The world's vectors and rotations to Bullet's and back.
#pragma once

#include "engine/core/Math.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

namespace engine {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine
