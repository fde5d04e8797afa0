#pragma once
// Internal: turns collider outlines (already placed in body space) into
// shapes Box2D accepts. Box2D asserts on degenerate polygons, on more than
// b2_maxPolygonVertices vertices and on zero-length edges; everything that
// reaches it from here is convex, welded and of a sane area.

#include <box2d/box2d.h>

#include <vector>

namespace engine::detail {

/// One Box2D shape in body space.
struct ShapeDesc {
    b2Shape::Type type = b2Shape::e_polygon;
    int count = 0;  // polygon vertices (3..8), 2 for an edge
    b2Vec2 v[b2_maxPolygonVertices];
    b2Vec2 centre{0.0f, 0.0f};  // circle
    float radius = 0.0f;        // circle
};

/// A closed outline: its convex pieces (split when concave or longer than
/// Box2D allows). An outline that collapsed to a line becomes an edge; one
/// that collapsed to a point gives nothing.
void AddOutline(std::vector<b2Vec2> points, std::vector<ShapeDesc>& out);
/// An open polyline: one two-sided edge per segment, welded.
void AddPolyline(const std::vector<b2Vec2>& points, std::vector<ShapeDesc>& out);
/// A circle; nothing when the radius is (nearly) zero.
void AddCircle(b2Vec2 centre, float radius, std::vector<ShapeDesc>& out);

}  // namespace engine::detail
