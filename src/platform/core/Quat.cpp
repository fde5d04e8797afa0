/*
 * Implements quaternion rotations and the affine transforms built from them. Euler angles go
 * through AngleAxis and quaternion products, and TRS rotates the three unit axes to get its matrix
 * columns before scaling them. In both kinds of product the right-hand operand acts first.
 * Rotating a vector assumes a unit quaternion, and only Slerp renormalises its result, so long
 * chains of products can drift from unit length.
 */
#include "platform/core/Quat.h"

#include <cmath>

namespace engine {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    // A unit quaternion stores the sine and cosine of half the angle: 90 degrees about z gives z
    // and w of about 0.707.
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Euler(Vec3 d) {
    // z first, then x, then y: q = qy * qx * qz
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign, so -30 becomes 330 here. A tiny negative such as -0.000001 rounds to
    // exactly 360 when added, which the next check brings back to 0.
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 Quat::EulerAngles() const {
    // Decompose q = qy * qx * qz; the rotation matrix's row 2 / column 2 give x and y.
    float sx = 2.0f * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin would return NaN.
    sx = Clamp(sx, -1.0f, 1.0f);
    float ex, ey, ez;
    // Near x = 90 or -90 degrees the y and z turns share one axis, so only their combination can
    // be recovered. z is fixed at 0 and y takes it all: Euler(90, 30, 10) reads back as about (90,
    // 20, 0), the same rotation.
    if (std::fabs(sx) > 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0.0f;
    } else {
        ex = std::asin(sx);
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Quat Quat::Slerp(const Quat& a, const Quat& b0, float t) {
    t = Clamp01(t);
    Quat b = b0;
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0.0f) {
        // q and -q are the same rotation; flipping one takes the shorter arc.
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa, wb;
    // For nearly equal rotations sin(th) approaches 0, so plain linear weights avoid dividing by
    // it; the normalising below restores unit length.
    if (dot > 0.9995f) {
        wa = 1.0f - t;
        wb = t;
    } else {
        float th = std::acos(dot), s = std::sin(th);
        wa = std::sin((1.0f - t) * th) / s;
        wb = std::sin(t * th) / s;
    }
    Quat r{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (n > 0) r = {r.x / n, r.y / n, r.z / n, r.w / n};
    return r;
}

Vec3 Quat::operator*(Vec3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    Vec3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
}

Affine Affine::TRS(Vec3 pos, const Quat& r, Vec3 s) {
    Affine a;
    Vec3 cx = r * Vec3{1, 0, 0};
    Vec3 cy = r * Vec3{0, 1, 0};
    Vec3 cz = r * Vec3{0, 0, 1};
    a.m[0][0] = cx.x * s.x;
    a.m[0][1] = cx.y * s.x;
    a.m[0][2] = cx.z * s.x;
    a.m[1][0] = cy.x * s.y;
    a.m[1][1] = cy.y * s.y;
    a.m[1][2] = cy.z * s.y;
    a.m[2][0] = cz.x * s.z;
    a.m[2][1] = cz.y * s.z;
    a.m[2][2] = cz.z * s.z;
    a.t = pos;
    return a;
}

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.m[c][row] = m[0][row] * o.m[c][0] + m[1][row] * o.m[c][1] + m[2][row] * o.m[c][2];
    r.t = TransformPoint(o.t);
    return r;
}

Vec3 Affine::TransformVector(Vec3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Vec3 Affine::TransformPoint(Vec3 p) const { return TransformVector(p) + t; }

Affine Affine::Inverse() const {
    // Row-major copy for readability: a[row][col]
    float a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = m[c][r];
    float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Affine inv;
    // The test is on the determinant, a product of the scales, so small uniform scales count too:
    // 0.00005 gives 1.25e-13 and is treated as singular.
    if (std::fabs(det) < 1e-12f) {
        inv.t = -t;
        return inv;
    }
    float id = 1.0f / det;
    float b[3][3];
    b[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * id;
    b[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * id;
    b[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * id;
    b[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * id;
    b[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * id;
    b[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * id;
    b[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * id;
    b[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * id;
    b[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * id;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) inv.m[c][r] = b[r][c];
    // Undoing the translation first and the linear part second gives this offset, so inv.m must be
    // filled in before this line.
    inv.t = -inv.TransformVector(t);
    return inv;
}

}  // namespace engine
