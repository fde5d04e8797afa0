#pragma once
// Rotations for the scene graph. Euler angles are in degrees and follow the
// engine convention: applied z first, then x, then y.

#include "platform/core/Math.h"

namespace engine {

struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    static Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    /// Rotation from Euler angles in degrees (z, then x, then y).
    static Quat Euler(Vec3 degrees);
    /// Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;

    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    /// Spherical interpolation from `a` to `b` by `t` (clamped to 0..1), the short way round.
    static Quat Slerp(const Quat& a, const Quat& b, float t);
};

/// An affine 3D transform: column-major 3x3 linear part plus translation.
struct Affine {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // m[col][row]
    Vec3 t;

    static Affine TRS(Vec3 pos, const Quat& rot, Vec3 scale);
    Affine operator*(const Affine& o) const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformVector(Vec3 v) const;
    /// Inverse; a singular transform (a zero scale) inverts to the identity's linear part.
    Affine Inverse() const;
    Vec3 Column(int c) const { return {m[c][0], m[c][1], m[c][2]}; }
};

}  // namespace engine
