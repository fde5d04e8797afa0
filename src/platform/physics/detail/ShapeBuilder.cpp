/*
 * Turns collider outlines, polylines and circles into ShapeDesc records appended to a caller's
 * vector, dropping input that is not finite or too small. A closed outline is welded, turned
 * counter-clockwise and measured. A flat one becomes an edge, a convex one goes through Hull and
 * is cut into fans, and a concave one is ear-clipped into triangles, with its hull as the
 * fallback. The order matters, because the convexity test, the ear test and the area thresholds
 * all expect counter-clockwise points.
 */
#include "platform/physics/detail/ShapeBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Points closer than this are one point (Box2D welds at half of it).
constexpr float kWeld = b2_linearSlop;
// Pieces with less area than this (square world units) are treated as lines.
constexpr float kMinArea = 1e-5f;

// Twice the signed area of triangle o, a, b: positive when the path turns left at a. For (0,0),
// (1,0), (0,1) it gives 1, and swapping the last two gives -1.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum: positive for counter-clockwise points, so a unit square gives 1 or -1 by its
// direction. Fewer than three points give 0.
float SignedArea(const std::vector<b2Vec2>& p) {
    float a = 0.0f;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const b2Vec2& u = p[i];
        const b2Vec2& w = p[(i + 1) % n];
        a += u.x * w.y - w.x * u.y;
    }
    return 0.5f * a;
}

bool AllFinite(const std::vector<b2Vec2>& p) {
    for (const auto& v : p)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    return true;
}

// Keeps the first of any points within kWeld of each other.
void Weld(std::vector<b2Vec2>& p) {
    std::vector<b2Vec2> kept;
    kept.reserve(p.size());
    // Each point is compared with all the kept ones, not just its neighbour, so a closing point
    // that repeats the first is dropped too. The cost grows with the square of the count.
    for (const auto& v : p) {
        bool near = false;
        for (const auto& k : kept)
            if (b2DistanceSquared(v, k) <= kWeld * kWeld) {
                near = true;
                break;
            }
        if (!near) kept.push_back(v);
    }
    p.swap(kept);
}

// Counter-clockwise convex hull without collinear points (monotone chain).
std::vector<b2Vec2> Hull(std::vector<b2Vec2> p) {
    std::sort(p.begin(), p.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Room for both chains before the trim. The input must not be empty, since p.size() - 1 below
    // would wrap around.
    std::vector<b2Vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0.0f) --k;
        h[k++] = p[i];
    }
    // The upper chain runs back from the second-last point. The bound t stops it from popping
    // points of the finished lower chain.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i]) <= 0.0f) --k;
        h[k++] = p[i];
    }
    // The walk ends on the point it began with, so the repeated last entry is cut off.
    h.resize(k > 1 ? k - 1 : k);
    return h;
}

void AddEdge(b2Vec2 a, b2Vec2 b, std::vector<ShapeDesc>& out) {
    // This limit is wider than the weld distance: two points 1.2 kWeld apart survive Weld but give
    // no edge.
    if (b2DistanceSquared(a, b) <= (1.5f * kWeld) * (1.5f * kWeld)) return;
    ShapeDesc d;
    d.type = b2Shape::e_edge;
    d.count = 2;
    d.v[0] = a;
    d.v[1] = b;
    out.push_back(d);
}

// The segment between the two points farthest apart (a collapsed outline).
void AddCollapsed(const std::vector<b2Vec2>& p, std::vector<ShapeDesc>& out) {
    float best = -1.0f;
    b2Vec2 a{0, 0}, b{0, 0};
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            float d = b2DistanceSquared(p[i], p[j]);
            if (d > best) {
                best = d;
                a = p[i];
                b = p[j];
            }
        }
    // best stays at -1 when there is no pair to measure, and then nothing is added.
    if (best > 0.0f) AddEdge(a, b, out);
}

// A convex counter-clockwise polygon, split into fans of at most
// b2_maxPolygonVertices vertices around its first vertex.
void AddConvex(const std::vector<b2Vec2>& hull, std::vector<ShapeDesc>& out) {
    const std::size_t n = hull.size();
    if (n < 3) return;
    std::size_t start = 1;
    while (start + 1 < n) {
        // Besides hull[0], a fan takes up to b2_maxPolygonVertices - 1 points. With a limit of 8,
        // ten vertices give 0,1..7 and then 0,7,8,9.
        std::size_t end = std::min(start + static_cast<std::size_t>(b2_maxPolygonVertices - 2), n - 1);
        ShapeDesc d;
        d.type = b2Shape::e_polygon;
        d.v[d.count++] = hull[0];
        for (std::size_t i = start; i <= end; ++i) d.v[d.count++] = hull[i];
        std::vector<b2Vec2> piece(d.v, d.v + d.count);
        if (SignedArea(piece) > kMinArea) out.push_back(d);
        // The next fan starts on the last vertex of this one, so the two share an edge and leave
        // no gap.
        start = end;
    }
}

// Needs a counter-clockwise triangle. Points on its border count as inside, so a vertex touching a
// candidate ear blocks it.
bool PointInTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

// Ear clipping of a simple counter-clockwise outline into triangles; false
// when the outline is not simple (no ear left).
bool EarClip(std::vector<b2Vec2> p, std::vector<std::vector<b2Vec2>>& triangles) {
    // Flat corners first: an ear test never accepts them.
    for (bool removed = true; removed && p.size() > 3;) {
        removed = false;
        for (std::size_t i = 0, n = p.size(); i < n; ++i) {
            if (std::fabs(Cross(p[(i + n - 1) % n], p[i], p[(i + 1) % n])) <= 1e-9f) {
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                // The erase made n and the indices stale, so the scan starts over. This can repeat
                // because removing one corner may flatten another.
                break;
            }
        }
    }
    while (p.size() > 3) {
        const std::size_t n = p.size();
        bool clipped = false;
        for (std::size_t i = 0; i < n; ++i) {
            b2Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            if (Cross(a, b, c) <= 0.0f) continue;  // reflex corner
            bool blocked = false;
            for (std::size_t j = 0; j < n && !blocked; ++j) {
                // The ear's own corners lie on its border and would block every ear.
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
                blocked = PointInTriangle(p[j], a, b, c);
            }
            if (blocked) continue;
            triangles.push_back({a, b, c});
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        // Triangles clipped so far stay in the output, so the caller has to discard them on false.
        if (!clipped) return false;
    }
    if (p.size() == 3) triangles.push_back(p);
    return true;
}

// Expects counter-clockwise points and looks only at the turn at each corner. Flat corners pass
// within the tolerance; AddOutline has Hull remove them afterwards.
bool IsConvex(const std::vector<b2Vec2>& p) {
    for (std::size_t i = 0, n = p.size(); i < n; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -1e-9f) return false;
    return true;
}

}  // namespace

void AddOutline(std::vector<b2Vec2> points, std::vector<ShapeDesc>& out) {
    if (!AllFinite(points)) return;
    Weld(points);
    if (points.size() < 2) return;
    if (points.size() == 2) {
        AddEdge(points[0], points[1], out);
        return;
    }
    float area = SignedArea(points);
    // A clockwise outline is reversed here, as every later step reads a left turn as convex.
    if (area < 0.0f) {
        std::reverse(points.begin(), points.end());
        area = -area;
    }
    if (area <= kMinArea) {
        AddCollapsed(points, out);
        return;
    }
    if (IsConvex(points)) {
        std::vector<b2Vec2> hull = Hull(points);
        if (hull.size() >= 3 && SignedArea(hull) > kMinArea)
            AddConvex(hull, out);
        else
            AddCollapsed(points, out);
        return;
    }
    std::vector<std::vector<b2Vec2>> triangles;
    if (!EarClip(points, triangles)) {
        // A self-crossing outline: its hull is the best guess at what was meant.
        triangles.clear();
        AddConvex(Hull(points), out);
        return;
    }
    for (auto& t : triangles)
        if (SignedArea(t) > kMinArea) AddConvex(t, out);
}

void AddPolyline(const std::vector<b2Vec2>& points, std::vector<ShapeDesc>& out) {
    if (!AllFinite(points)) return;
    std::vector<b2Vec2> p;
    // Distance is measured from the last kept point, so short steps add up: of points at 0, 1 and
    // 2 kWeld, the middle one goes and the third stays. A final point equal to the first is kept
    // when it is far from its predecessor, which lets a loop close.
    for (const auto& v : points)
        if (p.empty() || b2DistanceSquared(p.back(), v) > (1.5f * kWeld) * (1.5f * kWeld)) p.push_back(v);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) AddEdge(p[i], p[i + 1], out);
}

void AddCircle(b2Vec2 centre, float radius, std::vector<ShapeDesc>& out) {
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius) || radius <= 1e-4f) return;
    ShapeDesc d;
    d.type = b2Shape::e_circle;
    d.centre = centre;
    d.radius = radius;
    out.push_back(d);
}

}  // namespace engine::detail
